/*
 * Creates, labels and edits the button response-time field that two pages share. MakeField makes
 * the label and the field only when the window lacks the field, but always sets the field's range
 * and text limit and its label text. Show writes the stored time into the field. OnEvent turns a
 * committed text into a time clamped to 0..the key's maximum, writes that time back into the
 * field, and stores it in the current profile. On success it calls `edited`; on refusal it calls
 * `refill` and then `store_refused`.
 */
#include "pages/response_time_field.h"

#include "store/profile_config.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "ui/ormui.h"
#include "text/text_keys.h"

#include <algorithm>
#include <string>

using namespace ORMUI;

namespace response_time {

namespace {

// The field takes at most three typed characters; the number itself is bounded by the range from
// Longest.
constexpr int kLongestText = 3;

// The upper bound is read from the key's description, so the field's range and the clamp in
// OnEvent always agree.
int Longest()
{
    return KeyInfo(ConfigKey::ButtonRespondTime).max;
}

}  // namespace

Made MakeField(MDialog& dlg, MControl& place, const MRect& title, const MRect& field)
{
    Made made = Made::Elsewhere;
    // When the other page made the field first, the label is neither made nor styled here and the
    // result is Elsewhere.
    if (!dlg.GetControl(kFieldId)) {
        MControl* label = dlg.CreateControl("MText", kTitleId, title, {}, 0, 0, &place);
        // A label made before the field fails stays in the window; the result is still Failed.
        if (!label || !dlg.CreateControl("NumberEdit", kFieldId, field, {}, 0, 0, &place))
            return Made::Failed;
        label->SetFontWidth(15);
        label->SetTextColor(0xFFFFFFFF);
        made = Made::Here;
    }
    // Returns null when id 85 is held by a control that is not an edit, which gives Failed.
    auto* edit = dlg.GetControl<MEdit>(kFieldId);
    if (!edit)
        return Made::Failed;
    // The range is set only when the edit is a NumberEdit; the three-character limit is set either
    // way.
    if (auto* number = dynamic_cast<NumberEdit*>(edit))
        number->SetRange(0, Longest());
    edit->SetLimitText(kLongestText);
    ApplyTexts(dlg);
    return made;
}

bool Exists(const MDialog& dlg)
{
    return dlg.GetControl<MEdit>(kFieldId) != nullptr;
}

void ApplyTexts(MDialog& dlg)
{
    if (MControl* label = dlg.GetControl(kTitleId))
        label->SetTitle(LanText(kTextResponseTime));
}

void Show(MDialog& dlg, const ConfigValues& values)
{
    if (auto* edit = dlg.GetControl<MEdit>(kFieldId))
        edit->SetEditText(std::to_string(values.button_respondtime));
}

bool OnEvent(MDialog& dlg, const PageHost& host, int event, const std::function<void()>& refill)
{
    auto* edit = dlg.GetControl<MEdit>(kFieldId);
    // Other events go back to the caller unhandled. Example of a handled event: the text "-5" is
    // clamped to 0 and shown as "0".
    if (!edit || (event != kEventInputDone && event != kEventClick))
        return false;
    // Every committed text becomes a number in range, shown as it is stored.
    const int n = std::clamp(edit->GetNumber(), 0, Longest());
    const std::string text = std::to_string(n);
    if (edit->GetEditText() != text)
        edit->SetEditText(text);
    // On refusal, refill runs before store_refused, so the field shows the stored time again
    // before the host reacts.
    if (!host.store->UpdateConfig(host.current_profile(), [n](ConfigValues& v) { v.button_respondtime = n; })) {
        refill();
        if (host.store_refused)
            host.store_refused();
        return true;
    }
    if (host.edited)
        host.edited();
    return true;
}

}  // namespace response_time
