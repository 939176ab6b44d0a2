/*
 * Exercises a one-line editor widget through real Qt events and checks the text, cursor, selection
 * and signals they leave, and compares its picture pixel by pixel with that of a QLineEdit.
 * EditorWindow gives each test an active window with one focused editor in it. textLine and
 * pointBefore work out from the style and the font where a character is drawn, so that mouse and
 * drop positions can be given as character indexes. Those indexes, like cursor positions, count
 * UTF-16 units. The clipboard is the application's own and is shared by the tests that use it.
 */
#include "LineEditor.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>

namespace {

// A window holding one editor, active, so that focus and the cursor show.
struct EditorWindow
{
    QWidget window;
    // Declared after window, so the parent exists when the editor is made. The window owns the
    // editor and deletes it.
    LineEditor *edit = new LineEditor(&window);

    explicit EditorWindow(const QString &text = {})
    {
        window.resize(300, 40);
        edit->setGeometry(10, 10, 200, 20);
        // Setting the text leaves the cursor at its end, and many tests type or count from there:
        // after "/digital/4/1" the position is 12.
        edit->setText(text);
        window.show();
        window.activateWindow();
        // Activation is up to the window system and comes later than the call, so the test waits
        // for it; without an active window setFocus would not bring real keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }
};

// The span the text runs in: the style's contents of a line edit, less the
// two pixels a line edit keeps clear on each side.
QRect textLine(const QWidget *box)
{
    // The style works out the contents of a line edit from such an option: sunken, with the
    // default frame width, over the widget's contents rectangle. It is built from a plain QWidget,
    // so the same sum serves any box.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    option.state |= QStyle::State_Sunken;
    return box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).adjusted(2, 0, -2, 0);
}

// Where the cursor would sit before character i of what the box shows.
QPoint pointBefore(const LineEditor *edit, const QString &shown, int i)
{
    // The x is the left edge of the text plus the width of the first i characters, the y half the
    // height of the box. `shown` has to begin with the first visible character: for a scrolled box
    // pass the visible rest, not the whole text.
    return {textLine(edit).x() + edit->fontMetrics().horizontalAdvance(shown.left(i)), edit->height() / 2};
}

} // namespace

class LineEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A steady cursor, so that two grabs of a focused box can be compared.
        QApplication::setCursorFlashTime(0);
    }

    void looksLikeALineEdit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectLength");
        QTest::newRow("empty") << QString() << false << 0 << 0;
        QTest::newRow("path") << "/digital/4/1" << false << 0 << 0;
        QTest::newRow("Cyrillic") << "Пульт ИК" << false << 0 << 0;
        // The box holds the break and the tab unchanged; only the drawing replaces them, and it
        // has to do so as QLineEdit does.
        QTest::newRow("a break shows as a space") << "line\nbreak\ttab" << false << 0 << 0;
        QTest::newRow("focused, cursor at the end") << "/mode/4/o" << true << 0 << 0;
        // Characters 2 to 5 are selected, that is `id":`, so the picture has plain text on both
        // sides of the selection.
        QTest::newRow("focused, a selection") << R"({"id": "1"})" << true << 2 << 4;
    }

    void looksLikeALineEdit()
    {
        QFETCH(QString, text);
        QFETCH(bool, focused);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        EditorWindow w(text);
        // The plain box gets the same parent, place and text, so palette, font and size agree. It
        // may lie over the editor, since grab() draws the one widget it is called on and not what
        // is on the screen.
        auto *plain = new QLineEdit(&w.window);
        plain->setGeometry(w.edit->geometry());
        plain->setText(text);
        plain->show();

        // Focus is moved first and the selection made last, so that a change of focus cannot alter
        // the selection before the picture is taken. In the unfocused rows the window takes the
        // focus, which leaves neither box with a cursor.
        auto grabOf = [&](QWidget *box, auto select) {
            if (focused)
                box->setFocus();
            else
                w.window.setFocus();
            select();
            return box->grab().toImage();
        };
        const QImage ours = grabOf(w.edit, [&] {
            if (selectLength)
                w.edit->setSelection(selectFrom, selectLength);
        });
        const QImage theirs = grabOf(plain, [&] {
            if (selectLength)
                plain->setSelection(selectFrom, selectLength);
        });
        // QImage compares size and pixels, so a text shifted by one pixel fails.
        QCOMPARE(ours, theirs);
    }

    void editsWithTheKeyboard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCursor");
        QTest::addColumn<QString>("selected");
        using K = QList<QKeyCombination>;
        const auto ctrl = Qt::ControlModifier;
        const auto shift = Qt::ShiftModifier;
        // The emoji takes two units, 1 and 2, so position 3 is between it and the b. Backspace
        // there has to remove both units and leave the cursor at 1; removing one would leave half
        // a character.
        const QString emoji = QStringLiteral("a\U0001F600b");
        // The e is unit 1 and its accent unit 2. From position 3 Backspace removes the accent
        // only, while Delete from position 1 removes both, and Right from 1 goes to 3, so a typed
        // x lands behind the accent.
        const QString accented = QStringLiteral("ae\u0301b"); // e and a combining acute
        QTest::newRow("typing goes in at the cursor") << "/mode//o" << 6 << K{Qt::Key_4} << "/mode/4/o" << 7 << "";
        QTest::newRow("Home and End") << "abc" << 1 << K{Qt::Key_Home, Qt::Key_X, Qt::Key_End, Qt::Key_Y} << "xabcy" << 5
                                      << "";
        QTest::newRow("Backspace takes a surrogate pair whole") << emoji << 3 << K{Qt::Key_Backspace} << "ab" << 1 << "";
        QTest::newRow("Backspace takes an accent alone") << accented << 3 << K{Qt::Key_Backspace} << "aeb" << 2 << "";
        QTest::newRow("Delete takes a cluster whole") << accented << 1 << K{Qt::Key_Delete} << "ab" << 1 << "";
        QTest::newRow("Right steps over a cluster") << accented << 1 << K{Qt::Key_Right, Qt::Key_X} << "ae\u0301xb" << 4
                                                    << "";
        // The cursor moves to 2 while the other end of the selection stays at 4.
        QTest::newRow("Shift+Left selects") << "abcd" << 4 << K{shift | Qt::Key_Left, shift | Qt::Key_Left} << "abcd" << 2
                                            << "cd";
        QTest::newRow("typing replaces the selection")
            << "/digital/4/1" << 12 << K{shift | Qt::Key_Left, Qt::Key_0} << "/digital/4/0" << 12 << "";
        // The two shifted steps select 1 to 3. A plain Right then only drops the selection and
        // stays at its end, 3, without going on to 4.
        QTest::newRow("Right collapses a selection to its end")
            << "abcd" << 1 << K{shift | Qt::Key_Right, shift | Qt::Key_Right, Qt::Key_Right} << "abcd" << 3 << "";
        // A slash is a stop of its own: the three presses go from 12 to 11, 10 and 9, so the
        // cursor ends before the 4.
        QTest::newRow("Ctrl+Left stops at each part of a path")
            << "/digital/4/1" << 12 << K{ctrl | Qt::Key_Left, ctrl | Qt::Key_Left, ctrl | Qt::Key_Left} << "/digital/4/1"
            << 9 << "";
        // The stop is at the start of the next word, 4, and not at the end of "one", 3. The row
        // with Ctrl+Shift+Right therefore selects the space too.
        QTest::newRow("Ctrl+Right skips a word and the spaces after it")
            << "one two three" << 0 << K{ctrl | Qt::Key_Right} << "one two three" << 4 << "";
        QTest::newRow("Ctrl+Backspace deletes the word before")
            << "one two" << 7 << K{ctrl | Qt::Key_Backspace} << "one " << 4 << "";
        QTest::newRow("Ctrl+Shift+Right selects a word")
            << "one two" << 0 << K{ctrl | shift | Qt::Key_Right} << "one two" << 4 << "one ";
        QTest::newRow("Ctrl+A selects everything") << "abc" << 1 << K{ctrl | Qt::Key_A} << "abc" << 3 << "abc";
        QTest::newRow("Shift+Home selects to the start") << "abc" << 2 << K{shift | Qt::Key_Home} << "abc" << 0 << "ab";
    }

    void editsWithTheKeyboard()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QList<QKeyCombination>, keys);
        EditorWindow w(text);
        w.edit->setCursorPosition(cursor);
        for (const QKeyCombination k : keys)
            QTest::keyClick(w.edit, k.key(), k.keyboardModifiers());
        // QTEST compares with the named column of the current row, which spares a QFETCH for each
        // expected value.
        QTEST(w.edit->text(), "expected");
        QTEST(w.edit->cursorPosition(), "expectedCursor");
        QTEST(w.edit->selectedText(), "selected");
    }

    void undoesAndRedoesWholeSteps()
    {
        EditorWindow w(QStringLiteral("/digital/4/"));
        QSignalSpy changes(w.edit, &LineEditor::textChanged);
        QTest::keyClicks(w.edit, "1");
        // Moving the cursor ends the typing step. What was typed before it, "1", and after it,
        // "23", are therefore two steps, and the first undo takes the 2 and the 3 away together.
        QTest::keyClick(w.edit, Qt::Key_Left);
        QTest::keyClicks(w.edit, "23");
        QCOMPARE(w.edit->text(), QStringLiteral("/digital/4/231"));

        QTest::keyClick(w.edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.edit->text(), QStringLiteral("/digital/4/1"));
        // The cursor returns to where the undone text was typed, position 11, before the remaining
        // 1.
        QCOMPARE(w.edit->cursorPosition(), 11);
        QTest::keyClick(w.edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.edit->text(), QStringLiteral("/digital/4/"));
        // Two undos bring back the text the window was set up with. That setText is no step
        // itself, so nothing is left to undo.
        QVERIFY(!w.edit->isUndoAvailable());
        QTest::keyClick(w.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(w.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.edit->text(), QStringLiteral("/digital/4/231"));
        QCOMPARE(changes.count(), 7); // three typed, two undone, two redone

        // A written text is a new start: nothing to undo into.
        w.edit->setText(QStringLiteral("reply"));
        QVERIFY(!w.edit->isUndoAvailable());
        QTest::keyClick(w.edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.edit->text(), QStringLiteral("reply"));
    }

    void usesTheClipboard()
    {
        EditorWindow w(QStringLiteral("/analog/4/100"));
        QClipboard *clipboard = QApplication::clipboard();
        // Position 10 is the first digit of "100". The copy leaves the selection standing, which
        // lets the cut that follows take the same three characters.
        w.edit->setSelection(10, 3);
        QTest::keyClick(w.edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("100"));
        QTest::keyClick(w.edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(w.edit->text(), QStringLiteral("/analog/4/"));
        clipboard->setText(QStringLiteral("255"));
        QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.edit->text(), QStringLiteral("/analog/4/255"));
        // Selects the 4 between the slashes. The clipboard still holds "255" from the paste
        // before, and Shift+Insert puts it in place of the selection.
        w.edit->setSelection(8, 1);
        QTest::keyClick(w.edit, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(w.edit->text(), QStringLiteral("/analog/255/255"));
    }

    void leavesUnusedKeysToTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Page Down") << int(Qt::Key_PageDown);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void leavesUnusedKeysToTheWindow()
    {
        QFETCH(int, key);
        EditorWindow w(QStringLiteral("abc"));
        // The event is made by hand and not with keyClick, so that its accepted flag can be read
        // afterwards. A key event starts out accepted; the editor has to ignore it for the key to
        // go on to its parent.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w.edit, &press);
        QVERIFY(!press.isAccepted());
        QCOMPARE(w.edit->text(), QStringLiteral("abc"));
    }

    void selectsWithTheMouse()
    {
        const QString text = QStringLiteral("/digital/13/1");
        EditorWindow w(text);
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, pointBefore(w.edit, text, 9));
        QCOMPARE(w.edit->cursorPosition(), 9);
        // Shift extends from the cursor the first click left at 9 up to 11, which covers the two
        // digits.
        QTest::mouseClick(w.edit, Qt::LeftButton, Qt::ShiftModifier, pointBefore(w.edit, text, 11));
        QCOMPARE(w.edit->selectedText(), QStringLiteral("13"));

        // A press, a move and a release select from the point pressed to the point reached: 1 to 8
        // is "digital" without its slashes.
        QTest::mousePress(w.edit, Qt::LeftButton, {}, pointBefore(w.edit, text, 1));
        QTest::mouseMove(w.edit, pointBefore(w.edit, text, 8));
        QTest::mouseRelease(w.edit, Qt::LeftButton, {}, pointBefore(w.edit, text, 8));
        QCOMPARE(w.edit->selectedText(), QStringLiteral("digital"));

        // The double click takes the word around the point, bounded by the slashes. It is followed
        // at once by a click at the same place, because a later or distant one would count as a
        // new single click.
        QTest::mouseDClick(w.edit, Qt::LeftButton, {}, pointBefore(w.edit, text, 10));
        QCOMPARE(w.edit->selectedText(), QStringLiteral("13"));
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, pointBefore(w.edit, text, 10));
        QCOMPARE(w.edit->selectedText(), text); // the third click of three
    }

    void longTextShowsAndEditsWhereTheCursorIs()
    {
        // A reply of 4 Mi characters ending in a marker: the box shows its
        // tail, as much of it as fits.
        const QString text = QString(4 * 1024 * 1024, u'7') + QStringLiteral("END");
        EditorWindow w;
        w.edit->setText(text);
        const QFontMetrics fm = w.edit->fontMetrics();
        const int room = textLine(w.edit).width() - 1; // the cursor's pixel stays inside
        // Checks both sides: the text from the first visible character fits, and with one more
        // character in front it would not. It reads the text anew at each call because the test
        // edits it in between, and it needs a text longer than the box, since it looks at first -
        // 1.
        auto showsAsMuchOfTheTailAsFits = [&] {
            const QString now = w.edit->text();
            const qsizetype first = w.edit->firstVisible();
            return fm.horizontalAdvance(now.mid(first)) <= room && fm.horizontalAdvance(now.mid(first - 1)) > room;
        };
        QVERIFY(showsAsMuchOfTheTailAsFits());

        // A click in the middle of what shows puts the cursor there.
        const int first = int(w.edit->firstVisible());
        // Halfway along the visible characters, counted from the first one shown. pointBefore gets
        // only the visible part for the same reason: its x counts from there, not from four
        // million characters earlier.
        const int middle = int(text.size() - first) / 2;
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, pointBefore(w.edit, text.mid(first), middle));
        QCOMPARE(w.edit->cursorPosition(), first + middle);
        QTest::keyClicks(w.edit, "x");
        QCOMPARE(w.edit->text().indexOf(u'x'), first + middle);
        // Typing in the middle of the view must not scroll it: the cursor is still in sight.
        QCOMPARE(w.edit->firstVisible(), first);

        QTest::keyClick(w.edit, Qt::Key_Home);
        QCOMPARE(w.edit->firstVisible(), 0);
        QTest::keyClick(w.edit, Qt::Key_End);
        QVERIFY(showsAsMuchOfTheTailAsFits());
        QTest::keyClick(w.edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.edit, Qt::Key_Delete);
        QCOMPARE(w.edit->text(), QString());
        // With the text gone the view has to start at 0 again; the old start would lie far beyond
        // the end.
        QCOMPARE(w.edit->firstVisible(), 0);
    }

    void contextMenuActsOnTheSelection()
    {
        EditorWindow w(QStringLiteral("/digital/4/1"));
        w.edit->setSelection(9, 1);
        QStringList captions;
        // Set before the menu opens. The menu runs an event loop of its own inside sendEvent, and
        // this call comes due in that loop, finds the popup and works it. It also has to close the
        // menu, as otherwise that loop would go on and sendEvent would not return.
        QTimer::singleShot(0, w.edit, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *a : menu->actions()) {
                // The part after the tab is the shortcut, which is left out of the comparison.
                // Disabled entries are marked, so the list checks both the order and what may be
                // chosen.
                if (!a->isSeparator())
                    captions << a->text().section(u'\t', 0, 0) + (a->isEnabled() ? "" : " (off)");
                if (a->text().startsWith(QStringLiteral("&Вырезать")))
                    a->trigger();
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), w.edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w.edit, &event);
        QCOMPARE(captions, (QStringList{"&Отменить (off)", "&Повторить (off)", "&Вырезать", "&Копировать",
                                        QApplication::clipboard()->text().isEmpty() ? "Вст&авить (off)" : "Вст&авить",
                                        "&Удалить", "Выделить &всё"}));
        QCOMPARE(w.edit->text(), QStringLiteral("/digital//1"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("4"));
    }

    void takesTextFromAnInputMethod()
    {
        EditorWindow w(QStringLiteral("/irc/"));
        QSignalSpy changes(w.edit, &LineEditor::textChanged);
        // Text still being composed is shown but is not yet part of text(), and it sends no
        // change. Only the commit string enters the text, with one signal for all four characters.
        QInputMethodEvent composing(QStringLiteral("20"), {});
        QApplication::sendEvent(w.edit, &composing);
        QCOMPARE(w.edit->text(), QStringLiteral("/irc/"));
        QInputMethodEvent done({}, {});
        done.setCommitString(QStringLiteral("20DF"));
        QApplication::sendEvent(w.edit, &done);
        QCOMPARE(w.edit->text(), QStringLiteral("/irc/20DF"));
        QCOMPARE(changes.count(), 1);
        // An input method asks for the text and the cursor in this way. The 5 characters of
        // "/irc/" and the 4 committed ones put the cursor at 9.
        QCOMPARE(w.edit->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("/irc/20DF"));
        QCOMPARE(w.edit->inputMethodQuery(Qt::ImCursorPosition).toInt(), 9);
    }

    void takesDroppedText()
    {
        const QString text = QStringLiteral("/digital//1");
        EditorWindow w(text);
        QSignalSpy changes(w.edit, &LineEditor::textChanged);
        // The point between the two slashes. The text goes in where it is dropped and not at the
        // old cursor, which stood at the end.
        const QPoint at = pointBefore(w.edit, text, 9);
        QMimeData picture;
        // A drag that carries no text is refused on entry.
        picture.setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
        QDragEnterEvent refused(at, Qt::CopyAction, &picture, Qt::LeftButton, {});
        QApplication::sendEvent(w.edit, &refused);
        QVERIFY(!refused.isAccepted());

        QMimeData pin;
        pin.setText(QStringLiteral("13"));
        QDragEnterEvent enter(at, Qt::CopyAction, &pin, Qt::LeftButton, {});
        QApplication::sendEvent(w.edit, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &pin, Qt::LeftButton, {});
        QApplication::sendEvent(w.edit, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(w.edit->text(), QStringLiteral("/digital/13/1"));
        // The cursor ends behind the two dropped characters, 9 + 2.
        QCOMPARE(w.edit->cursorPosition(), 11);
        QCOMPARE(changes.count(), 1);
    }

    void readsAndEditsThroughAccessibility()
    {
        EditorWindow w(QStringLiteral("/digital/4/1"));
        // Qt keeps this interface and deletes it with the widget, so the test must not delete it.
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(w.edit);
        QVERIFY(box);
        QCOMPARE(box->role(), QAccessible::EditableText);
        QCOMPARE(box->text(QAccessible::Value), QStringLiteral("/digital/4/1"));
        QAccessibleTextInterface *text = box->textInterface();
        QAccessibleEditableTextInterface *editable = box->editableTextInterface();
        QVERIFY(text && editable);
        QCOMPARE(text->characterCount(), 12);
        QCOMPARE(text->cursorPosition(), 12);
        QCOMPARE(text->text(1, 8), QStringLiteral("digital"));

        // The first argument is the number of the selection, of which a one-line box has one. The
        // end is exclusive, so 9 to 10 is the single character "4", and selection() reports it in
        // the same way.
        text->setSelection(0, 9, 10);
        QCOMPARE(w.edit->selectedText(), QStringLiteral("4"));
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE((QList<int>{start, end}), (QList<int>{9, 10}));
        editable->replaceText(9, 10, QStringLiteral("13"));
        QCOMPARE(w.edit->text(), QStringLiteral("/digital/13/1"));

        // A character's place on screen, and back.
        const QRect slash = text->characterRect(8);
        QVERIFY(w.edit->rect().contains(w.edit->mapFromGlobal(slash.center())));
        // Both calls work in screen coordinates. A point at the left edge of the slash must give
        // the slash, 8, and not the character before it; one pixel down keeps the point inside the
        // rectangle.
        QCOMPARE(text->offsetAtPoint(slash.topLeft() + QPoint(0, 1)), 8);
    }
};

QTEST_MAIN(LineEditorTest)
#include "tst_line_editor.moc"
