#!/usr/bin/python3
# Prints the program's focused accessible object as "role|name|text" (text for
# text boxes only), as assistive technology sees it. Exits 1 when nothing of
# the program has the focus, 2 when the program is not on the bus.
import sys

import pyatspi

APP = sys.argv[1] if len(sys.argv) > 1 else "korvane"


def focused(obj, found, depth=0):
    if obj is None or depth > 12:
        return
    state = obj.getState()
    if state.contains(pyatspi.STATE_FOCUSED):
        found.append(obj)
    if not state.contains(pyatspi.STATE_SHOWING) and obj.getRole() != pyatspi.ROLE_APPLICATION:
        return
    for i in range(obj.childCount):
        focused(obj.getChildAtIndex(i), found, depth + 1)


desktop = pyatspi.Registry.getDesktop(0)
apps = [a for a in desktop if a is not None and a.name == APP]
if not apps:
    sys.exit(2)
# Qt's tab bar says its current tab is focused whether or not the bar has
# the focus: a tab counts only when nothing else is focused.
found = []
focused(apps[0], found)
if not found:
    sys.exit(1)
others = [o for o in found if o.getRole() != pyatspi.ROLE_PAGE_TAB]
obj = (others or found)[-1]
text = ""
if obj.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT):
    t = obj.queryText()
    text = t.getText(0, t.characterCount)
print("%s|%s|%s" % (obj.getRoleName(), obj.name, text.replace("\n", " ")))
