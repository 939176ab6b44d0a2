#include "pages/log/JsonTree.h"
#include "tests/pages/ExampleSketch.h"
#include "tests/support/AccessibleBridge.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// What reached the bridge: announcements, focus moves (to a cell, by its
// text, or to a widget, by its name) and state changes, in order.
QStringList announced;
QStringList focused;
QStringList stateChanges;

void recordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *a = event->accessibleInterface();
    if (!a)
        return;
    if (event->type() == QAccessible::ObjectShow && a->role() == QAccessible::Notification)
        announced << a->text(QAccessible::Name);
    if (event->type() == QAccessible::Focus)
        focused << (a->tableCellInterface() ? QStringLiteral("cell ") : QString()) + a->text(QAccessible::Name);
    if (event->type() == QAccessible::StateChanged && a->tableCellInterface()) {
        const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
        if (changed.expanded)
            stateChanges << a->text(QAccessible::Name)
                    + (a->state().expanded ? QStringLiteral(" открыт") : QStringLiteral(" закрыт"));
    }
}

QAccessibleInterface *cell(QAbstractItemView *view, int row, int column)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    return iface && iface->tableInterface() ? iface->tableInterface()->cellAt(row, column) : nullptr;
}

} // namespace

// The JSON tree and the board's table as a screen reader gets them: rows in
// words with states that hold, Left and Right heard, the current row said
// on entering, and the board's results announced as the page shows them.
class JsonAccessibleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_ACCESSIBLE_BRIDGE();
        QAccessible::installUpdateHandler(recordEvent);
    }
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

    void init()
    {
        announced.clear();
        focused.clear();
        stateChanges.clear();
    }

    // Leaves have no expanded state; an object says what it is in words;
    // Left and Right close and open it, and each is heard.
    void theTreeSaysWhatItShows()
    {
        QWidget window;
        auto *before = new QLineEdit(&window);
        QTreeView *tree = JsonTree::makeView(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(tree);
        JsonTree::show(tree, R"({"id": "1", "variables": {"t": 24, "h": 40}})");
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        init();

        // Rows: id, variables, h, t (the object open, as a small document is).
        QAccessibleInterface *id = cell(tree, 0, 0), *idValue = cell(tree, 0, 1);
        QAccessibleInterface *variables = cell(tree, 1, 0), *variablesValue = cell(tree, 1, 1);
        QAccessibleInterface *h = cell(tree, 2, 0);
        QVERIFY(id);
        QVERIFY(idValue);
        QVERIFY(variables);
        QVERIFY(variablesValue);
        QVERIFY(h);
        QCOMPARE(variablesValue->text(QAccessible::Name), QStringLiteral("объект, 2 поля"));
        for (QAccessibleInterface *leaf : {id, idValue, h, variablesValue}) {
            QVERIFY2(!leaf->state().expanded, qPrintable(leaf->text(QAccessible::Name)));
            QVERIFY2(!leaf->state().expandable, qPrintable(leaf->text(QAccessible::Name)));
        }
        QVERIFY(variables->state().expandable);
        QVERIFY(variables->state().expanded);

        // A reply shown while the focus is elsewhere moves no focus to a row.
        JsonTree::show(tree, R"({"id": "1", "variables": {"t": 24, "h": 40}})");
        QVERIFY2(focused.isEmpty(), qPrintable(focused.join(u'|')));

        // Entering the tree says its current row, after the tree itself.
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(tree->hasFocus());
        QTRY_VERIFY(!focused.isEmpty() && focused.last() == QStringLiteral("cell id"));

        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentIndex().row(), 1);
        QTest::keyClick(tree, Qt::Key_Left);
        QVERIFY(!tree->isExpanded(tree->currentIndex()));
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(tree->isExpanded(tree->currentIndex()));
        QCOMPARE(stateChanges, (QStringList {"variables закрыт", "variables открыт"}));
        // What the bridge passes on of it to a screen reader.
        QCOMPARE(announced, (QStringList {"свёрнуто", "развёрнуто"}));
    }

    void boardResultsAreHeardOnce_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("call");
        QTest::addColumn<QString>("heard");
        const ExampleSketch sketch;
        QTest::newRow("a variable") << sketch.temperature << false << "temperature 24";
        QTest::newRow("out of range") << QByteArray(R"({"temperature": 1e999, "id": "1"})") << false
                                      << "temperature 1e999";
        QTest::newRow("an object") << QByteArray(R"({"temperature": {"c": 24, "f": 75}})") << false
                                   << "temperature объект, 2 поля";
        QTest::newRow("not there") << QByteArray(R"({"id": "1"})") << false << "В ответе нет temperature";
        QTest::newRow("a call") << sketch.led << true << "led вернула 1";
        QTest::newRow("a call without a value") << QByteArray("Error") << true << "В ответе нет return_value";
    }

    void boardResultsAreHeardOnce()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, call);
        QFETCH(QString, heard);
        TestHttpServer server;
        ExampleSketch sketch;
        sketch.temperature = reply;
        sketch.led = reply;
        sketch.serveOn(server);
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        QTabBar *bar = w.tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        auto *page = w.find<QGroupBox>(QStringLiteral("boardPage"));
        auto *table = page->findChild<QTableView *>(QStringLiteral("variableTable"));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("refreshRecord")), Qt::LeftButton);
        QTRY_COMPARE(table->model()->rowCount(), 2);
        announced.clear();
        if (call) {
            RunningWindow::typeOver(page->findChild<QLineEdit *>(QStringLiteral("functionName")),
                                    QStringLiteral("led"));
            RunningWindow::typeOver(page->findChild<QLineEdit *>(QStringLiteral("functionParams")),
                                    QStringLiteral("1"));
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("callFunction")), Qt::LeftButton);
        } else {
            table->setCurrentIndex(table->model()->index(1, 0));
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("readVariable")), Qt::LeftButton);
        }
        QTRY_VERIFY(announced.contains(heard));
        QCOMPARE(announced.count(heard), 1);
    }

    // Tab into the variables: the current row is said, not the table alone.
    void enteringTheVariablesSaysTheCurrentRow()
    {
        TestHttpServer server;
        ExampleSketch().serveOn(server);
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        QVERIFY(QTest::qWaitForWindowActive(w.window));
        QTabBar *bar = w.tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        auto *page = w.find<QGroupBox>(QStringLiteral("boardPage"));
        auto *table = page->findChild<QTableView *>(QStringLiteral("variableTable"));
        auto *record = page->findChild<QLineEdit *>(QStringLiteral("recordLine"));
        auto *refresh = page->findChild<QPushButton *>(QStringLiteral("refreshRecord"));
        refresh->setFocus(Qt::TabFocusReason);
        focused.clear();
        QTest::keyClick(refresh, Qt::Key_Space);
        QTRY_COMPARE(table->model()->rowCount(), 2);
        // The rows came while the focus stayed on the button: no row was said to have it.
        QCOMPARE(QApplication::focusWidget(), refresh);
        QVERIFY2(focused.filter(QStringLiteral("cell ")).isEmpty(), qPrintable(focused.join(u'|')));
        record->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(record->hasFocus());
        focused.clear();
        QTest::keyClick(record, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), table);
        QTRY_VERIFY(!focused.isEmpty() && focused.last() == QStringLiteral("cell humidity"));
    }
};

QTEST_MAIN(JsonAccessibleTest)
#include "tst_json_accessible.moc"
