/*
 * Checks the hex conversion by two routes with the same rows: the static function, and a converter
 * object that hands its result to a linked receiver.
 */
#include "THIConvertor.h"

#include <QtTest>

// The keypad's code converter: key code text to the number the board is sent.
class TestKeyCodes : public QObject
{
    Q_OBJECT

private slots:
    void hexToInteger_data();
    void hexToInteger();
};

void TestKeyCodes::hexToInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("upper case") << "20DF0FF0" << qint64(551489520);
    QTest::newRow("lower case") << "20df0ff0" << qint64(551489520);
    QTest::newRow("mixed case") << "20dF0Ff0" << qint64(551489520);
    // Reading ends at the first character that is no hex digit and keeps what came before, so
    // "20DF" counts and the later "0FF" does not.
    QTest::newRow("stops at a non-hex letter") << "20DFG0FF" << qint64(0x20DF);
    QTest::newRow("stops at a space") << "20 DF" << qint64(0x20);
    QTest::newRow("stops at once") << "x20DF" << qint64(0);
    QTest::newRow("full-width digit is no digit") << QStringLiteral("2\uFF10") << qint64(2);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("null") << QString() << qint64(0);
    // A signed 32-bit result would give -1 here.
    QTest::newRow("all ones stays unsigned") << "FFFFFFFF" << qint64(4294967295);
    // Only the low 32 bits remain, so the leading 1 is lost.
    QTest::newRow("a ninth digit wraps in 32 bits") << "123456789" << qint64(0x23456789);
}

void TestKeyCodes::hexToInteger()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);

    QCOMPARE(qint64(THIConvertor::hexToInteger(text)), expected);

    THIConvertor converter(THIConvertor::Mode::HexToInteger);
    QList<Value> results;
    // Linked before doConvert(), and checked right after it without running an event loop, so the
    // result must arrive during the call.
    converter.onResult.link([&results](const Value &v) { results << v; });
    const bool wasOn = Delivery::isOn();
    Delivery::setOn(true);
    converter.doConvert(text);
    // Restored before the checks, because a failing QCOMPARE returns at once and would leave the
    // shared setting changed.
    Delivery::setOn(wasOn);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].kind(), Value::Kind::Integer);
    QCOMPARE(results[0].toText(), QString::number(expected));
}

QTEST_MAIN(TestKeyCodes)
#include "tst_remote_codes.moc"
