#include "accessibility/Announcer.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// What reaches the platform's bridge: each event's type and the role and name
// of its object, as they were when it was sent.
struct Sent {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QObject *object;
};

static QList<Sent> sent;

static void recordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *a = event->accessibleInterface();
    sent.append({event->type(), a ? a->role() : QAccessible::NoRole, a ? a->text(QAccessible::Name) : QString(),
                 event->object()});
}

class TestAnnouncer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void announcesAsANotificationThatAppears_data();
    void announcesAsANotificationThatAppears();
    void oneAnnouncerPerWindowShowingNothing();
};

void TestAnnouncer::initTestCase()
{
    // The bridge comes up on its bus after start-up; the handler then takes
    // the events it would have sent.
    if (qEnvironmentVariableIsSet("KORVANE_BRIDGE"))
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    QAccessible::installUpdateHandler(recordEvent);
}

void TestAnnouncer::init()
{
    sent.clear();
}

void TestAnnouncer::cleanupTestCase()
{
    QAccessible::installUpdateHandler(nullptr);
}

void TestAnnouncer::announcesAsANotificationThatAppears_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("a reply") << QStringList {QStringLiteral("Ответ: {\"return_value\": 1}")};
    QTest::newRow("no reply, twice") << QStringList {QStringLiteral("нет ответа"), QStringLiteral("нет ответа")};
    QTest::newRow("one after another") << QStringList {QStringLiteral("Ответ: 1"), QStringLiteral("нет ответа")};
}

// Screen readers speak a notification that appears, whatever has the focus:
// each announcement is one such appearance, carrying its own text.
void TestAnnouncer::announcesAsANotificationThatAppears()
{
    QFETCH(QStringList, texts);
    if (!QAccessible::isActive())
        QSKIP("Qt sends accessible events only where its bridge is live");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvane"));
    auto *box = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("Тест"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    button->setFocus();
    sent.clear();

    for (const QString &text : texts)
        Announcer::of(box)->announce(text);

    QList<Sent> shown;
    for (const Sent &s : std::as_const(sent)) {
        if (s.type == QAccessible::ObjectShow)
            shown << s;
    }
    QCOMPARE(shown.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(shown[i].role, QAccessible::Notification);
        QCOMPARE(shown[i].name, texts[i]);
    }

    // It hangs under the window for a reader that walks up from it.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(shown.first().object);
    QVERIFY(a);
    QCOMPARE(a->parent()->object(), &window);
    QVERIFY(!a->state().invisible);
    QVERIFY(!a->state().focusable);
    QCOMPARE(window.focusWidget(), button);
}

// Announcing makes no widget and changes no box: the window looks as it did.
void TestAnnouncer::oneAnnouncerPerWindowShowingNothing()
{
    QWidget window;
    auto *box = new QLineEdit(QStringLiteral("{\"a\": 1}"), &window);
    auto *button = new QPushButton(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto widgetsBefore = window.findChildren<QWidget *>();
    const QImage before = window.grab().toImage();

    Announcer *first = Announcer::of(box);
    first->announce(QStringLiteral("нет ответа"));
    QCOMPARE(Announcer::of(button), first);
    QCOMPARE(first->parent(), &window);
    QCOMPARE(first->text(), QStringLiteral("нет ответа"));

    QCOMPARE(window.findChildren<QWidget *>(), widgetsBefore);
    QCOMPARE(box->text(), QStringLiteral("{\"a\": 1}"));
    QCOMPARE(window.grab().toImage(), before);

    QWidget other;
    QVERIFY(Announcer::of(&other) != first);
}

QTEST_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
