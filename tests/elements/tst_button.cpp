/*
 * Presses a THIButton with the mouse and the space bar and checks that it shows the press, sends
 * its value through onClick once per click, on release, and comes up again. Each test builds its
 * own Row, links a handler that collects the sent values, and shows the window before any input.
 * Delivery is switched on before each test and off after it.
 */
#include "Delivery.h"
#include "THIButton.h"
#include "THIPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>

// A button on a row panel, as the rows have them.
namespace {

struct Row
{
    // The members are built in the order they are declared: the panel needs the window and the
    // button needs the panel's widget. Destruction runs the other way, so the window goes last.
    Row() : panel(&window, {5, 5, 100, 40}), button(panel.widget(), {35, 5, 30, 20}, QStringLiteral("<1"), Value("1"))
    {
        window.resize(110, 50);
    }
    QWidget window;
    THIPanel panel;
    THIButton button;
};

} // namespace

class ButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { Delivery::setOn(true); }
    void cleanup() { Delivery::setOn(false); }

    // A held button looks pressed and has sent nothing yet; the release
    // sends its value once and the face is up again.
    void pressShowsAndReleaseSends()
    {
        Row row;
        QPushButton *b = row.button.widget();
        QStringList sent;
        row.button.onClick.link([&](const Value &v) { sent << v.toText(); });
        row.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row.window));
        // Taken before the press, as the picture that the held face must differ from and the
        // released face must match exactly.
        const QImage up = b->grab().toImage();

        QTest::mousePress(b, Qt::LeftButton);
        QVERIFY(b->isDown());
        QVERIFY(sent.isEmpty());
        QVERIFY(b->grab().toImage() != up);

        QTest::mouseRelease(b, Qt::LeftButton);
        QCOMPARE(sent, QStringList{"1"});
        QVERIFY(!b->isDown());
        QCOMPARE(b->grab().toImage(), up);
    }

    void clicksAndKeysStillWork_data()
    {
        QTest::addColumn<bool>("bySpace");
        QTest::newRow("mouse") << false;
        QTest::newRow("Space") << true;
    }

    void clicksAndKeysStillWork()
    {
        QFETCH(bool, bySpace);
        Row row;
        QPushButton *b = row.button.widget();
        row.button.setAccessibleName(QStringLiteral("write high"));
        QStringList sent;
        row.button.onClick.link([&](const Value &v) { sent << v.toText(); });
        row.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row.window));
        // Twice, so that a button that answers only its first click fails.
        for (int i = 0; i < 2; ++i) {
            if (bySpace) {
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Space);
            } else {
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
        QCOMPARE(sent, (QStringList{"1", "1"}));
        // In the mouse row nothing sets the focus explicitly, so the click itself must have
        // brought it.
        QVERIFY(b->hasFocus());
        QVERIFY(!b->isDown());

        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("write high"));
    }
};

QTEST_MAIN(ButtonTest)
#include "tst_button.moc"
