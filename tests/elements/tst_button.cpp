#include "Delivery.h"
#include "THIButton.h"
#include "THIPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTest>

// A button on a row panel, as the rows have them.
namespace {

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

struct Row
{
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

    // Press and release are each painted at once, before the click is
    // handled (a request then blocks the window), and only the button is.
    void pressAndReleasePaintOnlyTheButton()
    {
        if (QApplication::style()->name() != QLatin1String("fusion"))
            QSKIP("faces are kept under Fusion only");
        Row row;
        row.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row.window));
        QTest::mouseClick(row.button.widget(), Qt::LeftButton);
        QApplication::processEvents();

        PaintCounter onButton(row.button.widget());
        PaintCounter beneath(row.panel.widget());
        PaintCounter onWindow(&row.window);
        int paintedWhenHandled = -1;
        row.button.onClick.link([&](const Value &) { paintedWhenHandled = onButton.paints; });
        QTest::mouseClick(row.button.widget(), Qt::LeftButton);
        QCOMPARE(paintedWhenHandled, 2);
        QCOMPARE(beneath.paints, 0);
        QCOMPARE(onWindow.paints, 0);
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
        for (int i = 0; i < 2; ++i) {
            if (bySpace) {
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Space);
            } else {
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
        QCOMPARE(sent, (QStringList{"1", "1"}));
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
