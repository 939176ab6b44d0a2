/*
 * Runs the program through runProgram and looks at it from inside. runProgram does not return
 * before its event loop ends, so a test first queues a probe with whenRunning; the probe runs in
 * that loop, inspects the window or box, and closes it so that runProgram can return. The
 * `checked` flags show that a probe ran to its end. The last test needs no running program and
 * tries loadQtTranslation and a bare edit box directly.
 */
#include "app/Entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

namespace {

// Runs `probe` once the event loop that runProgram enters has started.
void whenRunning(std::function<void()> probe)
{
    // A timer of zero fires on the first pass of the next event loop, so this must be called
    // before runProgram. Probes capture locals by reference, which works because the test function
    // is still inside runProgram when they run.
    QTimer::singleShot(0, qApp, std::move(probe));
}

// Null when there is no such window. The tests use that as well, to show that none was opened or
// that none is left after runProgram.
QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"mainWindow")
            return w;
    }
    return nullptr;
}

// The entries of the box's context menu, opened as a right click opens it.
QStringList menuEntries(QLineEdit *box)
{
    // sendEvent delivers at once, and the edit box pops its menu up without waiting for a choice,
    // so the open menu can be looked up on the next line.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // No menu gives an empty list, which then fails the caller's comparison.
    if (!menu)
        return {};
    QStringList entries;
    for (const QAction *a : menu->actions()) {
        // Qt appends the shortcut after a tab, so "&Undo" followed by a tab and "Ctrl+Z" is cut to
        // "&Undo". The shortcut depends on the platform and would spoil the comparison.
        if (!a->isSeparator())
            entries << a->text().section(u'\t', 0, 0);
    }
    menu->close();
    return entries;
}

const QString kQtTranslations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);

} // namespace

class EntryTest : public QObject
{
    Q_OBJECT

private slots:
    // The box is modal and the program ends with it: the probe finds no main window behind it, and
    // clicking its one button makes runProgram return 0.
    void infoSwitchShowsOnlyTheBox()
    {
        bool checked = false;
        whenRunning([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("HiAsm Info"));
            QCOMPARE(box->text(), QStringLiteral("Сделано в HiAsm."));
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
            QVERIFY(!mainWindow());
            // Set after the checks, because a failing QVERIFY inside a lambda leaves the lambda
            // only and not the test function.
            checked = true;
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        });
        QCOMPARE(runProgram({"korvane", "/ih"}), 0);
        QVERIFY(checked);
        QVERIFY(!mainWindow());
    }

    // Near misses of the switch: it counts only as the first argument and only when written
    // exactly "/ih", with case, slash and blanks all mattering.
    void anythingElseStartsTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no argument") << QStringList{"korvane"};
        QTest::newRow("upper case") << QStringList{"korvane", "/IH"};
        QTest::newRow("no slash") << QStringList{"korvane", "ih"};
        QTest::newRow("dash") << QStringList{"korvane", "-ih"};
        QTest::newRow("trailing blank") << QStringList{"korvane", "/ih "};
        QTest::newRow("second argument") << QStringList{"korvane", "x", "/ih"};
    }
    void anythingElseStartsTheWindow()
    {
        QFETCH(QStringList, arguments);
        bool checked = false;
        whenRunning([&] {
            QWidget *w = mainWindow();
            QVERIFY(w);
            QVERIFY(w->isVisible());
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(w->windowTitle(), QStringLiteral("Korvane"));
            // The frame is measured, title bar and borders included, and not the area inside it.
            QCOMPARE(w->frameGeometry().topLeft(), QPoint(0, 0));
            QCOMPARE(w->frameGeometry().size(), QSize(497, 616));
            QVERIFY(!w->windowIcon().isNull());
            // Drawn for every size a desktop asks for, none scaled from another.
            QCOMPARE(w->windowIcon().availableSizes(),
                     (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
            checked = true;
            // Closing the last window ends the event loop, and runProgram returns with 0.
            w->close();
        });
        QCOMPARE(runProgram(arguments), 0);
        QVERIFY(checked);
        QVERIFY(!mainWindow());
    }

    // The program speaks Qt's own texts in Russian too, where Qt's
    // translation is installed: the edit boxes' menu is the one that shows.
    void editBoxMenuIsRussian()
    {
        QTranslator russian;
        if (!russian.load(QStringLiteral("qtbase_ru"), kQtTranslations))
            QSKIP("Qt's Russian translation is not installed (qt6-translations-l10n)");
        // In the order of the menu, with its separators left out, as menuEntries returns it. The
        // texts come from a translator loaded here, apart from the one the program loads.
        const QStringList expected = {
            russian.translate("QLineEdit", "&Undo"), russian.translate("QLineEdit", "&Redo"),
            russian.translate("QLineEdit", "Cu&t"),  russian.translate("QLineEdit", "&Copy"),
            russian.translate("QLineEdit", "&Paste"), russian.translate("QLineEdit", "Delete"),
            russian.translate("QLineEdit", "Select All"),
        };
        // translate returns an empty string for a text it does not know. Without this check such a
        // gap would surface later as a puzzling mismatch of the menu.
        for (const QString &entry : expected)
            QVERIFY2(entry.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))), qPrintable(entry));
        QStringList entries;
        whenRunning([&] {
            QWidget *w = mainWindow();
            QVERIFY(w);
            entries = menuEntries(w->findChild<QLineEdit *>(QStringLiteral("urlBox")));
            w->close();
        });
        QCOMPARE(runProgram({"korvane"}), 0);
        QCOMPARE(entries, expected);
    }

    // Without it Qt stays English, as it comes.
    void editBoxMenuIsEnglishWithoutTheTranslation()
    {
        // An empty directory stands in for a system without the translation; loading from it must
        // report failure.
        QTemporaryDir empty;
        QTranslator translator;
        QVERIFY(!loadQtTranslation(translator, empty.path()));
        // Declared before the box, which is its child: the box is destroyed first and takes itself
        // out of the window, so it is not deleted twice.
        QWidget window;
        QLineEdit box(&window);
        window.show();
        QCOMPARE(menuEntries(&box),
                 (QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}));
    }
};

QTEST_MAIN(EntryTest)
#include "tst_entry.moc"
