/*
 * Checks from a table that IrCode::value() reads hexadecimal digits in either case up to the first
 * other character, gives 0 when there are none, and keeps 32 bits.
 */
#include "arest/IrCode.h"

#include <QTest>

// A key's code text to the number the board is sent.
class IrCodeTest : public QObject
{
    Q_OBJECT

private slots:
    void value_data()
    {
        QTest::addColumn<QString>("text");
        // Wider than the 32-bit result, so that FFFFFFFF is compared as 4294967295 and cannot pass
        // as -1.
        QTest::addColumn<qint64>("expected");

        QTest::newRow("upper case") << "20DF0FF0" << qint64(551489520);
        QTest::newRow("lower case") << "20df0ff0" << qint64(551489520);
        QTest::newRow("mixed case") << "20dF0Ff0" << qint64(551489520);
        QTest::newRow("stops at a non-hex letter") << "20DFG0FF" << qint64(0x20DF);
        QTest::newRow("stops at a space") << "20 DF" << qint64(0x20);
        QTest::newRow("stops at once") << "x20DF" << qint64(0);
        QTest::newRow("full-width digit is no digit") << QStringLiteral("2\uFF10") << qint64(2);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("null") << QString() << qint64(0);
        QTest::newRow("all ones stays unsigned") << "FFFFFFFF" << qint64(4294967295);
        // Nine digits need 36 bits; the leading 1 falls off the top and 0x23456789 remains.
        QTest::newRow("a ninth digit wraps in 32 bits") << "123456789" << qint64(0x23456789);
    }

    void value()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(qint64(IrCode::value(text)), expected);
    }
};

QTEST_APPLESS_MAIN(IrCodeTest)
#include "tst_ircode.moc"
