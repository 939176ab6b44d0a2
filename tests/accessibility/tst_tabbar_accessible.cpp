/*
 * Checks the accessible interface that installAccessibility() gives a QTabBar: its children are
 * the tabs, they keep up with the bar, and focus is reported on the current tab. initTestCase asks
 * Qt for the interface of one bar before the install and keeps it for comparison; each test then
 * builds its own tab widget and queries the new kind. The focus test also records events through a
 * global update handler into focusEvents.
 */
#include "accessibility/Accessibility.h"
#include "tests/support/AccessibleBridge.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

static QList<std::pair<QAccessible::Event, QAccessibleInterface *>> focusEvents;

static void recordEvent(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        focusEvents.append({event->type(), event->accessibleInterface()});
}

// The tab bar as a screen reader counts it: its tabs, and only them.
class TestTabBarAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void childrenAreTheTabsOnly_data();
    void childrenAreTheTabsOnly();
    void tabsFollowTheBar();
    void focusGoesToTheCurrentTab();

private:
    // Qt's own interface for a bar made before ours were installed.
    std::unique_ptr<QTabWidget> qtTabs;
    QAccessibleInterface *qtBar = nullptr;
};

void TestTabBarAccessible::initTestCase()
{
    // The order matters: Qt keeps the interface it made for an object, so this bar has to be
    // queried before installAccessibility(), or qtBar would be one of the new interfaces too.
    qtTabs = std::make_unique<QTabWidget>();
    qtTabs->addTab(new QWidget, QStringLiteral("Команды"));
    qtTabs->addTab(new QWidget, QStringLiteral("Пульт"));
    qtBar = QAccessible::queryAccessibleInterface(qtTabs->tabBar());
    QVERIFY(qtBar);
    installAccessibility();
}

void TestTabBarAccessible::childrenAreTheTabsOnly_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("two pages") << QStringList {"Команды", "Пульт"} << 470 << QStringList {"Команды", "Пульт"};
    // One & marks the shortcut letter and is left out of the name; && stands for a single &, so "A
    // && B" is read as "A & B".
    QTest::newRow("mnemonics") << QStringList {"&Команды", "A && B"} << 470 << QStringList {"Команды", "A & B"};
    // Five captions do not fit 120 pixels, so the bar shows its scroll buttons; childCount() still
    // has to be 5.
    QTest::newRow("scroll buttons shown") << QStringList {"Команды", "Пульт", "Третья", "Четвёртая", "Пятая"} << 120
                                          << QStringList {"Команды", "Пульт", "Третья", "Четвёртая", "Пятая"};
}

void TestTabBarAccessible::childrenAreTheTabsOnly()
{
    QFETCH(QStringList, captions);
    QFETCH(int, width);
    QFETCH(QStringList, names);

    QTabWidget tabs;
    for (const QString &caption : captions)
        tabs.addTab(new QWidget, caption);
    tabs.resize(width, 200);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));

    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs.tabBar());
    QVERIFY(bar != qtBar);
    QCOMPARE(bar->role(), qtBar->role());
    QCOMPARE(bar->childCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QAccessibleInterface *tab = bar->child(i);
        QVERIFY(tab);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), names[i]);
        QCOMPARE(tab->parent(), bar);
        QCOMPARE(bar->indexOfChild(tab), i);
        QCOMPARE(bar->child(i), tab);
        const QRect r = tab->rect();
        QCOMPARE(QRect(tabs.tabBar()->mapFromGlobal(r.topLeft()), r.size()), tabs.tabBar()->tabRect(i));
        // A tab scrolled out of sight has no point on the screen to be hit at, so childAt() is
        // asked for the others only.
        if (!tab->state().offscreen)
            QCOMPARE(bar->childAt(r.center().x(), r.center().y()), tab);
    }
    QCOMPARE(bar->child(names.size()), nullptr);
    QCOMPARE(bar->child(-1), nullptr);
    // The bar is named after its current tab, which is the first one added until something selects
    // another.
    QCOMPARE(bar->text(QAccessible::Name), names.first());
}

void TestTabBarAccessible::tabsFollowTheBar()
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Команды"));
    tabs.addTab(new QWidget, QStringLiteral("Пульт"));
    tabs.setTabToolTip(1, QStringLiteral("49 клавиш"));
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs.tabBar());
    // Both pointers are held through all the changes below, so state and text must be read from
    // the bar at each call, not stored when the child is made.
    QAccessibleInterface *commands = bar->child(0);
    QAccessibleInterface *remote = bar->child(1);

    QVERIFY(commands->state().selected);
    QVERIFY(!remote->state().selected);
    QCOMPARE(remote->text(QAccessible::Description), QStringLiteral("49 клавиш"));

    remote->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(tabs.currentIndex(), 1);
    QVERIFY(remote->state().selected);
    QVERIFY(!commands->state().selected);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Пульт"));

    tabs.setTabEnabled(0, false);
    QVERIFY(commands->state().disabled);
    tabs.removeTab(1);
    QCOMPARE(bar->childCount(), 1);
    // The removed tab's interface can still be held by a client: it has to stay callable, report
    // itself invalid and be no child, index -1.
    QVERIFY(!remote->isValid());
    QCOMPARE(bar->indexOfChild(remote), -1);
}

// Qt's tab bar tells the focus by the index of its tab: that index is ours.
void TestTabBarAccessible::focusGoesToTheCurrentTab()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *box = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget;
    box->addWidget(edit);
    box->addWidget(tabs);
    tabs->addTab(new QWidget, QStringLiteral("Команды"));
    tabs->addTab(new QWidget, QStringLiteral("Пульт"));
    // The edit takes the focus first, so the bar can be seen without it: no focused tab and a null
    // focusChild().
    edit->setFocus();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs->tabBar());

    QVERIFY(!bar->child(0)->state().focused);
    QCOMPARE(bar->focusChild(), nullptr);
    tabs->tabBar()->setFocus();
    QTRY_VERIFY(tabs->tabBar()->hasFocus());
    QVERIFY(bar->child(0)->state().focused);
    QCOMPARE(bar->focusChild(), bar->child(0));

    REQUIRE_ACCESSIBLE_BRIDGE();
    QAccessible::installUpdateHandler(recordEvent);
    QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    // keyClick() delivers the key before it returns, so the handler is needed for that one line.
    // Just the last focus event counts; others may come before it.
    QAccessible::installUpdateHandler(nullptr);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(!focusEvents.isEmpty());
    QCOMPARE(focusEvents.last().second, bar->child(1));
    QCOMPARE(focusEvents.last().second->text(QAccessible::Name), QStringLiteral("Пульт"));
}

QTEST_MAIN(TestTabBarAccessible)
#include "tst_tabbar_accessible.moc"
