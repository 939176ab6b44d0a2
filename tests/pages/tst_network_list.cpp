/*
 * Checks how the list of saved boards is read and written, and how text from a board is escaped
 * for display, by direct calls without a window. Tests of reading put chosen bytes into a
 * temporary folder and look at which entries load() returns; tests of saving also look at what is
 * left in the folder afterwards. The rule behind them is that a bad entry costs just itself, a bad
 * file gives an empty list, and a failed save leaves the earlier file as it was.
 */
#include "pages/network/SavedBoards.h"
#include "pages/network/ShownText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>

namespace {

QByteArray boardsFile(const QJsonArray &boards)
{
    return QJsonDocument(QJsonObject {{QStringLiteral("boards"), boards}}).toJson(QJsonDocument::Compact);
}

// The port is an int so that tests can write values no quint16 holds, such as 65536 or -1.
QJsonObject entry(const QString &host, int port, const QString &name)
{
    return {{QStringLiteral("host"), host},
            {QStringLiteral("port"), port},
            {QStringLiteral("id"), QStringLiteral("1")},
            {QStringLiteral("name"), name}};
}

// The file is closed, and so flushed, when this returns, so load() can read it straight away.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestNetworkList : public QObject
{
    Q_OBJECT

private slots:
    void keepsWhatWasSaved()
    {
        QTemporaryDir dir;
        // The korvane folder does not exist yet; save() has to create it.
        const QString path = dir.filePath(QStringLiteral("korvane/boards.json"));
        const QDateTime seen = QDateTime::currentDateTime();
        const QList<SavedBoards::Board> boards {
            {QStringLiteral("kitchen.local"), 80, QStringLiteral("7"), QStringLiteral("Кухня"), seen},
            {QStringLiteral("127.0.0.2"), 8080, {}, {}, {}},
        };
        QVERIFY(SavedBoards::save(path, boards));
        const QList<SavedBoards::Board> loaded = SavedBoards::load(path);
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded[0].host, QStringLiteral("kitchen.local"));
        QCOMPARE(loaded[0].port, quint16(80));
        QCOMPARE(loaded[0].name, QStringLiteral("Кухня"));
        // Compared as milliseconds since the epoch, so the time must survive to the millisecond
        // however the file spells it.
        QCOMPARE(loaded[0].seen.toMSecsSinceEpoch(), seen.toMSecsSinceEpoch());
        QCOMPARE(loaded[1].host, QStringLiteral("127.0.0.2"));
        // A board never seen comes back with an invalid time, not with the epoch or the time of
        // loading.
        QVERIFY(!loaded[1].seen.isValid());
        // Replaced whole; nothing of QSaveFile's left beside it.
        QVERIFY(SavedBoards::save(path, boards.mid(1)));
        QCOMPARE(SavedBoards::load(path).size(), 1);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("korvane"))).entryList(QDir::Files), QStringList {"boards.json"});
    }

    void readsWhatItCanOfABadFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("hosts");

        // Put after the bad entries, so that its host in the result shows they were skipped and
        // did not end the reading.
        const QJsonObject good = entry(QStringLiteral("127.0.0.2"), 8080, QStringLiteral("a"));
        QTest::newRow("no file's worth") << QByteArray() << QStringList {};
        // The length is given because the first byte is zero: taken as a C string this would be
        // empty.
        QTest::newRow("not JSON") << QByteArray("\x00\xff garbage {", 13) << QStringList {};
        QTest::newRow("an array at the top")
            << QByteArray("[{\"host\": \"127.0.0.2\", \"port\": 80}]") << QStringList {};
        QTest::newRow("boards not a list") << QByteArray(R"({"boards": {"host": "127.0.0.2"}})") << QStringList {};
        QTest::newRow("a missing key") << boardsFile({QJsonObject {{"host", "127.0.0.3"}}, good})
                                       << QStringList {"127.0.0.2"};
        QTest::newRow("wrong types") << boardsFile(
            {QJsonObject {{"host", 5}, {"port", 80}}, QJsonObject {{"host", "h"}, {"port", "80"}}, "text", 12, good})
                                     << QStringList {"127.0.0.2"};
        // Just outside 1 to 65535. The check has to come before narrowing to quint16, where 65536
        // would turn into 0 and -1 into 65535, a valid port.
        QTest::newRow("a port out of range")
            << boardsFile({entry("h1", 0, ""), entry("h2", 65536, ""), entry("h3", -1, ""), good})
            << QStringList {"127.0.0.2"};
        // Dropped, not rounded to 80.
        QTest::newRow("a fractional port")
            << boardsFile({QJsonObject {{"host", "h"}, {"port", 80.5}}, good}) << QStringList {"127.0.0.2"};
        // An overlong host loses its entry, since a shortened one would be another address; an
        // overlong name, in the next row, is merely cut.
        QTest::newRow("a 10 MB host") << boardsFile({entry(QString(10'000'000, u'x'), 80, ""), good})
                                      << QStringList {"127.0.0.2"};
        QTest::newRow("a 10 MB name, cut")
            << boardsFile({entry("127.0.0.9", 80, QString(10'000'000, u'n'))}) << QStringList {"127.0.0.9"};
        // Host and port decide whether an entry counts; a name or time of the wrong type does not
        // cost it its place.
        QTest::newRow("names of another type")
            << boardsFile({QJsonObject {{"host", "127.0.0.9"}, {"port", 80}, {"name", QJsonArray {1, 2}}, {"seen", 5}}})
            << QStringList {"127.0.0.9"};
    }
    void readsWhatItCanOfABadFile()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("boards.json"));
        write(path, bytes);
        QStringList hosts;
        for (const SavedBoards::Board &board : SavedBoards::load(path)) {
            hosts << board.host;
            QVERIFY(board.name.size() <= SavedBoards::kMaxText);
            QVERIFY(board.id.size() <= SavedBoards::kMaxText);
        }
        QTEST(hosts, "hosts");
    }

    void keepsTheFirstThousand()
    {
        QJsonArray many;
        for (int i = 0; i < 10'000; ++i)
            many.append(entry(QStringLiteral("host%1").arg(i), 80, QStringLiteral("n%1").arg(i)));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("boards.json"));
        write(path, boardsFile(many));
        const QList<SavedBoards::Board> loaded = SavedBoards::load(path);
        QCOMPARE(loaded.size(), SavedBoards::kMaxBoards);
        // Counting starts at host0, so the thousandth entry in file order is host999.
        QCOMPARE(loaded.last().host, QStringLiteral("host999"));
    }

    void missingOrUnreadableFileIsAnEmptyList()
    {
        QTemporaryDir dir;
        QVERIFY(SavedBoards::load(dir.filePath(QStringLiteral("none.json"))).isEmpty());
        // A folder where the file should be.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("boards.json")));
        QVERIFY(SavedBoards::load(dir.filePath(QStringLiteral("boards.json"))).isEmpty());
        QVERIFY(
            !SavedBoards::save(dir.filePath(QStringLiteral("boards.json")), {{QStringLiteral("h"), 80, {}, {}, {}}}));
    }

    // A disk that fills up halfway through a save leaves the list saved
    // before as it was: a file size limit stands in for it, for root too.
    void aFailedSaveKeepsTheOldFile()
    {
#ifdef _WIN32
        QSKIP("no file size limit to stand in for a full disk");
#else
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("boards.json"));
        QVERIFY(SavedBoards::save(path, {{QStringLiteral("127.0.0.2"), 80, {}, {}, {}}}));
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        // The names alone come to 1000 x 100 = 100,000 bytes, far above the limit of 4096 set
        // below, so the write must fail partway.
        QList<SavedBoards::Board> many;
        for (int i = 0; i < SavedBoards::kMaxBoards; ++i)
            many.append({QStringLiteral("host%1").arg(i), 80, QStringLiteral("id"), QString(100, u'n'), {}});
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that save() can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered: a process without privileges could not raise a hard
        // limit again.
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and the old limit restored before anything is checked, as a failing
        // QVERIFY returns at once and would leave the limit on for later tests.
        const bool saved = SavedBoards::save(path, many);
        ::setrlimit(RLIMIT_FSIZE, &old);

        QVERIFY(!saved);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // The half-written temporary file must be gone as well.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"boards.json"});
