/*
 * Holds the macro page's cached state: the macro list, the selected macro's header and its events,
 * and the selected event. Refresh fills the list, and SelectMacro runs LoadSelected to read the
 * header and events. Macro-level edits run in a store transaction and touch the cache only after
 * Commit. Event edits copy events_, change the copy and hand it to Commit, which writes all
 * records and adopts the copy only when stored. Timestamps act as group numbers: events inserted
 * together share one, and PairTargets uses them, or Counterpart, to edit a press and its release
 * together.
 */
#include "macros/macro_editor.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>

#include "buttons/button_labels.h"
#include "platform/clock.h"
#include "store/settings_store.h"
#include "text/text_keys.h"

namespace {

// Key code of an inserted key pair; its one-character name is built from this code.
constexpr int kInsertedKey = 0x41;  // A
// Length of an inserted pause, in the unit SetPause takes.
constexpr int kInsertedPause = 10;

using T = MacroEventType;

bool IsType(const MacroEventItem& item, T type)
{
    return item.type == static_cast<int>(type);
}

bool IsKeyEvent(const MacroEventItem& item)
{
    return IsType(item, T::KeyDown) || IsType(item, T::KeyUp);
}

bool IsMouseEvent(const MacroEventItem& item)
{
    return IsType(item, T::MouseDown) || IsType(item, T::MouseUp);
}

bool IsPress(const MacroEventItem& item)
{
    return IsType(item, T::KeyDown) || IsType(item, T::MouseDown);
}

// Key events pair only with key events and mouse events only with mouse events, so a key and a
// button with the same value never match.
bool SameFamily(const MacroEventItem& a, const MacroEventItem& b)
{
    return (IsKeyEvent(a) && IsKeyEvent(b)) || (IsMouseEvent(a) && IsMouseEvent(b));
}

// What a press and its release have in common: the key, the button, or for a
// wheel step (whose two events differ in value) its text.
int Identity(const MacroEventItem& item)
{
    // Wheel steps are matched by text, because ChangeMouseButton gives their press value 1 and
    // their release value 2, and matching by value would keep them apart.
    if (IsMouseEvent(item)) {
        if (item.text.find(kScrollUpText) != std::string::npos)
            return -1;
        if (item.text.find(kScrollDownText) != std::string::npos)
            return -2;
    }
    return item.value;
}

MacroEventItem Item(std::string text, T type, int value, uint32_t timestamp)
{
    return {std::move(text), static_cast<int>(type), value, timestamp};
}

EditResult Changed()
{
    return {true, 0, 0, false};
}

EditResult Unchanged()
{
    return {};
}

// The store did not take the change: nothing changed, and the page says so.
EditResult Refused()
{
    EditResult result;
    result.refused = true;
    return result;
}

}  // namespace

MacroEditor::MacroEditor(SettingsStore& store, Clock& clock) : store_(store), clock_(clock)
{
}

int MacroEditor::SelectedMacroId() const
{
    // Relies on selected_macro_ being -1 or an index into macros_, which SelectMacro and
    // DeleteMacro maintain.
    return selected_macro_ < 0 ? 0 : macros_[static_cast<size_t>(selected_macro_)].macro_id;
}

void MacroEditor::Refresh()
{
    std::vector<MacroData> list;
    store_.ListMacros(list);
    macros_.clear();
    for (const MacroData& macro : list)
        macros_.push_back({macro.macro_id, macro.name});
    SelectMacro(macros_.empty() ? -1 : 0);
}

void MacroEditor::SelectMacro(int index)
{
    // Any index outside the list, not only -1, clears the selection.
    selected_macro_ = (index >= 0 && index < static_cast<int>(macros_.size())) ? index : -1;
    LoadSelected();
}

