/*
 * Exports and imports profiles and macros between the settings store and exchange files. An export
 * gathers everything inside one read transaction, closes it, and only then builds and saves the
 * document. An import reads and checks the whole file first. It then stores the file through
 * StoreProfileFile or StoreMacroFile inside one write transaction that is committed only when
 * every write succeeded. Checks that can refuse a file run before the first write.
 */
#include "files/file_exchange.h"

#include <system_error>

#include "buttons/button_function.h"
#include "macros/macro_model.h"
#include "platform/text.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "xmlfiles/xml_document.h"

namespace fs = std::filesystem;

namespace {

// Wraps a reason into an outcome with the StoreFailed status.
FileOutcome StoreFailed(std::string why)
{
    return {FileStatus::StoreFailed, {}, std::move(why)};
}

// Lists every stored profile and scans it for the key. When found and `data` is given, it copies
// that row out. A listing that yields nothing reports false.
bool HasProfile(SettingsStore& store, int profile, ProfileData* data = nullptr)
{
    std::vector<ProfileData> profiles;
    store.ListProfiles(profiles);
    for (const ProfileData& stored : profiles) {
        if (stored.profile != profile)
            continue;
        if (data)
            *data = stored;
        return true;
    }
    return false;
}

// A button that plays a macro the database does not hold would play
// another one, or its default, without a word: such a file is refused.
bool KeysNameStoredMacros(SettingsStore& store, const ProfileFile& file, FileOutcome& outcome)
{
    // Only MacroPlay keys are looked up, and it stops at the first one whose macro the store
    // cannot return.
    for (size_t n = 0; n < file.keys.size(); ++n) {
        const KeyMacroData& key = file.keys[n];
        MacroData macro;
        if (key.macro_type != static_cast<int>(ButtonFunction::MacroPlay) || store.GetMacro(key.macro_value, macro))
            continue;
        // Items are numbered from one: the key at n = 2 is reported as keyitems/item 3. The
        // outcome RefuseAttribute fills is what StoreProfileFile returns.
        return RefuseAttribute("keyitems/item " + std::to_string(n + 1), "macro_value",
                               std::to_string(key.macro_value),
                               "the database holds no macro " + std::to_string(key.macro_value), outcome);
    }
    return true;
}

void StoreKeys(SettingsStore& store, int profile, const ProfileFile& file, bool& ok)
{
    // Without a keyitems element the stored assignments stay as they are.
    if (!file.has_keys)
        return;
    // Every assignment is removed first, so the file's list replaces rather than merges, and an
    // empty list leaves none. Once ok is false, the && skips each later write.
    ok = ok && store.DeleteKeyAssignments(profile);
    for (const KeyMacroData& key : file.keys) {
        // A button without a row has its default function: nothing to store.
        if (key.macro_value == 0 && key.macro_value2 == 0)
            continue;
        // The row takes the target profile, not any profile recorded in the file's key.
        KeyMacroData row;
        row.profile = profile;
        row.key_code = key.key_code;
        row.macro_type = key.macro_type;
        row.macro_value = key.macro_value;
        row.macro_value2 = key.macro_value2;
        row.macro_value3 = key.macro_value3;
        row.macro_desc = key.macro_desc;
        ok = ok && store.SaveKeyAssignment(row) > 0;
    }
}

// Only rows that exist are changed: the store never adds lighting rows.
void StoreLights(SettingsStore& store, int profile, const ProfileFile& file, bool& ok)
{
    if (!file.has_lights)
        return;
    // The active mode is stored before the rows. If that fails, the loop touches no row, since it
    // skips while ok is false.
    ok = ok && store.SetActiveLightMode(profile, file.light_mode);
    for (const LightData& light : file.lights) {
        LightData row;
        // A mode the profile has no row for is skipped without failing the import.
        if (!ok || !store.GetLight(profile, light.mode, row))
            continue;
        // The stored row is read first, so any field not copied here keeps its stored value.
        row.brightness = light.brightness;
        row.speed = light.speed;
        row.direction = light.direction;
        row.colorful = light.colorful;
        row.colorindex = light.colorindex;
        row.color_value = light.color_value;
        ok = store.UpdateLight(profile, light.mode, row);
    }
}

}  // namespace

std::string ProfileDisplayName(SettingsStore& store, int profile)
{
    ProfileData data;
    if (!HasProfile(store, profile, &data))
        return {};
    // A stored name is the number of the text that names the profile.
    return LanText(ParseDecimal(data.name));
}

