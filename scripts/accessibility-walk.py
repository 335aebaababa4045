#!/usr/bin/python3
"""Prints what a screen reader finds of the running qx-v9 window on the
accessibility bus: every object under the application, one per line, indented
by depth, with its role, name, value and the states that matter. Ends with a
count of the controls a user can act on that have no name (0 is the goal).

With --pages it picks every page tab in turn, through the tab's own action as
a screen reader would, and walks the window once per page.

Run inside the program's session bus, with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
given to the program (scripts/accessibility-check.sh does both).
"""

import sys
import time

import pyatspi

ACTING = {
    "push button", "check box", "radio button", "combo box", "slider", "page tab list",
    "page tab", "list", "list item", "text", "link", "toggle button", "spin button",
}
STATES = [("showing", pyatspi.STATE_SHOWING), ("focused", pyatspi.STATE_FOCUSED),
          ("checked", pyatspi.STATE_CHECKED), ("selected", pyatspi.STATE_SELECTED),
          ("disabled", None)]


def describe(node):
    states = node.getState()
    marks = [name for name, state in STATES if state is not None and states.contains(state)]
    if not states.contains(pyatspi.STATE_ENABLED):
        marks.append("disabled")
    value = ""
    try:
        value = node.queryValue().currentValue
        value = f" value={value:g}"
    except NotImplementedError:
        pass
    return f"{node.getRoleName()} \"{node.name}\"{value} [{' '.join(marks)}]"


def walk(node, depth, counts):
    role = node.getRoleName()
    showing = node.getState().contains(pyatspi.STATE_SHOWING)
    if showing:
        print("  " * depth + describe(node))
        if role in ACTING:
            counts["acting"] += 1
            if not node.name:
                counts["unnamed"] += 1
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, counts)


def find_all(node, role, found):
    if node.getRoleName() == role:
        found.append(node)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            find_all(child, role, found)
    return found


def pick(tab):
    action = tab.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "press" or action.getName(i) == "Press":
            action.doAction(i)
            return True
    return False


def walk_pages(app, counts):
    tabs = find_all(app, "page tab", [])
    if not tabs:
        print("no page tabs found", file=sys.stderr)
        return False
    for tab in tabs:
        name = tab.name
        if not pick(tab):
            print(f"page tab \"{name}\" has no press action", file=sys.stderr)
            return False
        time.sleep(1)
        print(f"=== page {name}")
        walk(app, 0, counts)
    return True


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    apps = [a for a in apps if a is not None and "qx-v9" in (a.name or "").lower()]
    if not apps:
        names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
        print(f"qx-v9 is not on the accessibility bus (there: {names})", file=sys.stderr)
        return 1
    counts = {"acting": 0, "unnamed": 0}
    if "--pages" in sys.argv[1:]:
        if not walk_pages(apps[0], counts):
            return 3
    else:
        walk(apps[0], 0, counts)
    print(f"controls a user can act on: {counts['acting']}, without a name: {counts['unnamed']}")
    return 0 if counts["acting"] and not counts["unnamed"] else 2


if __name__ == "__main__":
    sys.exit(main())
