"""Reads the running program's accessibility tree over AT-SPI, as a screen reader does, and
checks what a screen reader user relies on: the sections are page tabs, every control that
takes focus has a name, and pressing controls through AT-SPI does what clicking does."""

import re
import sys
import time

import pyatspi

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def wait_for(find, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    return None


def nodes(node):
    yield node
    for child in node:
        if child is not None:
            yield from nodes(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "orbitra":
            return app
    return None


def find(app, role, name, only_showing=True):
    for node in nodes(app):
        if node.getRoleName() == role and node.name == name and (not only_showing or showing(node)):
            return node
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail(f"{node.getRoleName()} {node.name!r} has no Press action (it has {names})")
        return
    action.doAction(names.index("Press"))


def check_controls_named(app, where):
    for node in nodes(app):
        state = node.getState()
        if not (state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_FOCUSABLE)):
            continue
        role = node.getRoleName()
        if role in ("scroll bar",):
            continue
        if not node.name.strip():
            fail(f"{where}: a focusable {role} has no name")


def check_modal(app, name, where):
    """While a dialog is open the tree holds it alone: one dialog node, named and modal,
    and nothing of the page behind."""
    dialogs = [n for n in nodes(app) if n.getRoleName() == "dialog" and showing(n)]
    if [d.name for d in dialogs] != [name]:
        fail(f"{where}: the dialog nodes are {[d.name for d in dialogs]}, not one named {name!r}")
    elif not dialogs[0].getState().contains(pyatspi.STATE_MODAL):
        fail(f"{where}: the dialog {name!r} is not marked modal")
    if find(app, "page tab list", "Sections", only_showing=False) is not None:
        fail(f"{where}: the page behind the dialog is still in the tree")


def chip_roles(app, names):
    """The roles of the nodes with these names, in order."""
    return [next((n.getRoleName() for n in nodes(app) if n.name == name), None) for name in names]


app = wait_for(find_app)
if app is None:
    print("FAIL: the program never appeared on the accessibility bus")
    sys.exit(1)

tabs = wait_for(lambda: find(app, "page tab list", "Sections"))
if tabs is None:
    fail("no page tab list named \"Sections\"")
    sys.exit(1)
tab_names = [child.name for child in tabs if child.getRoleName() == "page tab"]
if tab_names != ["Home", "Money", "Calendar", "Vehicles", "Documents", "Profile"]:
    fail(f"the sections are {[(c.getRoleName(), c.name) for c in tabs]}")
check_controls_named(app, "Home")

# Quick add: a dialog of named choices; a choice closes it and opens that kind's dialog.
press(find(app, "push button", "Quick add"))
if not wait_for(lambda: find(app, "dialog", "Quick add"), 10):
    fail("pressing \"Quick add\" did not open the quick add sheet as a dialog")
else:
    check_modal(app, "Quick add", "the quick add sheet")
    check_controls_named(app, "the quick add sheet")
    press(find(app, "push button", "Expense, Record everyday spending"))
    if not wait_for(lambda: find(app, "dialog", "Add expense"), 10):
        fail("choosing \"Expense\" in quick add did not open the expense dialog")
    else:
        check_modal(app, "Add expense", "the expense dialog")
        press(find(app, "push button", "Cancel"))
        if not wait_for(lambda: find(app, "dialog", "Add expense") is None, 10):
            fail("Cancel did not close the expense dialog")

# Money, pressed as a screen reader presses it.
press(find(app, "page tab", "Money"))
if not wait_for(lambda: find(app, "heading", "Money"), 10):
    fail("pressing the Money tab did not show the Money page")
money_tab = find(app, "page tab", "Money")
if money_tab is None or not money_tab.getState().contains(pyatspi.STATE_SELECTED):
    fail("the Money tab is not marked selected once shown")
check_controls_named(app, "Money")

# The category bars say what they measure: the category, its amount and its share, e.g.
# "Housing, £1,562.74, 53% of recurring costs".
category_bar = re.compile(r"^[^,]+, £[\d,]+\.\d\d, \d+% of (spending|recurring costs)$")
bars = [n.name for n in nodes(app) if n.getRoleName() == "progress bar"]
if not any(category_bar.match(name) for name in bars):
    fail(f"Money: no category bar is named with its category, amount and share; the bars: {bars}")
# Nor is any other bar a bare percentage: the budget's and each goal's say what they measure.
bare = [name for name in bars if re.fullmatch(r"\d+%", name or "")]
if bare:
    fail(f"Money: progress bars named only by a percentage: {bare}")

# A "Show all" button opens the whole list; Back closes it.
show_all = next((n for n in nodes(app) if n.getRoleName() == "push button" and n.name.startswith("Show all") and n.name.endswith(" daily expenses")), None)
if show_all is None:
    fail("no \"Show all\" button for the daily expenses on the Money page")
else:
    press(show_all)
    if not wait_for(lambda: find(app, "list", "Daily expenses"), 10):
        fail("pressing \"Show all\" did not open the list of daily expenses")
    else:
        check_controls_named(app, "the list of daily expenses")
        press(find(app, "push button", "Back"))
        if not wait_for(lambda: find(app, "heading", "Money"), 10):
            fail("pressing Back did not close the list")

# A change leaves a message that a screen reader finds: an alert with its text, and an
# "Undo" push button named by what it undoes, which Press undoes and the message goes.
pay = next((n for n in nodes(app) if n.getRoleName() == "push button"
            and (n.name.startswith("Paid & advance: ") or n.name.startswith("Mark paid: "))), None)
if pay is None:
    fail(f"Money: no bill's pay button to make a change with; the buttons: {[n.name for n in nodes(app) if n.getRoleName() == 'push button']}")
else:
    press(pay)
    alert = wait_for(lambda: next((n for n in nodes(app) if n.getRoleName() == "alert" and showing(n)
                                   and n.name.strip()), None), 5)
    if alert is None:
        fail(f"pressing {pay.name!r} left no message in the tree")
    else:
        text = alert.name
        undo = next((n for n in nodes(alert) if n.getRoleName() == "push button" and n.name.startswith("Undo")), None)
        if undo is None:
            fail(f"the message {text!r} has no \"Undo\" push button: {[(n.getRoleName(), n.name) for n in nodes(alert)]}")
        elif undo.name != f"Undo {text}":
            fail(f"the message's Undo button is named {undo.name!r}, not by what it undoes ({text!r})")
        else:
            press(undo)
            if not wait_for(lambda: find(app, "alert", text) is None or None, 5):
                fail(f"pressing {undo.name!r} did not take the message away")

# Reports, opened from Money: the period chips pick one period, each chart is named by what
# it shows and says its selected bar, and each chart's table, once shown, reads out its
# figures; its buttons say which chart they act on.
press(find(app, "push button", "Reports"))
if not wait_for(lambda: find(app, "heading", "Reports"), 10):
    fail("pressing \"Reports\" on the Money page did not show the Reports page")
else:
    check_controls_named(app, "Reports")
    period = find(app, "list", "Period")
    chips = [(c.getRoleName(), c.name) for c in period] if period is not None else []
    if not chips or any(role != "radio button" or not name.strip() for role, name in chips):
        fail(f"Reports: the period chips are {chips}, not named radio buttons")
    elif [c.getState().contains(pyatspi.STATE_CHECKED) for c in period].count(True) != 1:
        fail(f"Reports: not exactly one period chip is checked: {chips}")
    money = re.compile(r"-?£[\d,]+\.\d\d")
    for title in ("Spending by category", "Money in and out", "A category over time"):
        chart = next((n for n in nodes(app) if n.getRoleName() == "chart" and n.name.startswith(title + " chart")), None)
        if chart is None:
            fail(f"Reports: no chart named {title!r}; the charts: {[n.name for n in nodes(app) if n.getRoleName() == 'chart']}")
        elif not money.search(chart.name):
            fail(f"Reports: the chart {title!r} does not say its selected bar: {chart.name!r}")
        for label in ("Show as table", "Export as CSV"):
            if find(app, "push button", f"{label}: {title}", only_showing=False) is None:
                fail(f"Reports: no {label!r} button named for {title!r}")
        toggle = find(app, "push button", f"Show as table: {title}", only_showing=False)
        if toggle is None:
            continue
        press(toggle)
        table = wait_for(lambda: next((n for n in nodes(app) if n.getRoleName() == "table"
                                       and n.name.startswith(f"Table of {title}")), None), 10)
        if table is None:
            fail(f"Reports: pressing \"Show as table\" for {title!r} put no table in the tree")
            continue
        rows = [n for n in nodes(table) if n.getRoleName() == "table row"]
        cells = [n.name for n in nodes(table) if n.getRoleName() == "label"]
        if len(rows) < 2 or not all(money.search(r.name) for r in rows):
            fail(f"Reports: the {title!r} table's rows do not read out their figures: {[r.name for r in rows]}")
        if not any(money.fullmatch(c) for c in cells):
            fail(f"Reports: the {title!r} table's figures are not readable text: {cells}")
        if find(app, "push button", f"Hide table: {title}", only_showing=False) is None:
            fail(f"Reports: once shown, the {title!r} table's button is not named \"Hide table: {title}\"")
    press(find(app, "push button", "Back to Money"))
    if not wait_for(lambda: find(app, "heading", "Money"), 10):
        fail("pressing \"Back to Money\" did not close the Reports page")

# Vehicles: its add button opens the vehicle dialog, a dialog to a screen reader.
press(find(app, "page tab", "Vehicles"))
if not wait_for(lambda: find(app, "heading", "Vehicles"), 10):
    fail("pressing the Vehicles tab did not show the Vehicles page")
check_controls_named(app, "Vehicles")
add = find(app, "push button", "Add vehicle")
if add is None:
    fail("no \"Add vehicle\" button")
else:
    press(add)
    dialog = wait_for(lambda: next((n for n in nodes(app) if n.getRoleName() == "dialog" and showing(n)), None), 10)
    if dialog is None:
        fail("pressing \"Add vehicle\" opened no dialog")
    else:
        check_modal(app, "Add vehicle", "the vehicle dialog")
        check_controls_named(dialog, f"the dialog {dialog.name!r}")
        # Warning times: any number may be on, so each is a check box.
        roles = chip_roles(dialog, ["60 days", "30 days", "Due day"])
        if roles != ["check box"] * 3:
            fail(f"the vehicle dialog's warning chips are {roles}, not check boxes")
        press(find(dialog, "push button", "Cancel"))
        if not wait_for(lambda: find(app, "page tab list", "Sections"), 10):
            fail("the page did not come back to the tree once the vehicle dialog closed")

# Calendar, Documents and Profile: every control named.
for section in ("Calendar", "Documents", "Profile"):
    press(find(app, "page tab", section))
    if not wait_for(lambda: find(app, "heading", section), 10):
        fail(f"pressing the {section} tab did not show the {section} page")
    else:
        check_controls_named(app, section)
    if section == "Calendar":
        # The group chips pick one group: radio buttons.
        groups = find(app, "list", "Groups")
        roles = sorted({c.getRoleName() for c in groups}) if groups is not None else None
        if roles != ["radio button"]:
            fail(f"Calendar: the group chips are {roles}, not radio buttons")

# Profile: its switches are check boxes, and a reset asks in a dialog that Cancel closes.
if find(app, "check box", "Dark mode. Use Orbitra with a darker interface") is None:
    fail("Profile: the dark mode switch is not a check box named by its row")
reset = find(app, "push button", "Reset Orbitra records", only_showing=False)  # below the fold
if reset is None:
    fail("Profile: no \"Reset Orbitra records\" button")
else:
    press(reset)
    dialog = wait_for(lambda: find(app, "dialog", "Reset Orbitra?"), 10)
    if dialog is None:
        fail("Profile: pressing \"Reset Orbitra records\" opened no dialog named \"Reset Orbitra?\"")
    else:
        check_modal(app, "Reset Orbitra?", "the reset confirmation")
        check_controls_named(dialog, "the reset confirmation")
        cancel = find(dialog, "push button", "Cancel")
        if cancel is None:
            fail("the reset confirmation has no Cancel button")
        else:
            press(cancel)
            if wait_for(lambda: find(app, "dialog", "Reset Orbitra?") is None or None, 10) is None:
                fail("Cancel did not close the reset confirmation")

if failures:
    print(f"{len(failures)} accessibility faults")
    sys.exit(1)
print("accessibility tree: all checks passed")
