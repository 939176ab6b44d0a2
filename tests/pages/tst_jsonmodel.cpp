/*
 * Feeds JSON replies to the tree view that JsonTree builds and checks what its model then holds
 * and shows. Each test calls JsonTree::show() first and reads afterwards: display and accessible
 * text through the model interface, kept bytes and dropped values through a cast to JsonModel.
 * Large replies come from repeated() and check that rows arrive in batches, on demand. QtTest
 * calls init() and cleanup() around each test and each of its data rows, so a view does not carry
 * over from one to the next.
 */
#include "pages/log/JsonModel.h"
#include "pages/log/JsonTree.h"

#include <QAccessible>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>
#include <QtTest>

namespace {

// key=value of the rows under `parent`, as the tree shows them.
QStringList rowsOf(const QAbstractItemModel *model, const QModelIndex &parent = {}, int role = Qt::DisplayRole)
{
    // Lists just the rows the model has handed out so far: rowCount() grows with fetchMore(), so a
    // reply of more than kBatch rows would come out short here.
    QStringList rows;
    for (int r = 0; r < model->rowCount(parent); ++r)
        rows << model->index(r, 0, parent).data(role).toString() + u'='
                + model->index(r, 1, parent).data(role).toString();
    return rows;
}

// Pieces that begin with "{" get a comma between them, others bring their own. So "[",
// "{\"a\":1}", 2, "]" gives [{"a":1},{"a":1}], while "[0", ",0", 2, "]" gives [0,0,0], one value
// more than `times`.
QByteArray repeated(const QByteArray &head, const QByteArray &piece, int times, const QByteArray &tail)
{
    QByteArray text = head;
    text.reserve(head.size() + piece.size() * times + tail.size());
    for (int i = 0; i < times; ++i) {
        if (i > 0 && piece.startsWith('{'))
            text += ',';
        text += piece;
    }
    return text + tail;
}

} // namespace

// The reply's JSON as the log's tree reads it: what counts as JSON, what a
// row shows and says, and what it costs whatever the reply's shape.
class JsonModelTest : public QObject
{
    Q_OBJECT

private slots:
    // makeView(nullptr) gives the view no parent, so m_tree is its sole owner and reset() destroys
    // it.
    void init() { m_tree.reset(JsonTree::makeView(nullptr)); }
    void cleanup() { m_tree.reset(); }

