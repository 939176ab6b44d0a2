/*
 * Pins down how PathTemplate::fill() puts values into a mask, by a table of masks with their
 * expected texts and by two tests with very long input. The rows show one pass per value, in the
 * order of the values: a later pass scans what an earlier one inserted, but no pass scans its own
 * insertions. None of this needs an application object, so the runner is built without one.
 */
#include "arest/PathTemplate.h"

#include <QTest>

// values[k-1] is the text for %k.
class PathTemplateTest : public QObject
{
    Q_OBJECT

private slots:
    void fills_data()
    {
        // The names and types have to match the QFETCH lines in fills(), which look the columns up
        // at run time.
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");

        QTest::newRow("double percent is one percent") << "100%% of %1" << QStringList {"x"} << "100% of x";
        // The first two characters become a literal percent sign, and the 1 after them is plain
        // text.
        QTest::newRow("double percent never starts a placeholder") << "%%1" << QStringList {"x"} << "%1";
        // %10 is not %1 followed by a 0. With one value given, it has nothing to take and stays.
        QTest::newRow("%1 next to %10 stays") << "%1-%10" << QStringList {"a"} << "a-%10";
        QTest::newRow("%10 is its own placeholder")
            << "%1|%10" << QStringList {"a", "", "", "", "", "", "", "", "", ""} << "a|";
        QTest::newRow("empty values insert nothing") << "/x/%1/%2" << QStringList {"v", ""} << "/x/v/";
        QTest::newRow("mode path") << "/mode/%1/%2" << QStringList {"13", "i"} << "/mode/13/i";
        QTest::newRow("values in their own order") << "%1:%2" << QStringList {"E", "L"} << "E:L";
        QTest::newRow("every occurrence replaced") << "%1%1-%1" << QStringList {"7"} << "77-7";
        QTest::newRow("a value is not rescanned in its own pass") << "%1" << QStringList {"%1"} << "%1";
        // The first pass gives "<%2>", and the second finds the %2 in it.
        QTest::newRow("a later pass scans an earlier value") << "%1" << QStringList {"<%2>", "X"} << "<X>";
        // After the first pass the text reads "%25", but the 5 is an inserted piece, so it does
        // not extend %2 to %25.
        QTest::newRow("placeholder before a value beginning with a digit") << "%2%1" << QStringList {"5", "x"} << "x5";
        QTest::newRow("each inserted value is a piece of its own") << "%1%1" << QStringList {"5%2", "X"} << "5X5X";
        // Here the 3 belongs to the same piece as the %2, so this is %23, which has no value.
        QTest::newRow("a digit inside the same value still blocks") << "%1" << QStringList {"%23", "X"} << "%23";
        QTest::newRow("value beginning with a digit after a fixed slash")
            << "/digital/%1/%2" << QStringList {"13", "1"} << "/digital/13/1";
        QTest::newRow("code in decimal") << "/irc?volume=%1" << QStringList {"551489775"} << "/irc?volume=551489775";
        QTest::newRow("empty texts insert nothing") << "http://%1:%2" << QStringList {"", ""} << "http://:";
        QTest::newRow("a host holding %2 takes the port")
            << "http://%1:%2" << QStringList {"h%2", "80"} << "http://h80:80";
        // U+0663 is a digit to QChar::isDigit(), which would read this as a two-digit placeholder.
        QTest::newRow("only ASCII digits extend a placeholder")
            << QStringLiteral("%1\u0663") << QStringList {"v"} << QStringLiteral("v\u0663");
        QTest::newRow("lone percent signs stay") << "50% %x %" << QStringList {"v"} << "50% %x %";
        // Only the mask's own double percent shrinks to one; a value's stays double.
        QTest::newRow("inserted text is literal")
            << "/analog/%1/%2" << QStringList {"4", " a&b=%%"} << "/analog/4/ a&b=%%";
        QTest::newRow("a placeholder with no value stays") << "/digital/%1/%2" << QStringList {"5"} << "/digital/5/%2";
    }

    void fills()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(PathTemplate::fill(mask, values), expected);
    }

    // A host box full of "%2" and a full port box: every "%2" becomes the
    // port, which would make half a billion characters.
    void aTextThatMultipliesStopsAtTheLimit()
    {
        const QString port(32767, u'9');
        // 16383 of these and the mask's own %2 make 16384 ports of 32767 characters, about 537
        // million.
        const QString host = QStringLiteral("%2").repeated(16383);
        const QString filled = PathTemplate::fill(QStringLiteral("http://%1:%2"), {host, port});

        QCOMPARE(filled.size(), PathTemplate::kMaxLength);
        QVERIFY(filled.startsWith(QStringLiteral("http://") + port + port));
        QCOMPARE(filled.count(u'9'), filled.size() - 7);
    }

    void everyPlaceholderOfALongMaskIsFilled()
    {
        // 100000 placeholders give a result of 300000 characters, so the length limit must be at
        // least that for this to pass.
        const QString mask = QStringLiteral("%1-").repeated(100000);
        const QString filled = PathTemplate::fill(mask, {QStringLiteral("ab")});
        QCOMPARE(filled, QStringLiteral("ab-").repeated(100000));
    }
};

QTEST_APPLESS_MAIN(PathTemplateTest)
#include "tst_pathtemplate.moc"
