import QtQuick
import QtQuick.Layouts
import QtTest
import Orbitra

// The shared cards, fields and dialogs, driven as a user would: mouse and keyboard.
// testStore's clock reads 2025-03-05 12:00.
Item {
    id: root
    width: 900
    height: 700

    Component { id: dateFieldComponent; DateField { width: 320 } }
    Component { id: multiSelectComponent; WarningMultiSelect { width: 520 } }
    Component { id: listCardComponent; ListCard { width: 320; icon: "receipt_long"; title: "Rent"; trailing: "£900.00" } }
    Component { id: confirmComponent; ConfirmDialog { title: "Delete bill?"; actionText: "Delete" } }
    Component { id: pickerComponent; DatePickerDialog {} }
    Component { id: messageBarComponent; MessageBar { anchors.fill: parent } }
    Component { id: timePickerComponent; TimePickerDialog {} }
    Component { id: spyComponent; SignalSpy {} }

    Component {
        id: sheetComponent
        BottomSheet {
            id: sheet
            DialogButton { objectName: "billTile"; text: "Bill"; onClicked: sheet.close("bill") }
        }
    }

    Component {
        id: pagesComponent
        StackLayout {
            anchors.fill: parent
            property alias first: first
            Item { id: first }
            Item {}
        }
    }

    function day(y, m, d) { return new Date(y, m - 1, d) }

    function spyOn(test, target, signalName) {
        return test.createTemporaryObject(spyComponent, root, { target: target, signalName: signalName })
    }

    TestCase {
        id: dateFieldTest
        name: "DateField"
        when: windowShown

        function makeField(value) {
            return createTemporaryObject(dateFieldComponent, root,
                                         { store: testStore, label: "Due date", value: value })
        }

        function test_emptyFieldOpensAMonthAhead() {
            const field = makeField(null)
            const spy = spyOn(dateFieldTest, field, "changed")
            compare(findChild(field, "dateText").text, "Not set")
            verify(!findChild(field, "clearButton").visible)

            mouseClick(field)
            const picker = field.picker
            tryCompare(picker, "opened", true)
            compare(picker.selectedDate.getTime(), day(2025, 4, 4).getTime())
            compare(picker.firstDay.getTime(), day(2015, 3, 8).getTime())
            compare(picker.lastDay.getTime(), day(2035, 3, 3).getTime())
            compare(picker.todayKey, 20250305)

            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
            const picked = spy.signalArguments[0][0]
            compare(picked.getTime(), day(2025, 4, 5).getTime())
            compare(picked.getHours(), 0)
        }

        function test_setFieldOpensOnItsDayAndKeepsItOnEscape() {
            const field = makeField(new Date(2025, 9, 17, 15, 45))
            const spy = spyOn(dateFieldTest, field, "changed")
            compare(findChild(field, "dateText").text, "17 October 2025")

            field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(field.picker, "opened", true)
            compare(field.picker.selectedDate.getTime(), day(2025, 10, 17).getTime())
            keyClick(Qt.Key_Escape)
            tryCompare(field.picker, "visible", false)
            compare(spy.count, 0)
        }

        function test_clearEmitsNullWithoutOpeningThePicker() {
            const field = makeField(day(2025, 6, 1))
            const spy = spyOn(dateFieldTest, field, "changed")
            const clear = findChild(field, "clearButton")
            verify(clear.visible)
            compare(clear.Accessible.name, "Clear Due date")

            mouseClick(clear)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], null)
            wait(50)
            verify(!field.picker.visible)
            // The caller owns the value; the field does not clear itself.
            compare(findChild(field, "dateText").text, "1 June 2025")
        }
    }

    TestCase {
        id: warningMultiSelectTest
        name: "WarningMultiSelect"
        when: windowShown

        function test_toggle_data() {
            return [
                { tag: "first choice", selected: [], chip: 14, reported: [14] },
                { tag: "add keeps unoffered values", selected: [45, 7], chip: 0, reported: [45, 7, 0] },
                { tag: "remove keeps unoffered values", selected: [45, 7], chip: 7, reported: [45] },
                { tag: "last one off leaves none", selected: [30], chip: 30, reported: [] },
            ]
        }

        function test_toggle(data) {
            const table = FieldLogic.warningOptions("bill")
            const selected = data.selected.slice()
            const select = createTemporaryObject(multiSelectComponent, root, {
                title: table.title, subtitle: table.subtitle, options: table.options, selected: selected })
            const spy = spyOn(warningMultiSelectTest, select, "changed")

            for (const option of table.options)
                compare(findChild(select, "chip_" + option.value).checked, data.selected.indexOf(option.value) >= 0,
                        option.label)

            mouseClick(findChild(select, "chip_" + data.chip))
            compare(spy.count, 1)
            compare(Array.from(spy.signalArguments[0][0]), data.reported)
            // Neither the caller's array nor the chips move until the caller answers.
            compare(selected, data.selected)
            compare(findChild(select, "chip_" + data.chip).checked, data.selected.indexOf(data.chip) >= 0)
        }
    }

    TestCase {
        id: listCardTest
        name: "ListCard"
        when: windowShown

        function test_tap_data() {
            return [
                { tag: "plain", tappable: false, taps: 0 },
                { tag: "tappable", tappable: true, taps: 1 },
            ]
        }

        function test_tap(data) {
            const card = createTemporaryObject(listCardComponent, root, { tappable: data.tappable })
            const spy = spyOn(listCardTest, card, "tapped")
            const overlay = findChild(card, "pressOverlay")

            mousePress(card)
            tryVerify(() => (overlay.opacity > 0) === data.tappable, 500, "press highlight")
            mouseRelease(card)
            compare(spy.count, data.taps)

            card.forceActiveFocus()
            compare(card.activeFocusOnTab, data.tappable)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(spy.count, data.taps * 3)
        }
    }

    TestCase {
        id: confirmDialogTest
        name: "ConfirmDialog"
        when: windowShown

        function test_answer_data() {
            return [
                { tag: "escape", act: dialog => keyClick(Qt.Key_Escape), accepted: 0, rejected: 1 },
                { tag: "cancel", act: dialog => mouseClick(findChild(dialog.contentItem, "cancelButton")),
                  accepted: 0, rejected: 1 },
                { tag: "click outside", act: dialog => mouseClick(root, 5, 5), accepted: 0, rejected: 1 },
                { tag: "action", act: dialog => mouseClick(findChild(dialog.contentItem, "actionButton")),
                  accepted: 1, rejected: 0 },
                { tag: "enter on the focused action", act: dialog => keyClick(Qt.Key_Return), accepted: 1, rejected: 0 },
                { tag: "enter on cancel", act: dialog => { keyClick(Qt.Key_Backtab); keyClick(Qt.Key_Enter) },
                  accepted: 0, rejected: 1 },
            ]
        }

        function test_answer(data) {
            const dialog = createTemporaryObject(confirmComponent, root)
            const accepted = spyOn(confirmDialogTest, dialog, "accepted")
            const rejected = spyOn(confirmDialogTest, dialog, "rejected")
            dialog.open()
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog.contentItem, "actionButton").text, "Delete")

            data.act(dialog)
            tryCompare(dialog, "visible", false)
            compare(accepted.count, data.accepted)
            compare(rejected.count, data.rejected)

            // A second round answers afresh.
            dialog.open()
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(accepted.count, data.accepted)
            compare(rejected.count, data.rejected + 1)
        }
    }

    TestCase {
        id: messagesTest
        name: "Messages"
        when: windowShown

        function test_hidesWith_data() {
            return [
                { tag: "source hidden", hide: pages => { pages.first.visible = false } },
                { tag: "tab switched", hide: pages => { pages.currentIndex = 1 } },
                { tag: "source destroyed", hide: pages => { pages.first.destroy() } },
            ]
        }

        function test_hidesWith(data) {
            const pages = createTemporaryObject(pagesComponent, root)
            const bar = createTemporaryObject(messageBarComponent, root)
            const snack = findChild(bar, "messageSnack")

            Messages.show("Bill saved", pages.first)
            verify(snack.visible)
            compare(findChild(bar, "messageText").text, "Bill saved")
            Messages.show("Bill deleted", pages.first)
            compare(findChild(bar, "messageText").text, "Bill deleted")

            data.hide(pages)
            tryCompare(snack, "visible", false, 100)
            // Back on its screen, the old message stays gone.
            pages.currentIndex = 0
            if (pages.first)
                pages.first.visible = true
            wait(20)
            verify(!snack.visible)
        }

        function test_neverShowsForAHiddenSource() {
            const pages = createTemporaryObject(pagesComponent, root, { currentIndex: 1 })
            const bar = createTemporaryObject(messageBarComponent, root)
            Messages.show("Saved elsewhere", pages.first)
            wait(20)
            verify(!findChild(bar, "messageSnack").visible)
        }

        function test_goesAfterFourSeconds() {
            const pages = createTemporaryObject(pagesComponent, root)
            const bar = createTemporaryObject(messageBarComponent, root)
            const snack = findChild(bar, "messageSnack")
            Messages.show("Expense added", pages.first)
            wait(3500)
            verify(snack.visible)
            tryCompare(snack, "visible", false, 1500)
        }
    }

    TestCase {
        id: datePickerDialogTest
        name: "DatePickerDialog"
        when: windowShown

        function openPicker(preset, first, last) {
            const picker = createTemporaryObject(pickerComponent, root)
            picker.show(preset, first, last)
            tryCompare(picker, "opened", true)
            return picker
        }

        function test_keys_data() {
            return [
                { tag: "enter picks the preset", keys: [Qt.Key_Enter], picked: day(2025, 3, 15) },
                { tag: "arrows move", keys: [Qt.Key_Left, Qt.Key_Up, Qt.Key_Return], picked: day(2025, 3, 7) },
                { tag: "across the month end", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Return],
                  picked: day(2025, 4, 5) },
                { tag: "page down keeps the day", keys: [Qt.Key_PageDown, Qt.Key_Return], picked: day(2025, 4, 15) },
                { tag: "page up into a shorter month", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_PageUp, Qt.Key_Return],
                  picked: day(2025, 2, 28) },
                { tag: "escape picks nothing", keys: [Qt.Key_Right, Qt.Key_Escape], picked: null },
            ]
        }

        function test_keys(data) {
            const picker = openPicker(day(2025, 3, 15), day(2015, 1, 1), day(2035, 1, 1))
            const spy = spyOn(datePickerDialogTest, picker, "picked")
            for (const key of data.keys)
                keyClick(key)
            tryCompare(picker, "visible", false)
            if (data.picked === null) {
                compare(spy.count, 0)
            } else {
                compare(spy.count, 1)
                compare(spy.signalArguments[0][0].getTime(), data.picked.getTime())
            }
        }

        function test_outsideTheRange() {
            const picker = openPicker(day(2025, 3, 15), day(2025, 3, 10), day(2025, 3, 20))
            const spy = spyOn(datePickerDialogTest, picker, "picked")
            const grid = findChild(picker.contentItem, "dayGrid")

            verify(!findChild(grid, "day_9").enabled)
            verify(findChild(grid, "day_10").enabled)
            verify(findChild(grid, "day_20").enabled)
            verify(!findChild(grid, "day_21").enabled)
            verify(!findChild(picker.contentItem, "nextMonth").enabled)

            mouseClick(findChild(grid, "day_25"))
            compare(picker.selectedKey, 20250315)
            mouseClick(findChild(grid, "day_12"))
            compare(picker.selectedKey, 20250312)

            // The keys stop at the ends of the range.
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_PageDown)
            compare(picker.selectedKey, 20250320)
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0].getTime(), day(2025, 3, 20).getTime())
        }

        // One height whatever the month, and leafing through months never moves the pick.
        function test_monthsKeepHeightAndPick_data() {
            return [
                { tag: "January 2025 (five rows)", preset: day(2025, 1, 15), steps: 0 },
                { tag: "February 2026 (four rows)", preset: day(2026, 2, 10), steps: 0 },
                { tag: "March 2025 (six rows)", preset: day(2025, 3, 31), steps: 0 },
                { tag: "leafed forward", preset: day(2025, 1, 15), steps: 13 },
                { tag: "leafed back", preset: day(2026, 2, 10), steps: -11 },
            ]
        }

        function test_monthsKeepHeightAndPick(data) {
            const reference = openPicker(day(2025, 3, 31), day(2015, 1, 1), day(2035, 1, 1))
            const height = reference.height
            const nextTop = findChild(reference.contentItem, "nextMonth").mapToItem(null, 0, 0).y
            reference.close()
            tryCompare(reference, "visible", false)

            const picker = openPicker(data.preset, day(2015, 1, 1), day(2035, 1, 1))
            const spy = spyOn(datePickerDialogTest, picker, "picked")
            const arrow = findChild(picker.contentItem, data.steps < 0 ? "previousMonth" : "nextMonth")
            for (let i = 0; i < Math.abs(data.steps); ++i) {
                mouseClick(arrow)
                compare(picker.height, height)
                compare(findChild(picker.contentItem, "nextMonth").mapToItem(null, 0, 0).y, nextTop)
            }
            compare(picker.height, height)
            compare(picker.selectedKey, picker.dateKey(data.preset))
            mouseClick(findChild(picker.contentItem, "okButton"))
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0].getTime(), data.preset.getTime())
        }

        function test_presetOutsideTheRangeIsClamped_data() {
            return [
                { tag: "before", preset: day(2024, 12, 25), key: 20250310 },
                { tag: "after", preset: day(2026, 1, 1), key: 20250320 },
            ]
        }

        function test_presetOutsideTheRangeIsClamped(data) {
            const picker = openPicker(data.preset, day(2025, 3, 10), day(2025, 3, 20))
            compare(picker.selectedKey, data.key)
            compare(findChild(picker.contentItem, "monthTitle").text, "March 2025")
        }
    }

    TestCase {
        id: timePickerDialogTest
        name: "TimePickerDialog"
        when: windowShown

        function test_keys_data() {
            return [
                { tag: "enter keeps the preset", keys: [Qt.Key_Return], picked: [9, 30] },
                { tag: "wheels turn", keys: [Qt.Key_Down, Qt.Key_Tab, Qt.Key_Up, Qt.Key_Enter], picked: [10, 29] },
                { tag: "midnight wraps", keys: [Qt.Key_Up, Qt.Key_Up, Qt.Key_Up, Qt.Key_Up, Qt.Key_Up, Qt.Key_Up,
                                                Qt.Key_Up, Qt.Key_Up, Qt.Key_Up, Qt.Key_Up, Qt.Key_Return],
                  picked: [23, 30] },
                { tag: "escape picks nothing", keys: [Qt.Key_Down, Qt.Key_Escape], picked: null },
            ]
        }

        function test_keys(data) {
            const picker = createTemporaryObject(timePickerComponent, root)
            const spy = spyOn(timePickerDialogTest, picker, "picked")
            picker.show(9, 30)
            tryCompare(picker, "opened", true)
            for (const key of data.keys)
                keyClick(key)
            tryCompare(picker, "visible", false)
            if (data.picked === null) {
                compare(spy.count, 0)
            } else {
                compare(spy.count, 1)
                compare(spy.signalArguments[0][0], data.picked[0])
                compare(spy.signalArguments[0][1], data.picked[1])
            }
        }
    }

    TestCase {
        id: bottomSheetTest
        name: "BottomSheet"
        when: windowShown

        function test_close_data() {
            return [
                { tag: "tile", act: sheet => mouseClick(findChild(sheet.contentItem, "billTile")), choice: "bill" },
                { tag: "escape", act: sheet => keyClick(Qt.Key_Escape), choice: null },
                { tag: "click outside", act: sheet => mouseClick(root, 5, 5), choice: null },
            ]
        }

        function test_close(data) {
            const sheet = createTemporaryObject(sheetComponent, root)
            const spy = spyOn(bottomSheetTest, sheet, "closedWith")
            sheet.open()
            tryCompare(sheet, "opened", true)
            compare(sheet.y + sheet.height, root.Window.height)
            verify(sheet.width <= 640)

            data.act(sheet)
            tryCompare(spy, "count", 1)
            compare(spy.signalArguments[0][0], data.choice)

            // A dismissal after a choice does not repeat the old choice.
            sheet.open()
            tryCompare(sheet, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(spy, "count", 2)
            compare(spy.signalArguments[1][0], null)
        }
    }
}
