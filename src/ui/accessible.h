// What assistive technology (a screen reader on the accessibility bus) learns
// of the controls: one factory gives Qt's accessibility an interface for every
// control class, with its role, name, value, state and actions; decorations
// are left out of the tree. The controls report their changes through the
// Notify helpers, which cost nothing while no reader listens.
#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace ORMUI {

class MControl;

// Installs the factory; once per process, later calls do nothing.
void InstallAccessibility();

// The name a reader says for `control`: its accessible name when the program
// set one, otherwise its caption, its tooltip, or the text that labels it
// (the nearest text to its left on its row, or just above it).
QString AccessibleName(const MControl& control);

// True for a widget that only decorates (a panel, a picture without a
// name): it is not in the tree, its children stand in its place.
bool IsDecoration(const QWidget& widget);

// A change of the control itself (name, value, selection).
void NotifyAccessible(MControl& control, QAccessible::Event event);
// A change of its checked state.
void NotifyChecked(MControl& control);
// A change of item `item` of a control with items (tabs, rows, callouts):
// Selection or Focus.
void NotifyItem(MControl& control, int item, QAccessible::Event event);

}  // namespace ORMUI
