/*
 * Runs the program's entry functions inside the test process and checks what each command line
 * leads to: the info box, the main window, or an answer printed without either. runProgram blocks
 * until its window or box is closed, so a test first posts a probe with whenRunning; the probe
 * looks at what is on screen, sets a flag or keeps a result, and closes it to let runProgram
 * return. answerCommandLine is tested apart, writing to a file in place of standard output.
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

#include <cstdio>
#include <functional>
#include <optional>

namespace {

// Runs `probe` once the event loop that runProgram enters has started.
void whenRunning(std::function<void()> probe)
{
    // Has to be called ahead of runProgram, which does not return until the probe closes what it
    // opened. Variables a probe captures by reference live in the test function, which is still
    // waiting in runProgram then.
    QTimer::singleShot(0, qApp, std::move(probe));
}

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
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &event);
    // QLineEdit opens its menu without waiting, so it is already the active popup when sendEvent()
    // returns.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    QStringList entries;
    // An entry's text may carry its shortcut after a tab: "&Undo\tCtrl+Z" is kept as "&Undo".
    for (const QAction *a : menu->actions()) {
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
    void infoSwitchShowsOnlyTheBox()
    {
        // Stays false if the probe never reaches its end, so a runProgram that returns early
        // cannot pass.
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
            checked = true;
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        });
        QCOMPARE(runProgram({"korvane", "/ih"}), 0);
        QVERIFY(checked);
        QVERIFY(!mainWindow());
    }

    void anythingElseStartsTheWindow_data()
    {
        // Just "/ih" right after the program name asks for the info box: case, slash, trailing
        // blank and position all count.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no argument") << QStringList {"korvane"};
        QTest::newRow("upper case") << QStringList {"korvane", "/IH"};
        QTest::newRow("no slash") << QStringList {"korvane", "ih"};
        QTest::newRow("dash") << QStringList {"korvane", "-ih"};
        QTest::newRow("trailing blank") << QStringList {"korvane", "/ih "};
        QTest::newRow("second argument") << QStringList {"korvane", "x", "/ih"};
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
            // The frame is measured, not the client area: 497 by 616 pixels include borders and
            // title bar.
            QCOMPARE(w->frameGeometry().topLeft(), QPoint(0, 0));
            QCOMPARE(w->frameGeometry().size(), QSize(497, 616));
            QVERIFY(!w->windowIcon().isNull());
            // Drawn for every size a desktop asks for, none scaled from another.
            QCOMPARE(w->windowIcon().availableSizes(),
                     (QList<QSize> {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
            checked = true;
            // Closing the last window ends the event loop; the null check after runProgram shows
            // that the window is gone with it.
            w->close();
        });
        QCOMPARE(runProgram(arguments), 0);
        QVERIFY(checked);
        QVERIFY(!mainWindow());
    }

    // "--help" and "--version" first are answered on standard output, in
    // UTF-8, before any application or window is made; the rest is the window's.
    void helpAndVersionAreAnsweredBeforeAnyWindow_data()
    {
        // An empty printed means the arguments are left to the window: nothing written and no
        // status. The expected texts come from helpText() and versionText() themselves, so their
        // wording is checked in the next test.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("printed");
        QTest::newRow("help") << QStringList {"korvane", "--help"} << helpText();
        QTest::newRow("version") << QStringList {"korvane", "--version"} << versionText();
        QTest::newRow("help, more after it") << QStringList {"korvane", "--help", "/ih"} << helpText();
        QTest::newRow("no argument") << QStringList {"korvane"} << QString();
        QTest::newRow("info box") << QStringList {"korvane", "/ih"} << QString();
        QTest::newRow("second argument") << QStringList {"korvane", "/ih", "--help"} << QString();
        QTest::newRow("upper case") << QStringList {"korvane", "--HELP"} << QString();
        QTest::newRow("trailing blank") << QStringList {"korvane", "--version "} << QString();
        QTest::newRow("one dash") << QStringList {"korvane", "-help"} << QString();
    }
    void helpAndVersionAreAnsweredBeforeAnyWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, printed);
        std::FILE *out = std::tmpfile();
        QVERIFY(out);
        const std::optional<int> status = answerCommandLine(arguments, out);
        // Room for 65536 bytes, cut to the count that fread returns. The rewind is needed to
        // switch the stream from writing to reading.
        QByteArray written(1 << 16, '\0');
        std::rewind(out);
        written.resize(qsizetype(std::fread(written.data(), 1, size_t(written.size()), out)));
        std::fclose(out);
        QCOMPARE(status, printed.isEmpty() ? std::nullopt : std::optional<int>(0));
        QCOMPARE(QString::fromUtf8(written), printed);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // What they say: every switch, and the version as x.y.z.
    void helpNamesEverySwitchAndVersionItsNumber()
    {
        // Each switch has to begin a line, indented by two spaces and followed by two, so a
        // mention inside a sentence does not count.
        for (const char *option : {"/ih", "--help", "--version"})
            QVERIFY2(helpText().contains(QStringLiteral("\n  %1  ").arg(QLatin1String(option))), option);
        QVERIFY(helpText().contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))));
        QVERIFY(helpText().endsWith(u'\n'));
        QVERIFY2(QRegularExpression(QStringLiteral("^korvane \\d+\\.\\d+\\.\\d+\n$")).match(versionText()).hasMatch(),
                 qPrintable(versionText()));
    }

    // An answer that cannot be written is a failure, as for any tool.
    void anAnswerThatCannotBeWrittenFails()
    {
        // /dev/full opens like a file but refuses the data. Short text can wait in the stdio
        // buffer, so the failure shows up only if the answer is flushed before the status is
        // returned.
        std::FILE *full = std::fopen("/dev/full", "w");
        if (!full)
            QSKIP("no /dev/full here");
        const std::optional<int> status = answerCommandLine({"korvane", "--help"}, full);
        std::fclose(full);
        QCOMPARE(status, std::optional<int>(1));
    }

    // The program speaks Qt's own texts in Russian too, where Qt's
    // translation is installed: the edit boxes' menu is the one that shows.
    void editBoxMenuIsRussian()
    {
        // Used as a dictionary and not installed: the Russian menu has to come from the translator
        // that the program itself puts in place.
        QTranslator russian;
        if (!russian.load(QStringLiteral("qtbase_ru"), kQtTranslations))
            QSKIP("Qt's Russian translation is not installed (qt6-translations-l10n)");
        const QStringList expected = {
            russian.translate("QLineEdit", "&Undo"),      russian.translate("QLineEdit", "&Redo"),
            russian.translate("QLineEdit", "Cu&t"),       russian.translate("QLineEdit", "&Copy"),
            russian.translate("QLineEdit", "&Paste"),     russian.translate("QLineEdit", "Delete"),
            russian.translate("QLineEdit", "Select All"),
        };
        // translate() gives an empty string for a text it lacks; this stops such a gap from
        // becoming the expected value.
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
        QTemporaryDir empty;
        QTranslator translator;
        QVERIFY(!loadQtTranslation(translator, empty.path()));
        QWidget window;
        QLineEdit box(&window);
        window.show();
        // Also relies on no Russian translator being left installed by an earlier runProgram.
        QCOMPARE(menuEntries(&box),
                 (QStringList {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}));
    }
};

QTEST_MAIN(EntryTest)
#include "tst_entry.moc"
