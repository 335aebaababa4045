// The button response-time field (85) and its label (84). The keys page shows
// them and the performance page edits the same value: the page built first
// makes them in its own place, and both pages own the field and handle it
// alike through this piece.
#pragma once

#include "pages/page.h"
#include "ui/ui_types.h"

#include <functional>

struct ConfigValues;
namespace ORMUI {
class MControl;
class MDialog;
}  // namespace ORMUI

namespace response_time {

inline constexpr int kTitleId = 84;
inline constexpr int kFieldId = 85;

enum class Made {
    Here,      // made now, inside the place given
    Elsewhere, // the window had the field already
    Failed,    // an id is taken by another kind of control
};

// Makes the label and the field inside `place` unless the window has the
// field already, and gives the field its range either way.
Made MakeField(ORMUI::MDialog& dlg, ORMUI::MControl& place, const ORMUI::MRect& title,
               const ORMUI::MRect& field);
// True when the window has the field, whichever page made it.
bool Exists(const ORMUI::MDialog& dlg);
// The label's text in the current language, when the window has the label.
void ApplyTexts(ORMUI::MDialog& dlg);
// The stored time.
void Show(ORMUI::MDialog& dlg, const ConfigValues& values);
// An event of the field: a committed text or a step becomes a time in range,
// shown as stored. False for events the field does not act on. `refill` runs
// when the store did not take the time.
bool OnEvent(ORMUI::MDialog& dlg, const PageHost& host, int event, const std::function<void()>& refill);

}  // namespace response_time