#endif
    }

    void showsHostileTextEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        QTest::newRow("plain") << QStringLiteral("Кухня 2") << QStringLiteral("Кухня 2");
        QTest::newRow("right-to-left override")
            << QStringLiteral("evil\u202Egnp.exe") << QStringLiteral("evil\\u202egnp.exe");
        QTest::newRow("line breaks and tabs")
            << QStringLiteral("a\nb\r\tc") << QStringLiteral("a\\u000ab\\u000d\\u0009c");
        // Four units: a, NUL, b and DEL. Without the length the text would end at the NUL.
        QTest::newRow("NUL and DEL") << QString::fromUtf16(u"a\u0000b\u007f", 4) << QStringLiteral("a\\u0000b\\u007f");
        QTest::newRow("isolates and marks")
            << QStringLiteral("\u2067x\u2069\u200f") << QStringLiteral("\\u2067x\\u2069\\u200f");
        // Half of a surrogate pair is no character, so its code is shown. The emoji in the next
        // row is a complete pair and must not be split into two codes.
        QTest::newRow("a lone surrogate") << QString(QChar(0xd800)) << QStringLiteral("\\ud800");
        QTest::newRow("emoji kept whole") << QStringLiteral("\U0001F525") << QStringLiteral("\U0001F525");
        // The ellipsis is added to the kMaxShown characters kept, not counted among them.
        QTest::newRow("long, cut") << QString(100, u'x') << QString(ShownText::kMaxShown, u'x') + u'…';
    }
    void showsHostileTextEscaped()
    {
        QFETCH(QString, text);
        QTEST(ShownText::escaped(text), "shown");
    }
};

// Nothing here needs a window, so a QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestNetworkList)
#include "tst_network_list.moc"
