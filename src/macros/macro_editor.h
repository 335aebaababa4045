// The macro page's model: the macro list, the selected macro's settings and
// events, and every edit of them. Each edit is written to the store before it
// shows, so the page never shows what is not stored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "buttons/button_function.h"
#include "macros/macro_model.h"
#include "store/records.h"

class Clock;
class SettingsStore;

struct MacroListItem {
    int macro_id = 0;
    std::string name;  // as stored
};

// One row of the event list.
struct MacroEventItem {
    std::string text;
    int type = 0;
    int value = 0;
    // Group number: events inserted together share it, and deleting or
    // re-keying an event acts on its whole group.
    uint32_t timestamp = 0;

    bool operator==(const MacroEventItem&) const = default;
};

// A button that plays a macro: its profile key (1..5) and its label (1..8).
struct MacroPlayer {
    int profile = 0;
    int label = 0;

    bool operator==(const MacroPlayer&) const = default;
};

// What deleting a macro takes with it.
struct MacroUse {
    size_t events = 0;
    // By profile, then label.
    std::vector<MacroPlayer> players;
};

// What an edit did, and the message the page shows for it.
struct EditResult {
    bool changed = false;
    int message = 0;  // language key of the message text; 0 for none
    int caption = 0;  // language key of its caption
    bool refused = false;  // the store did not take it
};

// The insert menu; values are the menu's item ids.
enum class InsertKind : int { KeyPair = 101, MousePair = 102, Pause = 103, PointerMove = 110 };

enum class MoveKind { Up, Down, ToTop, ToBottom };

class MacroEditor {
public:
    // Timestamps of inserted events come from `clock`.
    MacroEditor(SettingsStore& store, Clock& clock);

    // The macro list from the store; the first macro selected and loaded.
    void Refresh();

    const std::vector<MacroListItem>& Macros() const { return macros_; }
    int SelectedMacro() const { return selected_macro_; }  // -1 when none
    int SelectedMacroId() const;                           // 0 when none
    // The selected macro's stored header (play and pause settings); with
    // none selected, a new macro's.
    const MacroData& Settings() const { return settings_; }

    // Selects macro `index` and loads its settings and events; -1 or an index
    // outside the list selects nothing.
    void SelectMacro(int index);

    // A new macro with the default name for (count + 1), selected. At 32
    // macros: nothing, message 415.
    EditResult AddMacro();
    // Stores the new name of macro `index` and rewrites the descriptions of the
    // buttons of `profile` that play it. An empty name changes nothing.
    EditResult RenameMacro(int index, std::string_view name, int profile);
    // A copy of the selected macro with its settings and events, appended to
    // the list; the selection stays. At 32 macros: nothing, message 415.
    EditResult CopyMacro();
    // The same for macro `index` of the list.
    EditResult CopyMacro(int index);
    // Deletes the selected macro with its events and every button assignment,
    // in any profile, that plays it; the macro before it is selected.
    EditResult DeleteMacro();
    // The same for macro `index`; when it is not the selected one, the
    // selection stays on its macro.
    EditResult DeleteMacro(int index);
    // The events of macro `index` and the buttons, in any profile, that play it.
    MacroUse Use(int index) const;
    // Stores the selected macro's pause and play settings, clamped: a fixed
    // pause to 10..15000 ms, a play count to 1..255. Settings() shows them.
    EditResult SaveSettings(int delay_type, int delay_time, int play_type, int play_times);

    const std::vector<MacroEventItem>& Events() const { return events_; }
    int SelectedEvent() const { return selected_event_; }  // -1 when none
    void SelectEvent(int index);

    // A key pair or a mouse pair goes after the selected event, a pause or a
    // pointer move before it; with none selected, at the end. An insert that
    // would take the list past 200 events: nothing, message 386.
    EditResult Insert(InsertKind kind);
    // Deletes the selected event with every event of its group.
    EditResult DeleteEventGroup();
    // Moves the selected event; the selection follows it. The first event
    // does not move up, the last does not move down.
    EditResult Move(MoveKind kind);

    // The selected pause event's length, clamped to 1..15000 ms.
    EditResult SetPause(int ms);
    // The selected key event and its partner (the other event of its group, or
    // the matching press or release) become `virtual_key`. No key (0 or no
    // name) changes nothing.
    EditResult ChangeKey(int virtual_key, std::string_view name);
    // The selected mouse event and its partner become the button of the mouse
    // list entry `choice` (LeftClick, RightClick, MiddleClick, ForwardClick,
    // BackwardClick) or a wheel step (ScrollUp, ScrollDown).
    EditResult ChangeMouseButton(ButtonFunction choice);
    // The selected pointer move, distances clamped to 0..15.
    EditResult SetPointerMove(const PointerMove& move);

    // Stores `events` as macro `macro_id`'s events in one write (a finished
    // recording); when that macro is the selected one the list shows them.
    // False when the macro is gone or the store refused: nothing changed.
    bool StoreEvents(int macro_id, const std::vector<MacroEventItem>& events);

private:
    void LoadSelected();
    int MacroIdAt(int index) const;
    // The button assignments, in any profile, that play macro `macro_id`.
    std::vector<KeyMacroData> Players(int macro_id) const;
    // Writes `events` as the selected macro's events; only when stored do they
    // become the list. A failed write reloads the list from the store.
    bool Commit(std::vector<MacroEventItem> events, int selected_event);
    uint32_t NewTimestamp() const;
    // The selected event, its group and its partner, for key and mouse edits.
    std::vector<size_t> PairTargets(size_t index) const;
    int Counterpart(size_t index) const;

    SettingsStore& store_;
    Clock& clock_;
    std::vector<MacroListItem> macros_;
    int selected_macro_ = -1;
    MacroData settings_;
    std::vector<MacroEventItem> events_;
    int selected_event_ = -1;
};