void MacroEditor::LoadSelected()
{
    // Settings and events are reset first, so with nothing selected the page shows a new macro's
    // settings and an empty list.
    settings_ = NewMacroSettings();
    events_.clear();
    selected_event_ = -1;
    const int id = SelectedMacroId();
    if (id == 0)
        return;
    // A read transaction ties the header and the events to one moment.
    SettingsStore::Transaction snapshot(store_, SettingsStore::Transaction::Kind::Read);
    store_.GetMacro(id, settings_);
    std::vector<MacroRecord> records;
    store_.ListMacroRecords(id, records);
    for (const MacroRecord& record : records)
        events_.push_back({record.desc, record.type, record.value, static_cast<uint32_t>(record.delay_time)});
}

EditResult MacroEditor::AddMacro()
{
    // The limit is checked against the cached list, not the store.
    if (macros_.size() >= static_cast<size_t>(kMaxMacros))
        return {false, kTextMacroLimit, kTextMacroCaption, false};
    // With 3 macros listed, the new one gets the default name for 4.
    const std::string name = DefaultMacroName(static_cast<int>(macros_.size()) + 1);
    const int id = store_.AddMacro(name);
    if (id <= 0)
        return Refused();
    macros_.push_back({id, name});
    SelectMacro(static_cast<int>(macros_.size()) - 1);
    return Changed();
}

EditResult MacroEditor::RenameMacro(int index, std::string_view name, int profile)
{
    if (index < 0 || index >= static_cast<int>(macros_.size()) || name.empty())
        return Unchanged();
    MacroListItem& item = macros_[static_cast<size_t>(index)];
    // The name and the button descriptions change in one transaction, and the cached name changes
    // only after Commit.
    SettingsStore::Transaction transaction(store_);
    if (!store_.RenameMacro(item.macro_id, name))
        return Refused();
    std::vector<KeyMacroData> buttons;
    // Only buttons of the given profile get the new description; buttons in other profiles that
    // play this macro keep theirs.
    store_.ListKeyAssignments(profile, buttons);
    for (const KeyMacroData& button : buttons) {
        if (button.macro_type == static_cast<int>(ButtonFunction::MacroPlay) && button.macro_value == item.macro_id
            && !store_.SetKeyDescription(profile, button.key_code, name))
            return Refused();
    }
    if (!transaction.Commit())
        return Refused();
    item.name = std::string(name);
    // The loaded header takes the new name when the renamed macro is the selected one.
    if (index == selected_macro_)
        settings_.name = item.name;
    return Changed();
}

int MacroEditor::MacroIdAt(int index) const
{
    return (index >= 0 && index < static_cast<int>(macros_.size())) ? macros_[static_cast<size_t>(index)].macro_id
                                                                     : 0;
}

EditResult MacroEditor::CopyMacro()
{
    return CopyMacro(selected_macro_);
}

EditResult MacroEditor::CopyMacro(int index)
{
    const int source = MacroIdAt(index);
    if (source == 0)
        return Unchanged();
    // The mouse holds 32 macros: a copy past them could never be played.
    if (macros_.size() >= static_cast<size_t>(kMaxMacros))
        return {false, kTextMacroLimit, kTextMacroCaption, false};
    // All of it or, rolled back, none: never half a copy.
    SettingsStore::Transaction transaction(store_);
    MacroData copy;
    // The source is read inside the transaction, so the copy matches the stored rows.
    if (!store_.GetMacro(source, copy))
        return Refused();
    copy.name = CopyMacroName(copy.name);
    const int id = store_.InsertMacro(copy);
    if (id <= 0)
        return Refused();
    std::vector<MacroRecord> records;
    // Events come from the store, not from events_, so copying a macro that is not selected works
    // too.
    store_.ListMacroRecords(source, records);
    if (!store_.ReplaceMacroRecords(id, records) || !transaction.Commit())
        return Refused();
    // Appended without changing the selection.
    macros_.push_back({id, copy.name});
    return Changed();
}

EditResult MacroEditor::DeleteMacro()
{
    return DeleteMacro(selected_macro_);
}

