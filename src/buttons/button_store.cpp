/*
 * Connects the settings store to button_function's codec in both directions. One function gives
 * the nine codes to write for a profile, and the other stores a single code read from the mouse.
 * Each lists the macros inside the same transaction as the rows it reads or writes, because macro
 * codes carry list positions.
 */
#include "buttons/button_store.h"

#include <vector>

#include "store/settings_store.h"

std::array<FunctionCode, kButtonPositions> EncodeProfileButtons(SettingsStore& store, int profile)
{
    // The macro positions must be those of the same moment as the rows.
    SettingsStore::Transaction snapshot(store, SettingsStore::Transaction::Kind::Read);
    std::vector<MacroData> macros;
    store.ListMacros(macros);
    std::array<FunctionCode, kButtonPositions> codes{};
    // Walks the mouse's table order and maps each position to its key_code, so position 3 reads
    // key_code 5's row.
    for (int position = 0; position < kButtonPositions; ++position) {
        const int key_code = KeyCodeForPosition(position);
        KeyMacroData data;
        // A button without a row gets its default code; position 8 with no row gives key_code 9's
        // all-zero code.
        codes[static_cast<size_t>(position)] = store.GetKeyAssignment(profile, key_code, data)
                                                   ? EncodeFunctionCode(data, macros)
                                                   : DefaultCode(key_code);
    }
    return codes;
}

bool StoreDecodedButton(SettingsStore& store, int profile, int position, const FunctionCode& code)
{
    SettingsStore::Transaction transaction(store);
    std::vector<MacroData> macros;
    store.ListMacros(macros);
    const auto data = DecodeFunctionCode(position, code, profile, macros);
    // The && chain short-circuits: a failed decode saves nothing, and Commit runs only after the
    // save returns a positive result.
    return data && store.SaveKeyAssignment(*data) > 0 && transaction.Commit();
}
