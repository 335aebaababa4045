// The keys page (page 46), the window's start page with a mouse: the eight
// buttons' function lists beside the mouse picture with its callouts, and the
// button response time. A simple function is stored at once when picked; a
// key, macro, multimedia function, shortcut or emoji is asked for in the
// assignment dialog. Nothing goes to the mouse before apply.
#pragma once

#include "pages/page.h"

namespace ORMUI {
class MComboBox;
class MouseCtrl;
}  // namespace ORMUI

class KeysPage : public Page {
public:
    static constexpr int kPlace = 46;
    static constexpr int kMousePanel = 57;
    static constexpr int kListPanel = 58;
    static constexpr int kHeading = 59;
    static constexpr int kFirstLabel = 61;  // the numbers 1..8: 61, 63, .. 75
    static constexpr int kFirstList = 62;   // their lists: 62, 64, .. 76
    static constexpr int kResponsePanel = 83;
    static constexpr int kResponseTitle = 84;
    static constexpr int kResponseTime = 85;
    static constexpr int kMousePicture = 86;
    static constexpr int kCallouts = 87;

    // The list of label 1..8, and the label of a list (0 for other ids).
    static constexpr int ListOfLabel(int label) { return kFirstList + 2 * (label - 1); }
    static int LabelOfList(int id);

    explicit KeysPage(PageHost host);

    int PlaceId() const override { return kPlace; }
    // Also the response-time field unless the window has one.
    bool Build(ORMUI::MDialog& dlg, ORMUI::MControl& place) override;
    // The left button's list is usable only while the profile's lock is off.
    void Fill() override;
    void ApplyTexts() override;
    bool Owns(int id) const override;
    bool OnMessage(int id, int event, intptr_t p1, intptr_t p2) override;
    void OnProfileReset() override;

    // key_code of the button whose list was used last; 0 for none.
    int CurrentButton() const { return current_button_; }

private:
    bool CreateControls(ORMUI::MDialog& dlg, ORMUI::MControl& page);
    void Style();
    void AddCallouts();
    void FillLists();
    void OnPick(int label);
    void StoreDirect(int key_code, int function);
    void OpenDialog(int key_code, int function);
    void SelectCallout(int label);

    ORMUI::MComboBox* List(int label) const;
    ORMUI::MouseCtrl* Callouts() const;

    PageHost host_;
    ORMUI::MDialog* dlg_ = nullptr;
    int current_button_ = 0;
};