EditResult MacroEditor::DeleteMacro(int index)
{
    const int id = MacroIdAt(index);
    // An index outside the list gives 0 and changes nothing.
    if (id <= 0)
        return Unchanged();
    SettingsStore::Transaction transaction(store_);
    if (!store_.DeleteMacro(id))
        return Refused();
    // A button left playing a deleted macro would be sent to the mouse as
    // another macro's position; it returns to its default instead.
    for (KeyMacroData button : Players(id)) {
        // Both values zero is the form StoreKeys skips as a default button. Players runs inside
        // this transaction and sees every profile.
        button.macro_value = 0;
        button.macro_value2 = 0;
        store_.SaveKeyAssignment(button);
    }
    if (!transaction.Commit())
        return Refused();
    // Deleting the selected macro selects the one before it and reloads; deleting index 0 while it
    // is selected leaves nothing selected. Deleting one above the selection shifts the index down
    // by one, so it stays on its macro.
    macros_.erase(macros_.begin() + index);
    if (index == selected_macro_)
        SelectMacro(index - 1);
    else if (index < selected_macro_)
        --selected_macro_;
    return Changed();
}

std::vector<KeyMacroData> MacroEditor::Players(int macro_id) const
{
    // Walks every stored profile and each of its assignments.
    std::vector<KeyMacroData> players;
    std::vector<ProfileData> profiles;
    store_.ListProfiles(profiles);
    for (const ProfileData& profile : profiles) {
        std::vector<KeyMacroData> buttons;
        store_.ListKeyAssignments(profile.profile, buttons);
        for (const KeyMacroData& button : buttons) {
            if (button.macro_type == static_cast<int>(ButtonFunction::MacroPlay) && button.macro_value == macro_id)
                players.push_back(button);
        }
    }
    return players;
}

MacroUse MacroEditor::Use(int index) const
{
    const int id = MacroIdAt(index);
    if (id <= 0)
        return {};
    MacroUse use;
    SettingsStore::Transaction snapshot(store_, SettingsStore::Transaction::Kind::Read);
    std::vector<MacroRecord> records;
    store_.ListMacroRecords(id, records);
    // Counts stored events, which need not match events_ when `index` is not the selected macro.
    use.events = records.size();
    for (const KeyMacroData& button : Players(id)) {
        // A button the page does not show goes by its key code.
        const int label = LabelOfKeyCode(button.key_code);
        use.players.push_back({button.profile, label != 0 ? label : button.key_code});
    }
    // Sorted by profile, then label: (2,5), (1,7), (1,3) becomes (1,3), (1,7), (2,5).
    std::sort(use.players.begin(), use.players.end(), [](const MacroPlayer& a, const MacroPlayer& b) {
        return a.profile != b.profile ? a.profile < b.profile : a.label < b.label;
    });
    return use;
}

EditResult MacroEditor::SaveSettings(int delay_type, int delay_time, int play_type, int play_times)
{
    const int id = SelectedMacroId();
    // Out-of-range types change nothing rather than being clamped.
    if (id == 0 || delay_type < kDelayNone || delay_type > kDelayFixed || play_type < kPlayCount ||
        play_type > kPlayMode2)
        return Unchanged();
    SettingsStore::Transaction transaction(store_);
    MacroData row;
    if (!store_.GetMacro(id, row))
        return Refused();
    row.delay_type = delay_type;
    // Values the chosen type does not use are normalized: delay_time is 0 unless the pause is
    // fixed, and play_times is 1 unless the play type is a count.
    row.delay_time = delay_type == kDelayFixed ? ClampFixedPause(delay_time) : 0;
    row.play_type = play_type;
    row.play_times = play_type == kPlayCount ? ClampPlayTimes(play_times) : 1;
    if (!store_.UpdateMacro(row) || !transaction.Commit())
        return Refused();
    // settings_ is replaced only after Commit, so Settings() never shows an unstored value.
    settings_ = row;
    return Changed();
}