FileOutcome ExportProfileFile(SettingsStore& store, int profile, const fs::path& path)
{
    ProfileFile file;
    {
        // One read transaction spans every query, so the file reflects a single moment. It closes
        // at the brace, before the file is written.
        SettingsStore::Transaction moment(store, SettingsStore::Transaction::Kind::Read);
        if (!moment.IsOpen())
            return StoreFailed("the database could not be read");
        if (!HasProfile(store, profile))
            return StoreFailed("there is no profile " + std::to_string(profile));
        file.name = ProfileDisplayName(store, profile);
        // Both flags are set so the document is built with both lists, even when they are empty.
        file.has_keys = true;
        file.has_lights = true;
        file.light_mode = store.GetActiveLightMode(profile);
        // A list that could not be read must not be written as an empty
        // one: an empty keyitems takes every assignment away on import.
        if (store.ListKeyAssignments(profile, file.keys) < 0)
            return StoreFailed("the profile's buttons could not be read; no file was written");
        if (store.ListLights(profile, file.lights) < 0)
            return StoreFailed("the profile's lighting could not be read; no file was written");
        if (!store.ReadConfig(profile, file.config))
            return StoreFailed("the profile's settings could not be read");
    }
    // Every key ProfileFileKeys names is marked given, so the exported file carries the whole
    // configuration.
    for (ConfigKey key : ProfileFileKeys())
        file.given[static_cast<size_t>(key)] = true;
    XmlDocument doc;
    BuildProfileDocument(file, doc);
    return SaveExchangeFile(doc, path);
}

FileOutcome ImportProfileFile(SettingsStore& store, int profile, const fs::path& path)
{
    ProfileFile file;
    // A failure to read or check the file is returned unchanged, and the store is never opened.
    const FileOutcome read = ReadProfileFile(path, file);
    if (!read.Ok())
        return read;
    return StoreProfileFile(store, profile, file);
}

FileOutcome StoreProfileFile(SettingsStore& store, int profile, const ProfileFile& file)
{
    SettingsStore::Transaction transaction(store);
    if (!transaction.IsOpen())
        return StoreFailed("the database could not be written");
    // This check and the macro check both run before the first write, so a refusal writes nothing.
    if (!HasProfile(store, profile))
        return StoreFailed("there is no profile " + std::to_string(profile));
    FileOutcome refused;
    if (!KeysNameStoredMacros(store, file, refused))
        return refused;
    bool ok = true;
    // Keys, lights and configuration are written in this order and share ok: after a failure, the
    // rest are skipped.
    StoreKeys(store, profile, file, ok);
    StoreLights(store, profile, file, ok);
    // Only configuration keys the file marks given are overwritten; the others keep their stored
    // values.
    ok = ok && store.UpdateConfig(profile, [&file](ConfigValues& values) {
        for (ConfigKey key : ProfileFileKeys()) {
            if (file.given[static_cast<size_t>(key)])
                values.Set(key, file.config.Get(key));
        }
    });
    // Commit is attempted only when every write succeeded.
    if (!ok || !transaction.Commit())
        return StoreFailed("the database did not take the profile");
    return {};
}

FileOutcome ExportMacroFile(SettingsStore& store, int macro_id, const fs::path& path)
{
    MacroFile file;
    {
        SettingsStore::Transaction moment(store, SettingsStore::Transaction::Kind::Read);
        if (!moment.IsOpen())
            return StoreFailed("the database could not be read");
        // An id of zero or below is refused before any lookup. A missing macro gets NoSuchMacro
        // rather than StoreFailed.
        if (macro_id <= 0 || !store.GetMacro(macro_id, file.header))
            return {FileStatus::NoSuchMacro, {}, "there is no macro " + std::to_string(macro_id)};
        // A negative count means the events could not be read, and no file is written.
        if (store.ListMacroRecords(macro_id, file.steps) < 0)
            return StoreFailed("the macro's events could not be read; no file was written");
    }
    XmlDocument doc;
    BuildMacroDocument(file, doc);
    return SaveExchangeFile(doc, path);
}

FileOutcome ImportMacroFile(SettingsStore& store, const fs::path& path, int& macro_id)
{
    // Zeroed first, so any failure leaves macro_id at 0.
    macro_id = 0;
    MacroFile file;
    const FileOutcome read = ReadMacroFile(path, file);
    if (!read.Ok())
        return read;
    return StoreMacroFile(store, file, macro_id);
}

FileOutcome StoreMacroFile(SettingsStore& store, const MacroFile& file, int& macro_id)
{
    macro_id = 0;
    SettingsStore::Transaction transaction(store);
    if (!transaction.IsOpen())
        return StoreFailed("the database could not be written");
    std::vector<MacroData> macros;
    // The stored count decides both the limit and the default name: with 5 stored, an unnamed
    // macro gets the default name for 6.
    const int count = store.ListMacros(macros);
    if (count >= kMaxMacros)
        return {FileStatus::MacrosFull, {},
                "there are " + std::to_string(count) + " macros, the most there may be"};
    MacroData header = file.header;
    // The file's id is not carried over; InsertMacro's result becomes the macro's key.
    header.macro_id = 0;
    if (header.name.empty())
        header.name = DefaultMacroName(count + 1);
    // The names of all stored macros are gathered so UniqueMacroName picks one that none of them
    // has.
    std::vector<std::string> names;
    for (const MacroData& macro : macros)
        names.push_back(macro.name);
    header.name = UniqueMacroName(header.name, names);
    const int id = store.InsertMacro(header);
    // Header and events go in together. An id of 0 or below, a failed event write or a failed
    // commit leaves macro_id at 0.
    if (id <= 0 || !store.ReplaceMacroRecords(id, file.steps) || !transaction.Commit())
        return StoreFailed("the database did not take the macro");
    macro_id = id;
    return {};
}
