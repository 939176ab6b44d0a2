#include "tests/support/RunningWindow.h"

#include <QApplication>
#include <QImage>
#include <QTest>

// At a device pixel ratio of 2 the window scales as a whole: every control
// keeps its place in logical pixels and is drawn with twice the pixels.
class HiDpiTest : public QObject
{
    Q_OBJECT

private slots:
    void scalesAsAWhole()
    {
        RunningWindow w;
        QCOMPARE(w.window->devicePixelRatioF(), 2.0);
        QCOMPARE(w.host->geometry(), QRect(10, 10, 105, 20));
        QCOMPARE(w.tabs->geometry(), QRect(5, 90, 470, 485));

        QWidget *row = w.find<QWidget>(QStringLiteral("gpioRow13"));
        QVERIFY(row);
        QCOMPARE(row->geometry(), QRect(5, 205, 431, 31));
        QWidget *led = row->findChild<QWidget *>(QStringLiteral("led"));
        QVERIFY(led);
        QCOMPARE(led->geometry(), QRect(20, 4, 25, 25));

        const QImage image = w.window->grab().toImage();
        QCOMPARE(image.size(), w.window->size() * 2);

        // The LED is filled at its centre and round at its corner, at twice the pixels.
        const QPoint centre = led->mapTo(w.window, QPoint(12, 12)) * 2;
        QCOMPARE(image.pixelColor(centre), QColor(128, 0, 0));
        const QPoint corner = led->mapTo(w.window, QPoint(0, 0)) * 2;
        QVERIFY(image.pixelColor(corner) != QColor(128, 0, 0));
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
