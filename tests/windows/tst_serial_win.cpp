// Boards on a serial port, as Windows names them. No real port is opened:
// the window's case names one that is not there.
#include "link/Serial.h"
#include "link/SerialPorts.h"
#include "tests/support/RunningWindow.h"
#include "widgets/StatusLine.h"

#include <QSerialPortInfo>
#include <QTest>

#include <algorithm>

class SerialWinTest : public QObject
{
    Q_OBJECT

private slots:
    void namesCom1ToCom256InAnyCase_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port"); // null: a network host

        QTest::newRow("COM3") << "COM3"
                              << "COM3";
        QTest::newRow("com10") << "com10"
                               << "COM10";
        QTest::newRow("Com1") << "Com1"
                              << "COM1";
        QTest::newRow("COM256") << "COM256"
                                << "COM256";
        QTest::newRow("COM257") << "COM257" << QString();
        QTest::newRow("COM0") << "COM0" << QString();
        QTest::newRow("COM03") << "COM03" << QString();
        QTest::newRow("COM alone") << "COM" << QString();
        QTest::newRow("a name") << "COMPUTER" << QString();
        QTest::newRow("a Linux port") << "/dev/ttyACM0" << QString();
        QTest::newRow("an address") << "192.168.4.1" << QString();
    }

    void namesCom1ToCom256InAnyCase()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QCOMPARE(Serial::portNamed(host).value_or(QString()), port);
    }

    // What a list of ports shows is what the system has, and each name is
    // one the host box takes.
    void listsThePortsThereAre()
    {
        QStringList expected;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            expected << info.portName();
        QStringList listed;
        for (const Serial::PortEntry &entry : Serial::availablePorts()) {
            listed << entry.name;
            QCOMPARE(Serial::portNamed(entry.name).value_or(QString()), entry.name);
            const QSerialPortInfo info(entry.name);
            QCOMPARE(entry.description, info.description());
            QCOMPARE(entry.vendor.has_value(), info.hasVendorIdentifier());
            QCOMPARE(entry.product.has_value(), info.hasProductIdentifier());
        }
        std::sort(expected.begin(), expected.end());
        QStringList sorted = listed;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, expected);
        // By number: COM2 before COM10.
        for (qsizetype i = 1; i < listed.size(); ++i)
            QVERIFY2(listed[i - 1].mid(3).toInt() < listed[i].mid(3).toInt(), qPrintable(listed.join(u' ')));
    }

    // A port typed in small letters goes out by its own name; one that is
    // not there says so.
    void aMissingPortSaysSo()
    {
        RunningWindow w(RunningWindow::shortTimeouts());
        RunningWindow::retype(w.host, QStringLiteral("com239"));
        RunningWindow::retype(w.portBox, QStringLiteral("9600"));
        QWidget *row = w.find<QWidget>(QStringLiteral("gpioRow13"));
        QTest::mouseClick(row->findChild<QWidget *>(QStringLiteral("write1")), Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(w.url->text(), QStringLiteral("serial:COM239 /digital/13/1"));
        const QString said = w.find<StatusLine>(QStringLiteral("statusLine"))->text();
        QVERIFY2(said.startsWith(QStringLiteral("нет порта COM239 в ")), qPrintable(said));
    }
};

QTEST_MAIN(SerialWinTest)
#include "tst_serial_win.moc"
