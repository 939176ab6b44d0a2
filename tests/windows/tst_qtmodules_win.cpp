// The Qt modules beyond qtbase as the Windows build has them: a chart draws
// its series where its axes put it, and serial ports go through Windows' own
// device API. test-windows.sh runs it from the unpacked download as well,
// which shows that the download carries these DLLs and all they load.
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTest>

class QtModulesWinTest : public QObject
{
    Q_OBJECT

private slots:
    void chartDrawsARisingSeriesRising()
    {
        auto *series = new QLineSeries;
        series->append(0, 0);
        series->append(10, 10);
        series->setPen(QPen(Qt::red, 4));
        auto *chart = new QChart;
        chart->addSeries(series);
        chart->createDefaultAxes();
        chart->legend()->hide();
        QChartView view(chart);
        view.setRenderHint(QPainter::Antialiasing, false);
        view.resize(320, 240);
        const QImage image = view.grab().toImage();

        // The line's ends: its leftmost and rightmost red pixels.
        QPoint left(image.width(), 0), right(-1, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 0, 0))
                    continue;
                if (x < left.x())
                    left = {x, y};
                if (x > right.x())
                    right = {x, y};
            }
        }
        QVERIFY2(right.x() >= 0, "no red pixel: the series was not drawn");
        QVERIFY2(right.x() - left.x() > image.width() / 2,
                 qPrintable(QStringLiteral("the line spans x %1 to %2 only").arg(left.x()).arg(right.x())));
        QVERIFY2(left.y() - right.y() > image.height() / 3,
                 qPrintable(QStringLiteral("the line goes from y %1 to y %2").arg(left.y()).arg(right.y())));
    }

    void portsAreListedByTheirWindowsNames()
    {
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : ports) {
            QVERIFY2(info.portName().startsWith(QLatin1String("COM")), qPrintable(info.portName()));
            QCOMPARE(info.systemLocation(), QLatin1String("\\\\.\\") + info.portName());
        }
    }

    void aMissingPortFailsToOpenAsNotFound()
    {
        QSerialPort port(QStringLiteral("COM239"));
        QVERIFY(!port.open(QIODevice::ReadWrite));
        QCOMPARE(port.error(), QSerialPort::DeviceNotFoundError);
        QVERIFY(!port.isOpen());
    }
};

QTEST_MAIN(QtModulesWinTest)
#include "tst_qtmodules_win.moc"
