/*
 * Keeps the latest device look, firmware versions and battery reading, and redraws the home page
 * from them on every change. Build creates the four controls and stores the dialog. Until Build
 * succeeds, Show does nothing; afterwards, Show expects all four controls to exist. A usable mouse
 * shows its status lines and a fully opaque picture, while anything else shows the no-device area,
 * a hint when one applies and a faded picture.
 */
#include "pages/home_page.h"

#include "pages/main_frame.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/ormui.h"

using namespace ORMUI;

namespace {

// Transparency of the mouse picture when no usable mouse is connected, against 255 for a usable
// one.
constexpr int kFadedMouse = 96;

MRect Box(int x, int y, int w, int h)
{
    // Turns a width and height into right and bottom edges: Box(480, 100, 252, 360) spans 480..732
    // across and 100..460 down.
    return {x, y, x + w, y + h};
}

}  // namespace

std::string DeviceStateText(const DeviceLook& look)
{
    if (!look.connected)
        return LanText(kTextStateNoDevice);
    switch (look.link_state) {
    case LinkState::Cable:
        return LanText(kTextStateCable);
    case LinkState::Receiver:
    // Both receiver links share one text.
    case LinkState::Receiver3:
        return LanText(kTextStateReceiver);
    case LinkState::Bluetooth:
        return LanText(kTextStateBluetooth);
    case LinkState::None:
        break;
    }
    // A connected look with no link falls through to the offline text.
    return LanText(kTextStateOffline);
}

bool IsUsableLook(const DeviceLook& look)
{
    const LinkState link = look.link_state;
    // A Bluetooth mouse is connected but excluded, so it gets the no-device area with an empty
    // hint.
    return look.connected && link != LinkState::None && link != LinkState::Bluetooth;
}

bool HomePage::Build(MDialog& dlg, MControl& place)
{
    auto* mouse = dlg.CreateControl<MPicture>(kMouse, Box(480, 100, 252, 360), {}, &place);
    auto* area = dlg.CreateControl<MPicture>(kNoDeviceArea, {330, 486, 882, 670}, {}, &place);
    MControl* hint = dlg.CreateControl<MText>(kNoDeviceText, {362, 500, 850, 656}, {}, &place);
    MControl* status = dlg.CreateControl<MText>(kStatus, {230, 486, 982, 610}, {}, &place);
    if (!mouse || !area || !hint || !status)
        return false;
    mouse->SetImage("device\\img_mouse.png");
    mouse->SetShowMode(ShowMode::Fit);
    area->SetImage("img_area3.png");
    for (MControl* text : {hint, status}) {
        text->SetFontWidth(20);
        text->SetAlignment(Align::Center);
        text->SetTextColor(kColorText);
    }
    dlg_ = &dlg;
    Show();
    return true;
}

void HomePage::ApplyTexts()
{
    Show();
}

void HomePage::OnLook(const DeviceLook& look)
{
    look_ = look;
    Show();
}

void HomePage::OnVersions(const std::string& device, const std::string& receiver)
{
    device_version_ = device;
    receiver_version_ = receiver;
    Show();
}

void HomePage::OnBattery(int level, int state)
{
    battery_level_ = level;
    battery_state_ = state;
    Show();
}

void HomePage::Show()
{
    if (!dlg_)
        return;
    const bool usable = IsUsableLook(look_);
    const LinkState link = look_.link_state;
    // Bluetooth has a window message of its own; the hint would contradict it.
    // A receiver whose mouse does not answer is plugged in already: its hint
    // speaks of the mouse, not of plugging anything in.
    std::string hint;
    if (!look_.connected)
        hint = LanText(look_.inaccessible ? kTextDeviceNotAccessible : kTextNoDeviceHint);
    else if (link == LinkState::None)
        hint = LanText(kTextMouseNotAnswering);

    std::string status = DeviceStateText(look_);
    if (!device_version_.empty())
        status += "\n" + LanText(kTextMouseFirmware) + " " + device_version_;
    if (IsReceiverLink(link))
        status += "    " + LanText(kTextReceiverFirmware) + " " + receiver_version_;
    status += "\n" + BatteryText(battery_level_, battery_state_);

    dlg_->GetControl(kNoDeviceArea)->SetVisible(!usable);
    MControl* hint_text = dlg_->GetControl(kNoDeviceText);
    hint_text->SetTitle(hint);
    // An empty hint, as for Bluetooth, keeps the text hidden even over the no-device area.
    hint_text->SetVisible(!usable && !hint.empty());
    MControl* status_text = dlg_->GetControl(kStatus);
    status_text->SetTitle(usable ? status : std::string());
    status_text->SetVisible(usable);
    // Without a mouse to set up, its picture steps back.
    dlg_->GetControl<MPicture>(kMouse)->SetTransparent(usable ? 255 : kFadedMouse);
}
