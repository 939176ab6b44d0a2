/*
 * Checks how numbered placeholders in a mask are replaced, and how a linked text is joined with an
 * event's value. Each row of fillsTemplates_data gives a mask, its link points and an event value;
 * fillsTemplates builds the element from them, sends the event and compares both the emitted text
 * and the stored result. The size tests call the static fill directly with ready texts. Delivery
 * is switched on around each test, since the expected texts are collected from output events.
 */
#include "THIFormatStr.h"
#include "THIStrCat.h"

#include <QTest>

Q_DECLARE_METATYPE(Value)

// Placeholder k reads links[k-1] when that entry is a string, else the
// triggering event's value.
class FormatStrTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { Delivery::setOn(true); }
    void cleanup() { Delivery::setOn(false); }

    void fillsTemplates_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QVariantList>("links");
        QTest::addColumn<Value>("eventValue");
        QTest::addColumn<QString>("expected");

        // An invalid QVariant marks a point that is left unlinked. That differs from an empty
        // string, which is a link that yields an empty text and so does not take the event value.
        const QVariant unlinked;
        QTest::newRow("double percent is one percent")
            << "100%% of %1" << QVariantList{unlinked} << Value("x") << "100% of x";
        // The pair %% is read first and becomes one percent sign, which leaves the 1 as an
        // ordinary character.
        QTest::newRow("double percent never starts a placeholder")
            << "%%1" << QVariantList{unlinked} << Value("x") << "%1";
        // All the digits after the sign belong to the number, so %10 means point ten, not point
        // one and a zero. There is one point here, so it stays as written.
        QTest::newRow("%1 next to %10 stays")
            << "%1-%10" << QVariantList{unlinked} << Value("a") << "a-%10";
        QTest::newRow("%10 is its own placeholder")
            << "%1|%10" << QVariantList(10, unlinked) << Value("a") << "a|";
        // Only the first unlinked point gets the event value; a later unlinked one gets an empty
        // text, hence the bare slash at the end.
        QTest::newRow("event value used up by the first unlinked")
            << "/x/%1/%2" << QVariantList{unlinked, unlinked} << Value("v") << "/x/v/";
        QTest::newRow("linked first, event fills the second")
            << "/mode/%1/%2" << QVariantList{"13", unlinked} << Value("i") << "/mode/13/i";
        QTest::newRow("linked second, event fills the first")
            << "%1:%2" << QVariantList{unlinked, "L"} << Value("E") << "E:L";
        QTest::newRow("every occurrence replaced")
            << "%1%1-%1" << QVariantList{unlinked} << Value("7") << "77-7";
        QTest::newRow("a value is not rescanned in its own pass")
            << "%1" << QVariantList{unlinked} << Value("%1") << "%1";
        // The points are filled one after another. Pass 1 puts in "<%2>", and pass 2 then finds
        // the %2 inside it and makes "<X>".
        QTest::newRow("a later pass scans an earlier value")
            << "%1" << QVariantList{unlinked, "X"} << Value("<%2>") << "<X>";
        // After pass 1 a 5 stands right behind %2, but it belongs to another piece and is not read
        // as part of the number. Pass 2 still sees point two and gives "x5", not an unknown %25.
        QTest::newRow("placeholder before a value beginning with a digit")
            << "%2%1" << QVariantList{unlinked, "x"} << Value("5") << "x5";
        QTest::newRow("each inserted value is a piece of its own")
            << "%1%1" << QVariantList{unlinked, "X"} << Value("5%2") << "5X5X";
        // Here the 3 came in the same value as the %2, so the number reads 23, which has no point,
        // and the text stays.
        QTest::newRow("a digit inside the same value still blocks")
            << "%1" << QVariantList{unlinked, "X"} << Value("%23") << "%23";
        QTest::newRow("value beginning with a digit after a fixed slash")
            << "/digital/%1/%2" << QVariantList{"13", unlinked} << Value("1") << "/digital/13/1";
        QTest::newRow("integer event value in decimal")
            << "/irc?volume=%1" << QVariantList{unlinked} << Value(qint64(551489775))
            << "/irc?volume=551489775";
        QTest::newRow("empty texts insert nothing")
            << "http://%1:%2" << QVariantList{"", ""} << Value() << "http://:";
        QTest::newRow("only ASCII digits extend a placeholder")
            << QStringLiteral("%1\u0663") << QVariantList{unlinked} << Value("v") << QStringLiteral("v\u0663");
        QTest::newRow("lone percent signs stay")
            << "50% %x %" << QVariantList{unlinked} << Value("v") << "50% %x %";
        // Inserted text is neither escaped nor shortened: its %% stays two signs, unlike a %%
        // written in the mask.
        QTest::newRow("inserted text is literal")
            << "/analog/%1/%2" << QVariantList{"4", unlinked} << Value(" a&b=%%") << "/analog/4/ a&b=%%";
    }

    void fillsTemplates()
    {
        QFETCH(QString, mask);
        QFETCH(QVariantList, links);
        QFETCH(Value, eventValue);
        QFETCH(QString, expected);

        THIFormatStr format(mask, int(links.size()));
        for (int k = 0; k < links.size(); ++k) {
            // Points with an invalid entry are skipped and stay unlinked. The lambda takes its
            // text by value, because the local ends with each turn of the loop while the link is
            // called later, in doString.
            if (links[k].isValid()) {
                const QString text = links[k].toString();
                format.str[size_t(k)].link([text] { return Value(text); });
            }
        }
        QStringList emitted;
        format.onFString.link([&](const Value &v) { emitted << v.toText(); });

        format.doString(eventValue);

        // One event gives exactly one output, and result() holds the same text afterwards.
        QCOMPARE(emitted, QStringList{expected});
        QCOMPARE(format.result().toText(), expected);
    }

    // A host box full of "%2" and a full port box: every "%2" becomes the
    // port, which would make half a billion characters.
    void aTextThatMultipliesStopsAtTheLimit()
    {
        const QString port(32767, u'9');
        const QString host = QStringLiteral("%2").repeated(16383);
        const QString filled = THIFormatStr::fill(QStringLiteral("http://%1:%2"), {host, port});

        QCOMPARE(filled.size(), THIFormatStr::kMaxLength);
        QVERIFY(filled.startsWith(QStringLiteral("http://") + port + port));
        QCOMPARE(filled.count(u'9'), filled.size() - 7);
    }

    void everyPlaceholderOfALongMaskIsFilled()
    {
        const QString mask = QStringLiteral("%1-").repeated(100000);
        const QString filled = THIFormatStr::fill(mask, {QStringLiteral("ab")});
        QCOMPARE(filled, QStringLiteral("ab-").repeated(100000));
    }

    void pullsLinksAtTheMomentOfFormatting()
    {
        QString host = QStringLiteral("a");
        THIFormatStr format(QStringLiteral("http://%1:80"), 1);
        format.str[0].link([&] { return Value(host); });
        // There is no result until the first doString. Changing host afterwards does not touch the
        // stored text either; the link is read again only at the next doString.
        QVERIFY(format.result().toText().isEmpty());
        format.doString({});
        host = QStringLiteral("b");
        QCOMPARE(format.result().toText(), QStringLiteral("http://a:80"));
        format.doString({});
        QCOMPARE(format.result().toText(), QStringLiteral("http://b:80"));
    }

    void strCatJoinsLinkAndEventValue()
    {
        THIStrCat join;
        join.str1.link([] { return Value("http://h:1"); });
        QStringList out;
        join.onStrCat.link([&](const Value &v) { out << v.toText(); });
        join.doStrCat(Value("/digital/4"));
        join.doStrCat(Value(qint64(7)));
        join.doStrCat(Value());
        QCOMPARE(out, (QStringList{"http://h:1/digital/4", "http://h:17", "http://h:1"}));
    }
};

QTEST_APPLESS_MAIN(FormatStrTest)
#include "tst_formatstr.moc"