bool MacroEditor::StoreEvents(int macro_id, const std::vector<MacroEventItem>& events)
{
    // The event limit is checked before the store is opened.
    if (macro_id <= 0 || events.size() > static_cast<size_t>(kMaxMacroEvents))
        return false;
    std::vector<MacroRecord> records;
    records.reserve(events.size());
    for (const MacroEventItem& item : events) {
        MacroRecord record;
        record.macro_id = macro_id;
        record.type = item.type;
        record.value = item.value;
        record.delay_time = static_cast<int>(item.timestamp);
        record.desc = item.text;
        records.push_back(std::move(record));
    }
    // The macro may have gone meanwhile: its events must not outlive it.
    SettingsStore::Transaction transaction(store_);
    MacroData row;
    // GetMacro inside the transaction confirms the macro still exists before its events are
    // replaced.
    if (!store_.GetMacro(macro_id, row) || !store_.ReplaceMacroRecords(macro_id, records) || !transaction.Commit())
        return false;
    // The page list changes only when the recording's macro is the selected one. The event
    // selection is cleared because old indices no longer apply.
    if (macro_id == SelectedMacroId()) {
        events_ = events;
        selected_event_ = -1;
    }
    return true;
}

void MacroEditor::SelectEvent(int index)
{
    selected_event_ = (index >= 0 && index < static_cast<int>(events_.size())) ? index : -1;
}

bool MacroEditor::Commit(std::vector<MacroEventItem> events, int selected_event)
{
    const int id = SelectedMacroId();
    if (id == 0)
        return false;
    std::vector<MacroRecord> records;
    records.reserve(events.size());
    for (const MacroEventItem& item : events) {
        MacroRecord record;
        record.macro_id = id;
        record.type = item.type;
        record.value = item.value;
        record.delay_time = static_cast<int>(item.timestamp);
        record.desc = item.text;
        records.push_back(std::move(record));
    }
    // On failure, events_ is reloaded from the store and the old selection is restored if it is
    // still in range, so the list matches what is stored.
    if (!store_.ReplaceMacroRecords(id, records)) {
        const int keep = selected_event_;
        LoadSelected();
        SelectEvent(keep);
        return false;
    }
    events_ = std::move(events);
    // SelectEvent turns an out-of-range selection into -1.
    SelectEvent(selected_event);
    return true;
}

uint32_t MacroEditor::NewTimestamp() const
{
    // Two inserts within one tick must not become one group.
    uint32_t stamp = clock_.NowMs();
    // Starts at the clock's time and steps past any timestamp already in use: with 1000 and 1001
    // taken, a reading of 1000 becomes 1002.
    while (std::any_of(events_.begin(), events_.end(),
                       [stamp](const MacroEventItem& item) { return item.timestamp == stamp; }))
        ++stamp;
    return stamp;
}

EditResult MacroEditor::Insert(InsertKind kind)
{
    if (SelectedMacroId() == 0)
        return Unchanged();
    const bool pair = kind == InsertKind::KeyPair || kind == InsertKind::MousePair;
    const size_t count = pair ? 2 : 1;
    // A pair needs two free places, so one short of the limit a pair is refused while a pause
    // still fits.
    if (events_.size() + count > static_cast<size_t>(kMaxMacroEvents))
        return {false, kTextEventLimit, kTextEventCaption, false};

    // Both events of a pair share this stamp, which makes them one group.
    const uint32_t stamp = NewTimestamp();
    std::vector<MacroEventItem> added;
    switch (kind) {
    case InsertKind::KeyPair: {
        const std::string name(1, static_cast<char>(kInsertedKey));
        added = {Item(PressText(name), T::KeyDown, kInsertedKey, stamp),
                 Item(ReleaseText(name), T::KeyUp, kInsertedKey, stamp)};
        break;
    }
    case InsertKind::MousePair: {
        const std::string name = MacroButtonName(kMacroLeft);
        added = {Item(PressText(name), T::MouseDown, kMacroLeft, stamp),
                 Item(ReleaseText(name), T::MouseUp, kMacroLeft, stamp)};
        break;
    }
    case InsertKind::Pause:
        added = {Item(PauseText(kInsertedPause), T::Pause, kInsertedPause, stamp)};
        break;
    case InsertKind::PointerMove:
        added = {Item(InsertedMoveText(1, 1), T::MoveBy, PointerMoveValue({1, false, 1, false}), stamp)};
        break;
    default:
        return Unchanged();
    }

    // Pairs go after the selected event, single events before it; the
    // selection stays on the same event.
    const int selected = selected_event_;
    // With event 3 selected, a pair goes in at 4 and 5 and the selection stays on 3. A pause goes
    // in at 3 and pushes the selected event to 4, so keep is 4. With none selected, both append
    // and keep stays -1.
    size_t at = events_.size();
    int keep = selected;
    if (selected >= 0) {
        at = static_cast<size_t>(pair ? selected + 1 : selected);
        keep = pair ? selected : selected + 1;
    }
    std::vector<MacroEventItem> events = events_;
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    return Commit(std::move(events), keep) ? Changed() : Refused();
}