    void whatIsJson_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QStringList>("rows");
        const int json = int(JsonTree::Shown::Json), notJson = int(JsonTree::Shown::NotJson);
        // Out of a double's range or an integer's: JSON still, as written.
        QTest::newRow("out-of-range numbers")
            << QByteArray(R"({"big": 1e999, "wide": 18446744073709551616, "tiny": 1e-999, "neg": -1E+400})") << json
            << QStringList {"big=1e999", "neg=-1E+400", "tiny=1e-999", "wide=18446744073709551616"};
        // Read through a double, 1.50 would come back as 1.5 and 2E3 as 2000; these rows match
        // only if the source text is kept.
        QTest::newRow("numbers as written") << QByteArray("[-0, 1.50, 2E3, 0.1e-2]") << json
                                            << QStringList {"[0]=-0", "[1]=1.50", "[2]=2E3", "[3]=0.1e-2"};
        // "b" comes twice, as 1 and as "3": one row is left, with the later value, and it sorts
        // after "a". A string's quotes are not shown.
        QTest::newRow("keys in order, the last of a repeated one")
            << QByteArray(R"({"b": 1, "a": 2, "b": "3"})") << json << QStringList {"a=2", "b=3"};
        QTest::newRow("escapes and other scripts")
            << QByteArray("{\"\\u0442\\u0435\\u043f\\u043b\\u043e\": \"a\\\"b\\\\c\"}") << json
            << QStringList {QStringLiteral("тепло=a\"b\\c")};
        // A root that is no container gets one row with an empty key, hence "=42"; the line break
        // after it is whitespace to JSON.
        QTest::newRow("a scalar alone") << QByteArray("42\r\n") << json << QStringList {"=42"};
        QTest::newRow("trailing text") << QByteArray("{\"a\": 1} x") << notJson << QStringList {};
        QTest::newRow("cut short") << QByteArray("{\"a\": [1, 2") << notJson << QStringList {};
        QTest::newRow("a bare word") << QByteArray("Hello") << notJson << QStringList {};
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xff\"]") << notJson << QStringList {};
        // The brackets balance, so depth alone makes this NotJson.
        QTest::newRow("too deep") << (QByteArray(2000, '[') + QByteArray(2000, ']')) << notJson << QStringList {};
        QTest::newRow("empty") << QByteArray() << int(JsonTree::Shown::Empty) << QStringList {};
    }

    void whatIsJson()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, shown);
        QFETCH(QStringList, rows);
        QCOMPARE(int(JsonTree::show(m_tree.get(), reply)), shown);
        QCOMPARE(rowsOf(m_tree->model()), rows);
        QCOMPARE(m_tree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ключ"));
        QCOMPARE(m_tree->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Значение"));
    }

    // Of a long key or value a row shows the head and the full size; the
    // document keeps little more than that.
    void longTextsAreCut_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("size");
        // 16 bytes short of 16 MiB, that is 16 777 200, the size expected below; with its quotes
        // and brackets the whole reply is still under 16 MiB.
        const QByteArray mib16(16 * 1024 * 1024 - 16, 'k');
        QTest::newRow("a 16 MiB key") << "{\"" + mib16 + "\": 1}" << 0 << QStringLiteral("16 777 200");
        QTest::newRow("a 16 MiB value") << "{\"v\": \"" + mib16 + "\"}" << 1 << QStringLiteral("16 777 200");
        QTest::newRow("256 KiB without spaces")
            << "[\"" + QByteArray(qsizetype(256) * 1024, 'x') + "\"]" << 1 << QStringLiteral("262 144");
        QTest::newRow("a long number") << "[" + QByteArray(100000, '7') + "]" << 1 << QStringLiteral("100 000");
        // Cut between the bytes of a letter, none is left half.
        QTest::newRow("two-byte letters") << "[\"" + QByteArray(3000, 'a').append(QString(40000, u'ж').toUtf8()) + "\"]"
                                          << 1 << QStringLiteral("83 000");
    }

    void longTextsAreCut()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, column);
        QFETCH(QString, size);
        QCOMPARE(JsonTree::show(m_tree.get(), reply), JsonTree::Shown::Json);
        // The digit groups are joined by no-break spaces; the expected sizes are written with
        // plain ones.
        const QString text = m_tree->model()->index(0, column).data().toString().replace(QChar(0xA0), u' ');
        // 40 leaves room for the tail: "… (всего 16 777 200 байт)" takes 25 characters.
        QVERIFY2(text.size() <= JsonModel::kShownChars + 40, qPrintable(QString::number(text.size())));
        // The size told is in bytes, not characters: 3000 one-byte letters and 40 000 of two bytes
        // make 83 000, though they are 43 000 letters.
        QVERIFY2(text.endsWith(QStringLiteral("… (всего %1 байт)").arg(size)), qPrintable(text.right(40)));
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        // The cast holds as long as the view's model is the JsonModel itself, with no proxy
        // between.
        const auto *model = static_cast<const JsonModel *>(m_tree->model());
        // The 256 KiB row is the tightest: its text alone is 262 144 bytes, so keeping it whole
        // would already miss the bound.
        QVERIFY(model->document().bytes() < qsizetype(256) * 1024);
    }

    // A reply of many small values: its rows come as the view reaches them,
    // and the document stays within its bound, saying what it left out.
    void manyValuesCostTheirBoundOnly_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("allKept");
        QTest::newRow("10^6 small objects") << repeated("[", "{\"a\":1}", 1'000'000, "]") << false;
        // About 16 000 000 bytes of text hold 8 000 001 values, so within 16 MiB there are some
        // two bytes for each: not all can be kept.
        QTest::newRow("16 MiB of zeros") << repeated("[0", ",0", 8'000'000, "]") << false;
        QTest::newRow("10^5 small objects") << repeated("[", "{\"a\":1}", 100'000, "]") << true;
    }

    void manyValuesCostTheirBoundOnly()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, allKept);
        QCOMPARE(JsonTree::show(m_tree.get(), reply), JsonTree::Shown::Json);
        const auto *model = static_cast<const JsonModel *>(m_tree->model());
        QVERIFY2(model->document().bytes() <= JsonTree::kMaxBytes,
                 qPrintable(QString::number(model->document().bytes())));
        QCOMPARE(model->document().dropped() == 0, allKept);
        // Read before the view is on screen: JsonTree::show() alone brings in one batch, and the
        // rest waits for the view.
        QCOMPARE(m_tree->model()->rowCount(), JsonModel::kBatch);
        QVERIFY(m_tree->model()->canFetchMore({}));

        m_tree->resize(430, 89);
        m_tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
        m_tree->verticalScrollBar()->setValue(m_tree->verticalScrollBar()->maximum());
        QTRY_VERIFY(m_tree->model()->rowCount() > JsonModel::kBatch);
        // One jump to the end may bring a batch or two, but not the whole reply.
        QVERIFY(m_tree->model()->rowCount() <= 3 * JsonModel::kBatch);

        while (m_tree->model()->canFetchMore({}))
            m_tree->model()->fetchMore({});
        const int rows = m_tree->model()->rowCount();
        const QString last = m_tree->model()->index(rows - 1, 0).data().toString().replace(QChar(0xA0), u' ');
        QCOMPARE(last.startsWith(QStringLiteral("… ещё ")), !allKept);
        if (!allKept)
            QVERIFY2(last.endsWith(QStringLiteral("значений не показаны: дерево ответа держит не более 16 МиБ")),
                     qPrintable(last));
    }

    // An inner array too comes in as one scrolls down to its end.
    void innerRowsComeAsTheViewReachesThem()
    {
        JsonTree::show(m_tree.get(), repeated("{\"a\": [0", ",0", 5000, "]}"));
        m_tree->resize(430, 89);
        m_tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
        const QModelIndex a = m_tree->model()->index(0, 0);
        // If the array is not open yet, it is expanded here; the comma expression is true either
        // way, so this line sets up and does not judge.
        QVERIFY(m_tree->isExpanded(a) || (m_tree->expand(a), true));
        const int first = m_tree->model()->rowCount(a);
        QVERIFY(first < 5001);
        // Each round jumps to the current end, which moves down as rows are added. The limit of 20
        // rounds turns a tree that stopped fetching into a failed comparison instead of an endless
        // loop.
        for (int i = 0; i < 20 && m_tree->model()->rowCount(a) < 5001; ++i) {
            m_tree->verticalScrollBar()->setValue(m_tree->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_tree->model()->rowCount(a), 5001);
    }

    void containersAreSaidInWords_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("the record") << QByteArray(
            R"({"variables": {"t": 24, "h": 40}, "id": "1", "list": [1, 2, 3], "one": {"x": 1}, "none": []})")
                                    << QStringList {"id=1", "list=[3]", "none=[0]", "one={1}", "variables={2}"}
                                    << QStringList {"id=1", "list=массив, 3 элемента", "none=массив, 0 элементов",
                                                    "one=объект, 1 поле", "variables=объект, 2 поля"};
        // On the left of "=" the brackets hold the index, on the right the count: "[0]=[5]" is
        // element 0, an array of five.
        QTest::newRow("an array of arrays")
            << QByteArray("[[1,2,3,4,5], [], [true]]") << QStringList {"[0]=[5]", "[1]=[0]", "[2]=[1]"}
            << QStringList {"элемент 0=массив, 5 элементов", "элемент 1=массив, 0 элементов",
                            "элемент 2=массив, 1 элемент"};
    }

    void containersAreSaidInWords()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, spoken);
        JsonTree::show(m_tree.get(), reply);
        QCOMPARE(rowsOf(m_tree->model()), shown);
        // The role applies to both columns: that is why an array's key changes from "[0]" to
        // "элемент 0", while an object's keys stay.
        QCOMPARE(rowsOf(m_tree->model(), {}, Qt::AccessibleTextRole), spoken);
    }

    void countsTakeTheirRussianForm_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("array");
        QTest::newRow("1") << 1 << "объект, 1 поле"
                           << "массив, 1 элемент";
        QTest::newRow("2") << 2 << "объект, 2 поля"
                           << "массив, 2 элемента";
        QTest::newRow("5") << 5 << "объект, 5 полей"
                           << "массив, 5 элементов";
        // 11 and 112 end in 1 and 2 but take the form of 5, as numbers ending in 11 to 14 do; a
        // rule by the last digit alone would fail here. 21 and 1024 go by their last digit.
        QTest::newRow("11") << 11 << "объект, 11 полей"
                            << "массив, 11 элементов";
        QTest::newRow("21") << 21 << "объект, 21 поле"
                            << "массив, 21 элемент";
        QTest::newRow("112") << 112 << "объект, 112 полей"
                             << "массив, 112 элементов";
        QTest::newRow("1024") << 1024 << "объект, 1 024 поля"
                              << "массив, 1 024 элемента";
    }

    void countsTakeTheirRussianForm()
    {
        QFETCH(int, count);
        QFETCH(QString, object);
        QFETCH(QString, array);
        QCOMPARE(JsonModel::spokenContainer(JsonDocument::Kind::Object, count).replace(QChar(0xA0), u' '), object);
        QCOMPARE(JsonModel::spokenContainer(JsonDocument::Kind::Array, count).replace(QChar(0xA0), u' '), array);
    }

    // A small document opens its first two levels, as before; leaves are
    // never expanded, and Left and Right close and open what has rows.
    void onlyContainersOpen()
    {
        JsonTree::show(m_tree.get(), R"({"variables": {"t": 24, "deep": {"x": [1]}}, "id": "1"})");
        m_tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
        const QAbstractItemModel *model = m_tree->model();
        // Rows are sorted by key, not in the reply's order: "id" precedes "variables", and "deep"
        // precedes "t".
        const QModelIndex id = model->index(0, 0), variables = model->index(1, 0);
        const QModelIndex deep = model->index(0, 0, variables), t = model->index(1, 0, variables);
        QVERIFY(m_tree->isExpanded(variables));
        QVERIFY(m_tree->isExpanded(deep));
        QVERIFY(!m_tree->isExpanded(model->index(0, 0, deep)));
        for (const QModelIndex &leaf : {id, t})
            QVERIFY(!m_tree->isExpanded(leaf) && !model->hasChildren(leaf));
        QVERIFY(!model->hasChildren(model->index(1, 1))); // the value column of "variables"

        m_tree->setFocus();
        m_tree->setCurrentIndex(variables);
        QTest::keyClick(m_tree.get(), Qt::Key_Left);
        QVERIFY(!m_tree->isExpanded(variables));
        QTest::keyClick(m_tree.get(), Qt::Key_Right);
        QVERIFY(m_tree->isExpanded(variables));
        QCOMPARE(m_tree->currentIndex(), variables);
    }

    // Another reply in the same view: the key column keeps its width.
    void theLookStays()
    {
        // 160 is set by hand before the first reply, then has to survive two replies and a
        // clear(); a header that lost its sections in between would give them a default width
        // again.
        m_tree->header()->resizeSection(0, 160);
        JsonTree::show(m_tree.get(), "[1]");
        JsonTree::show(m_tree.get(), "{\"a\": 1}");
        JsonTree::clear(m_tree.get());
        QCOMPARE(m_tree->header()->sectionSize(0), 160);
        QCOMPARE(m_tree->model()->columnCount(), 2);
    }

private:
    std::unique_ptr<QTreeView> m_tree;
};

// The class with Q_OBJECT is defined in this source and not in a header, so its moc output has to
// be included after it.
QTEST_MAIN(JsonModelTest)
#include "tst_jsonmodel.moc"
