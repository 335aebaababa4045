/*
 * Gives screen readers a Qt accessibility tree for the program's own dialogs and controls.
 * InstallAccessibility registers Factory once, and Qt then asks it for an interface for each
 * object it reports as a plain QWidget: dialogs get WindowAccessible, and controls get
 * ControlAccessible or a subclass picked by their dynamic type. Decoration widgets are left out of
 * the tree. ReaderChildren replaces them with their own children, and parent() steps over them, so
 * both directions of the tree agree. Tabs, rows and callouts become ItemAccessible children, which
 * are created on first use, cached by their owner and deleted with it. The Notify functions send
 * events only while an assistive client is active and the control sits in a dialog.
 */
#include "ui/accessible.h"

#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/lists.h"
#include "ui/mdialog.h"
#include "ui/mouse_ctrl.h"
#include "ui/pictures.h"
#include "ui/record_lists.h"
#include "ui/sliders.h"

#include <QAccessibleWidget>
#include <QMenu>

#include <map>
#include <memory>

namespace ORMUI {
namespace {

// Reads the std::string as UTF-8, as QString::fromStdString does.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// ---- The tree without decorations -------------------------------------------

// The children a reader sees under `widget`: a decoration is replaced by its
// own children, windows and menus are not children at all.
void CollectChildren(const QWidget& widget, QList<QWidget*>& out)
{
    // Keeps Qt's child order and recurses only into decorations, so decorations nested inside
    // decorations flatten too.
    for (QObject* object : widget.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Windows and menus are left out, because they are top-level and not part of this widget's
        // content.
        if (!child || child->isWindow() || qobject_cast<QMenu*>(child))
            continue;
        if (IsDecoration(*child))
            CollectChildren(*child, out);
        else
            out.append(child);
    }
}

// Rebuilt on every call with no cache, so childCount, child and indexOfChild agree only while the
// widget's children stay the same between calls.
QList<QWidget*> ReaderChildren(const QWidget& widget)
{
    QList<QWidget*> children;
    CollectChildren(widget, children);
    return children;
}

// A text that labels `control`: on its row to its left, or just above it.
QString LabelOf(const MControl& control)
{
    // Labels are searched among siblings only, so a control without a parent has no label.
    const QWidget* parent = control.parentWidget();
    if (!parent)
        return {};
    const MRect at = control.GetRect();
    const MControl* best = nullptr;
    int bestDistance = 0;
    for (QObject* object : parent->children()) {
        // A text, or the caption of the choice the control belongs to.
        const auto* text = dynamic_cast<const MControl*>(object);
        // Only siblings with a non-empty title that are MText or MarkButton count; the control
        // itself is skipped.
        if (!text || text == &control || text->GetTitle().empty() ||
            (!dynamic_cast<const MText*>(text) && !dynamic_cast<const MarkButton*>(text)))
            continue;
        const MRect r = text->GetRect();
        // Same row: the text overlaps the control vertically and ends no more than 4 px right of
        // the control's left edge. For example, a control with left 100 accepts a text whose right
        // edge is 103.
        const bool sameRow = r.top < at.bottom && r.bottom > at.top && r.right <= at.left + 4;
        // Above: the text ends no more than 4 px below the control's top, overlaps it
        // horizontally, and leaves a gap under 40 px.
        const bool above = r.bottom <= at.top + 4 && r.left < at.right && r.right > at.left &&
                           at.top - r.bottom < 40;
        if (!sameRow && !above)
            continue;
        // A same-row label scores its horizontal gap, and a label above scores 1000 plus its
        // vertical gap. With a control at left 100 and top 100, a row text ending at x 60 scores
        // 40 and a text ending at y 90 scores 1010, so the row text wins.
        const int distance = sameRow ? at.left - r.right : 1000 + at.top - r.bottom;
        // On a tie the first sibling found is kept.
        if (!best || distance < bestDistance) {
            best = text;
            bestDistance = distance;
        }
    }
    return best ? Q(best->GetTitle()) : QString();
}

// ---- Controls -----------------------------------------------------------------

class ItemAccessible;

// One control. Controls with items (tabs, rows, callouts) give them as
// children after their widget children.
class ControlAccessible : public QAccessibleWidget {
public:
    ControlAccessible(MControl* control, QAccessible::Role role) : QAccessibleWidget(control, role) {}
    // Unregisters every item interface created by Item, so items do not outlive their owner.
    ~ControlAccessible() override
    {
        for (const auto& [index, id] : items_)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The widget is always the MControl passed to the constructor, so the static_cast holds.
    MControl* Control() const { return static_cast<MControl*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return AccessibleName(*Control());
        case QAccessible::Description:
            // The tooltip becomes the description only when it differs from the name, so a name
            // taken from the tooltip is not read twice.
            return Control()->toolTip() != AccessibleName(*Control()) ? Control()->toolTip() : QString();
        case QAccessible::Value:
            return Value();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Checked state is added only for a ButtonBase whose role is CheckBox or RadioButton;
        // other controls with those roles keep the base state.
        if (auto* button = dynamic_cast<const ButtonBase*>(Control()); button && Checkable()) {
            s.checkable = true;
            s.checked = button->GetCheck();
        }
        return s;
    }

    // Flattened widget children come first and items follow, the same order that child() and
    // indexOfChild use.
    int childCount() const override { return int(ReaderChildren(*widget()).size()) + ItemCount(); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> widgets = ReaderChildren(*widget());
        if (index < 0)
            return nullptr;
        if (index < widgets.size())
            return QAccessible::queryAccessibleInterface(widgets.at(index));
        // An index past the widgets becomes an item index; Item returns null when it is out of
        // range.
        return Item(index - int(widgets.size()));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const QList<QWidget*> widgets = ReaderChildren(*widget());
        // Widget children are matched by object. Items have no object, so they are found in the
        // following loop over items_.
        if (child->object()) {
            const int i = int(widgets.indexOf(qobject_cast<QWidget*>(child->object())));
            if (i >= 0)
                return i;
        }
        // Only items already created through Item can be found, and they sit at widgets.size() +
        // index.
        for (const auto& [index, id] : items_) {
            if (QAccessible::accessibleInterface(id) == child)
                return int(widgets.size()) + index;
        }
        return -1;
    }

    QAccessibleInterface* parent() const override
    {
        // Skips decoration parents, the counterpart of CollectChildren's flattening, but stops at
        // a window.
        QWidget* up = widget()->parentWidget();
        while (up && !up->isWindow() && IsDecoration(*up))
            up = up->parentWidget();
        return up ? QAccessible::queryAccessibleInterface(up) : QAccessibleWidget::parent();
    }

    QStringList actionNames() const override
    {
        if (!Actionable())
            return QAccessibleWidget::actionNames();
        // Exactly one action: toggle for check-box and radio roles, press otherwise.
        return {Checkable() ? toggleAction() : pressAction()};
    }

    void doAction(const QString& name) override
    {
        // Either action name activates the control the same way its keyboard activation does.
        if (Actionable() && (name == pressAction() || name == toggleAction()))
            Control()->ActivateByKey();
        else
            QAccessibleWidget::doAction(name);
    }

    // The items of a control with items.
    virtual int ItemCount() const { return 0; }
    virtual QString ItemName(int) const { return {}; }
    virtual QRect ItemArea(int) const { return {}; }
    virtual bool ItemSelected(int) const { return false; }
    // Default item role; tabs and callouts override it, and a StaticText role removes the item's
    // press action.
    virtual QAccessible::Role ItemRole() const { return QAccessible::ListItem; }
    // Picks item `index` as a click on it would; false for items that do nothing.
    virtual bool ActivateItem(int) { return false; }

    // The interface of item `index`, made on first use and kept.
    QAccessibleInterface* Item(int index) const;
    // The reader's child index of an item, counted after the flattened widget children; NotifyItem
    // uses it for events.
    int ItemChildIndex(int item) const { return int(ReaderChildren(*widget()).size()) + item; }

protected:
    // Empty by default; kinds with a value override it, and text(Value) returns it.
    virtual QString Value() const { return {}; }

private:
    bool Checkable() const
    {
        const QAccessible::Role r = role();
        return r == QAccessible::CheckBox || r == QAccessible::RadioButton;
    }
    bool Actionable() const
    {
        // Only buttons and combo boxes expose an action.
        return dynamic_cast<const ButtonBase*>(Control()) || dynamic_cast<const MComboBox*>(Control());
    }

    // Maps each item index to its registered interface id. It is mutable because const Item
    // creates entries lazily. An entry outlives a shrinking ItemCount, and isValid then reports
    // false.
    mutable std::map<int, QAccessible::Id> items_;
};

// A tab, a row or a callout. A reader picks a tab or a row with its one action.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // owner_ is not owned; the owner's destructor unregisters this interface.
    ItemAccessible(const ControlAccessible* owner, int index) : owner_(owner), index_(index) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Only the action interface is offered; every other type gives null.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        // Callout items, whose role is StaticText, and invalid items have no action.
        return isValid() && owner_->ItemRole() != QAccessible::StaticText ? QStringList{pressAction()}
                                                                          : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // Checks validity again before acting; the result of ActivateItem is ignored.
        if (name == pressAction() && isValid() && owner_->isValid())
            const_cast<ControlAccessible*>(owner_)->ActivateItem(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Validity is checked against the current item count, because the control's items can shrink
    // after this interface was made.
    bool isValid() const override { return owner_->isValid() && index_ < owner_->ItemCount(); }
    // Items have no QObject, so Qt can only reach them through their owner.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_->window(); }
    QAccessibleInterface* parent() const override { return const_cast<ControlAccessible*>(owner_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return owner_->ItemRole(); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? owner_->ItemName(index_) : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect area = owner_->ItemArea(index_);
        // ItemArea is in the control's coordinates, so its top-left is mapped to the screen.
        return QRect(owner_->Control()->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::State state() const override
    {
        // The state is built from scratch: only disabled and invisible come from the owner, and
        // focus goes only to the selected item of a focused owner.
        QAccessible::State s;
        const QAccessible::State up = owner_->state();
        s.disabled = up.disabled;
        s.invisible = up.invisible;
        s.selectable = true;
        s.selected = isValid() && owner_->ItemSelected(index_);
        s.focused = up.focused && s.selected;
        return s;
    }

private:
    const ControlAccessible* owner_;
    int index_;
};

QAccessibleInterface* ControlAccessible::Item(int index) const
{
    if (index < 0 || index >= ItemCount())
        return nullptr;
    // Reuses the interface cached for this index, so a reader gets the same object for the same
    // item.
    const auto found = items_.find(index);
    if (found != items_.end())
        return QAccessible::accessibleInterface(found->second);
    auto* item = new ItemAccessible(this, index);
    // Registering gives Qt an id to look the interface up by, and the destructor uses it to
    // unregister.
    items_[index] = QAccessible::registerAccessibleInterface(item);
    return item;
}

// ---- Control kinds with values or items ---------------------------------------

class ComboAccessible : public ControlAccessible {
public:
    explicit ComboAccessible(MComboBox* c) : ControlAccessible(c, QAccessible::ComboBox) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = ControlAccessible::state();
        s.expandable = true;
        // Expanded exactly while the combo box has a drop-down open.
        s.expanded = Combo()->DropDown() != nullptr;
        s.collapsed = !s.expanded;
        return s;
    }

protected:
    // The combo box's caption is reported as its value; AccessibleName skips it for the name.
    QString Value() const override { return Q(Combo()->GetTitle()); }

private:
    MComboBox* Combo() const { return static_cast<MComboBox*>(Control()); }
};

class SliderAccessible : public ControlAccessible, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(MSlider* c) : ControlAccessible(c, QAccessible::Slider) {}
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                : ControlAccessible::interface_cast(t);
    }
    QVariant currentValue() const override { return Slider()->GetProgress(); }
    // The value is converted with toInt and goes through UserSetProgress, as a user change would.
    void setCurrentValue(const QVariant& value) override { Slider()->UserSetProgress(value.toInt()); }
    QVariant maximumValue() const override { return Slider()->GetMax(); }
    QVariant minimumValue() const override { return Slider()->GetMin(); }
    QVariant minimumStepSize() const override { return 1; }

protected:
    QString Value() const override { return QString::number(Slider()->GetProgress()); }

private:
    MSlider* Slider() const { return static_cast<MSlider*>(Control()); }
};

class BatteryAccessible : public ControlAccessible, public QAccessibleValueInterface {
public:
    explicit BatteryAccessible(BatteryCtrl* c) : ControlAccessible(c, QAccessible::ProgressBar) {}
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                : ControlAccessible::interface_cast(t);
    }
    QVariant currentValue() const override { return Battery()->GetLevel(); }
    // The level is read-only: setting it does nothing. The range is fixed at 0 to 100, and Value
    // reads a level of 57 as "57%".
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

protected:
    QString Value() const override { return QString::number(Battery()->GetLevel()) + QLatin1Char('%'); }

private:
    BatteryCtrl* Battery() const { return static_cast<BatteryCtrl*>(Control()); }
};

class DpiAccessible : public ControlAccessible {
public:
    explicit DpiAccessible(DPIControl* c) : ControlAccessible(c, QAccessible::RadioButton) {}

protected:
    QString Value() const override
    {
        auto* dpi = static_cast<DPIControl*>(Control());
        // A DPI control that is empty reports no value.
        return dpi->IsEmpty() ? QString() : QString::number(dpi->GetValue());
    }
};

class TabsAccessible : public ControlAccessible {
public:
    explicit TabsAccessible(MTabCtrl* c) : ControlAccessible(c, QAccessible::PageTabList) {}
    int ItemCount() const override { return Tabs()->GetItemCount(); }
    QString ItemName(int i) const override { return Q(Tabs()->GetItemText(i)); }
    QRect ItemArea(int i) const override { return Tabs()->ItemArea(i).toRect(); }
    bool ItemSelected(int i) const override { return Tabs()->GetSelectItem() == i; }
    QAccessible::Role ItemRole() const override { return QAccessible::PageTab; }
    // Reports whether the tab control accepted the click.
    bool ActivateItem(int i) override { return Tabs()->ClickItem(i); }

private:
    MTabCtrl* Tabs() const { return static_cast<MTabCtrl*>(Control()); }
};

class RowsAccessible : public ControlAccessible {
public:
    explicit RowsAccessible(RowList* c) : ControlAccessible(c, QAccessible::List) {}
    int ItemCount() const override { return Rows()->GetCount(); }
    QString ItemName(int i) const override { return Q(Rows()->RowText(i)); }
    QRect ItemArea(int i) const override { return Rows()->RowArea(i).toRect(); }
    bool ItemSelected(int i) const override { return Rows()->GetCurSel() == i; }
    bool ActivateItem(int i) override { return Rows()->ClickItem(i); }

private:
    RowList* Rows() const { return static_cast<RowList*>(Control()); }
};

class CalloutsAccessible : public ControlAccessible {
public:
    explicit CalloutsAccessible(MouseCtrl* c) : ControlAccessible(c, QAccessible::Grouping) {}
    int ItemCount() const override { return Callouts()->GetItemCount(); }
    QString ItemName(int i) const override
    {
        // The name joins caption and text, for example "caption: text".
        return Q(Callouts()->GetItemCaption(i)) + QStringLiteral(": ") + Q(Callouts()->GetItemText(i));
    }
    QRect ItemArea(int i) const override
    {
        const MRect r = Callouts()->LabelRect(i);
        // LabelRect is multiplied by the dialog's scale, or by 1 without a dialog. A rect at 10,20
        // sized 30x10 with scale 1.5 becomes 15,30 sized 45x15.
        const qreal s = Callouts()->Dialog() ? Callouts()->Dialog()->Scale() : 1.0;
        return QRectF(r.left * s, r.top * s, r.Width() * s, r.Height() * s).toRect();
    }
    bool ItemSelected(int i) const override { return Callouts()->GetSelectItem() == i; }
    // Callouts only describe something, so they get no press action and ActivateItem stays false.
    QAccessible::Role ItemRole() const override { return QAccessible::StaticText; }

private:
    MouseCtrl* Callouts() const { return static_cast<MouseCtrl*>(Control()); }
};

// A top-level window of the layer: the main window or a dialog.
class WindowAccessible : public QAccessibleWidget {
public:
    // A dialog with a parent window is a Dialog; otherwise it is the main Window.
    explicit WindowAccessible(MDialog* dialog)
        : QAccessibleWidget(dialog, dialog->ParentWindow() ? QAccessible::Dialog : QAccessible::Window)
    {
    }
    // Uses the same flattened children as controls, but a window has no items.
    int childCount() const override { return int(ReaderChildren(*widget()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> widgets = ReaderChildren(*widget());
        return index >= 0 && index < widgets.size() ? QAccessible::queryAccessibleInterface(widgets.at(index))
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Gives -1 for a child without an object or one that is not among the flattened widgets.
        return child && child->object() ? int(ReaderChildren(*widget()).indexOf(qobject_cast<QWidget*>(child->object())))
                                        : -1;
    }
};

// The role of a control without values or items.
QAccessible::Role PlainRole(const MControl& c)
{
    // The first match wins, so the specific button kinds get their role before any remaining
    // ButtonBase becomes a push button.
    if (dynamic_cast<const CRadioButton*>(&c) || dynamic_cast<const ColorButtonEx*>(&c))
        return QAccessible::RadioButton;
    if (dynamic_cast<const CCheckButton*>(&c) || dynamic_cast<const CSwitchButton*>(&c))
        return QAccessible::CheckBox;
    if (dynamic_cast<const CTextButton*>(&c))
        return QAccessible::Link;
    if (dynamic_cast<const ButtonBase*>(&c))
        return QAccessible::PushButton;
    if (dynamic_cast<const MTabLayout*>(&c))
        return QAccessible::Pane;
    if (dynamic_cast<const MPicture*>(&c) || dynamic_cast<const CGifPicture*>(&c))
        return QAccessible::Graphic;
    // Everything unmatched is read as static text.
    return QAccessible::StaticText;
}

// The first match wins, so a control of two listed kinds gets the earlier interface.
QAccessibleInterface* MakeControlInterface(MControl* c)
{
    if (auto* combo = dynamic_cast<MComboBox*>(c))
        return new ComboAccessible(combo);
    if (auto* slider = dynamic_cast<MSlider*>(c))
        return new SliderAccessible(slider);
    if (auto* battery = dynamic_cast<BatteryCtrl*>(c))
        return new BatteryAccessible(battery);
    if (auto* dpi = dynamic_cast<DPIControl*>(c))
        return new DpiAccessible(dpi);
    if (auto* tabs = dynamic_cast<MTabCtrl*>(c))
        return new TabsAccessible(tabs);
    if (auto* rows = dynamic_cast<RowList*>(c))
        return new RowsAccessible(rows);
    if (auto* callouts = dynamic_cast<MouseCtrl*>(c))
        return new CalloutsAccessible(callouts);
    return new ControlAccessible(c, PlainRole(*c));
}

// The controls have no meta-object of their own, so Qt asks for them as
// "QWidget". A control's field keeps Qt's own interface for a line edit.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // Returning null for other class names leaves those objects to Qt's own interfaces.
    if (className != QLatin1String("QWidget"))
        return nullptr;
    // Dialogs are tested before controls.
    if (auto* dialog = dynamic_cast<MDialog*>(object))
        return new WindowAccessible(dialog);
    if (auto* control = dynamic_cast<MControl*>(object))
        return MakeControlInterface(control);
    // The window's message text.
    if (auto* widget = qobject_cast<QWidget*>(object); widget && !widget->accessibleName().isEmpty())
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    // Unnamed plain widgets get no interface from this factory.
    return nullptr;
}

bool Listening(const MControl& control)
{
    // Events are skipped unless an assistive client is active and the control belongs to a dialog.
    return QAccessible::isActive() && control.Dialog();
}

}  // namespace

void InstallAccessibility()
{
    // A function-local static runs its initializer once, so repeated calls install the factory
    // only once.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

// The name is taken from the first non-empty source: the accessible name, the caption (except for
// combo boxes), the tooltip, and finally a nearby label found by LabelOf.
QString AccessibleName(const MControl& control)
{
    if (!control.accessibleName().isEmpty())
        return control.accessibleName();
    // A drop-down's caption is its value, not its name.
    if (!dynamic_cast<const MComboBox*>(&control) && !control.GetTitle().empty())
        return Q(control.GetTitle());
    if (!control.toolTip().isEmpty())
        return control.toolTip();
    return LabelOf(control);
}

bool IsDecoration(const QWidget& widget)
{
    // Only MControl widgets can be decorations.
    const auto* control = dynamic_cast<const MControl*>(&widget);
    if (!control)
        return false;
    const bool named = !control->accessibleName().isEmpty() || !control->toolTip().isEmpty();
    // Areas and edit fields are always flattened, so the edit's inner Qt line edit appears in its
    // place.
    if (dynamic_cast<const CArea*>(control) || dynamic_cast<const MEdit*>(control))
        return true;
    // Pictures are decorations unless they have an accessible name or a tooltip.
    if (dynamic_cast<const MPicture*>(control) || dynamic_cast<const CGifPicture*>(control))
        return !named;
    // A text is a decoration only when it has no name, no tooltip and no caption.
    if (dynamic_cast<const MText*>(control))
        return !named && control->GetTitle().empty();
    return false;
}

void NotifyAccessible(MControl& control, QAccessible::Event event)
{
    if (!Listening(control))
        return;
    if (event == QAccessible::ValueChanged) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&control);
        // The event carries the current value text from the control's interface, or an empty text
        // when there is none.
        QAccessibleValueChangeEvent change(&control, iface ? iface->text(QAccessible::Value) : QString());
        QAccessible::updateAccessibility(&change);
        return;
    }
    QAccessibleEvent change(&control, event);
    QAccessible::updateAccessibility(&change);
}

void NotifyChecked(MControl& control)
{
    if (!Listening(control))
        return;
    QAccessible::State changed;
    // Marks only the checked field as changed; a reader then reads the new value from state().
    changed.checked = true;
    QAccessibleStateChangeEvent change(&control, changed);
    QAccessible::updateAccessibility(&change);
}

void NotifyItem(MControl& control, int item, QAccessible::Event event)
{
    // A negative item index is ignored.
    if (!Listening(control) || item < 0)
        return;
    auto* owner = dynamic_cast<ControlAccessible*>(QAccessible::queryAccessibleInterface(&control));
    // Calling Item creates the item's interface if needed, so the event's child can be resolved;
    // an index out of range sends nothing.
    if (!owner || !owner->Item(item))
        return;
    QAccessibleEvent change(&control, event);
    // Children after the flattened widgets are items, so the event names the item by
    // ItemChildIndex.
    change.setChild(owner->ItemChildIndex(item));
    QAccessible::updateAccessibility(&change);
}

}  // namespace ORMUI