EditResult MacroEditor::DeleteEventGroup()
{
    if (selected_event_ < 0 || SelectedMacroId() == 0)
        return Unchanged();
    // Every event sharing the selected one's timestamp is removed wherever it sits, and the
    // selection is cleared.
    const uint32_t stamp = events_[static_cast<size_t>(selected_event_)].timestamp;
    std::vector<MacroEventItem> events = events_;
    std::erase_if(events, [stamp](const MacroEventItem& item) { return item.timestamp == stamp; });
    return Commit(std::move(events), -1) ? Changed() : Refused();
}

EditResult MacroEditor::Move(MoveKind kind)
{
    const int i = selected_event_;
    const int last = static_cast<int>(events_.size()) - 1;
    if (i < 0 || SelectedMacroId() == 0)
        return Unchanged();
    const bool up = kind == MoveKind::Up || kind == MoveKind::ToTop;
    // A move off either end changes nothing.
    if ((up && i == 0) || (!up && i == last))
        return Unchanged();

    std::vector<MacroEventItem> events = events_;
    const auto it = events.begin() + i;
    int target = i;
    switch (kind) {
    case MoveKind::Up:
        std::iter_swap(it, it - 1);
        target = i - 1;
        break;
    case MoveKind::Down:
        std::iter_swap(it, it + 1);
        target = i + 1;
        break;
    case MoveKind::ToTop:
        // Rotating [begin, i+1) brings event i to the front and shifts those above it down: A B C
        // with C selected gives C A B.
        std::rotate(events.begin(), it, it + 1);
        target = 0;
        break;
    case MoveKind::ToBottom:
        // Rotating [i, end) sends event i to the end: A B C with A selected gives B C A.
        std::rotate(it, it + 1, events.end());
        target = last;
        break;
    }
    return Commit(std::move(events), target) ? Changed() : Refused();
}

EditResult MacroEditor::SetPause(int ms)
{
    if (selected_event_ < 0 || !IsType(events_[static_cast<size_t>(selected_event_)], T::Pause))
        return Unchanged();
    // The value is clamped before its text is built, so the text and the value agree.
    const int pause = ClampEventPause(ms);
    std::vector<MacroEventItem> events = events_;
    MacroEventItem& item = events[static_cast<size_t>(selected_event_)];
    item.text = PauseText(pause);
    item.value = pause;
    return Commit(std::move(events), selected_event_) ? Changed() : Refused();
}

int MacroEditor::Counterpart(size_t index) const
{
    const MacroEventItem& item = events_[index];
    const bool press = IsPress(item);
    const int identity = Identity(item);
    const int step = press ? 1 : -1;
    int depth = 0;
    // Searches forward from a press for its release, or backward from a release for its press,
    // skipping other keys.
    for (auto j = static_cast<std::ptrdiff_t>(index) + step;
         j >= 0 && j < static_cast<std::ptrdiff_t>(events_.size()); j += step) {
        const MacroEventItem& other = events_[static_cast<size_t>(j)];
        if (!SameFamily(item, other) || Identity(other) != identity)
            continue;
        // depth counts nested presses of the same key. For down A, down A, up A, up A from index
        // 0: index 1 raises depth to 1, index 2 brings it back to 0, and index 3 is returned.
        if (IsPress(other) == press)
            ++depth;  // the same key again, nested inside
        else if (depth-- == 0)
            return static_cast<int>(j);
    }
    return -1;
}

std::vector<size_t> MacroEditor::PairTargets(size_t index) const
{
    const MacroEventItem& item = events_[index];
    std::vector<size_t> targets;
    bool has_other_half = false;
    // Collects every same-family event of the selected event's group, including the selected event
    // itself.
    for (size_t j = 0; j < events_.size(); ++j) {
        const MacroEventItem& other = events_[j];
        if (other.timestamp != item.timestamp || !SameFamily(item, other))
            continue;
        targets.push_back(j);
        has_other_half = has_other_half || IsPress(other) != IsPress(item);
    }
    // A recorded press and its release have timestamps of their own: the
    // release is found by its key, so no edit leaves a key held down.
    if (!has_other_half) {
        // Counterpart may find nothing (-1), and then only the group changes.
        if (const int partner = Counterpart(index); partner >= 0)
            targets.push_back(static_cast<size_t>(partner));
    }
    return targets;
}

EditResult MacroEditor::ChangeKey(int virtual_key, std::string_view name)
{
    if (selected_event_ < 0 || virtual_key <= 0 || name.empty())
        return Unchanged();
    const auto index = static_cast<size_t>(selected_event_);
    if (!IsKeyEvent(events_[index]))
        return Unchanged();
    std::vector<MacroEventItem> events = events_;
    for (size_t j : PairTargets(index)) {
        MacroEventItem& item = events[j];
        // Each target keeps its role: a press gets press text, a release gets release text, and
        // both get the new key.
        item.text = IsPress(item) ? PressText(name) : ReleaseText(name);
        item.value = virtual_key;
    }
    return Commit(std::move(events), selected_event_) ? Changed() : Refused();
}

EditResult MacroEditor::ChangeMouseButton(ButtonFunction choice)
{
    if (selected_event_ < 0)
        return Unchanged();
    const auto index = static_cast<size_t>(selected_event_);
    if (!IsMouseEvent(events_[index]))
        return Unchanged();

    // Press text and value, release text and value.
    std::string press_text;
    std::string release_text;
    int press_value = 0;
    int release_value = 0;
    if (choice == ButtonFunction::ScrollUp || choice == ButtonFunction::ScrollDown) {
        // A wheel step: both events carry the same text, told apart by value.
        const bool up = choice == ButtonFunction::ScrollUp;
        press_text = release_text = up ? ReleaseText(kScrollUpText) : PressText(kScrollDownText);
        // The wheel's press and release take values 1 and 2; Identity still pairs them by text.
        press_value = 1;
        release_value = 2;
    } else {
        int bit = 0;
        switch (choice) {
        case ButtonFunction::LeftClick: bit = kMacroLeft; break;
        case ButtonFunction::RightClick: bit = kMacroRight; break;
        case ButtonFunction::MiddleClick: bit = kMacroMiddle; break;
        case ButtonFunction::ForwardClick: bit = kMacroForward; break;
        case ButtonFunction::BackwardClick: bit = kMacroBack; break;
        // Any other choice changes nothing.
        default: return Unchanged();
        }
        press_text = PressText(MacroButtonName(bit));
        release_text = ReleaseText(MacroButtonName(bit));
        press_value = release_value = bit;
    }

    std::vector<MacroEventItem> events = events_;
    for (size_t j : PairTargets(index)) {
        MacroEventItem& item = events[j];
        const bool press = IsPress(item);
        item.text = press ? press_text : release_text;
        item.value = press ? press_value : release_value;
    }
    return Commit(std::move(events), selected_event_) ? Changed() : Refused();
}

EditResult MacroEditor::SetPointerMove(const PointerMove& move)
{
    if (selected_event_ < 0 || !IsType(events_[static_cast<size_t>(selected_event_)], T::MoveBy))
        return Unchanged();
    PointerMove clamped = move;
    // Both distances are clamped before the text and the value are built from them.
    clamped.x = ClampMoveDistance(move.x);
    clamped.y = ClampMoveDistance(move.y);
    std::vector<MacroEventItem> events = events_;
    MacroEventItem& item = events[static_cast<size_t>(selected_event_)];
    item.text = PointerMoveText(clamped);
    item.value = PointerMoveValue(clamped);
    return Commit(std::move(events), selected_event_) ? Changed() : Refused();
}
