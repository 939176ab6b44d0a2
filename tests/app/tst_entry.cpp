#include "Entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `probe` once the event loop that runProgram enters has started.
void whenRunning(std::function<void()> probe)
{
    QTimer::singleShot(0, qApp, std::move(probe));
}

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"mainWindow")
            return w;
    }
    return nullptr;
}

} // namespace

class EntryTest : public QObject
{
    Q_OBJECT

private slots:
    void infoSwitchShowsOnlyTheBox()
    {
        bool checked = false;
        whenRunning([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("HiAsm Info"));
            QCOMPARE(box->text(), QStringLiteral("Сделано в HiAsm."));
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
            QVERIFY(!mainWindow());
            checked = true;
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        });
        QCOMPARE(runProgram({"korvane", "/ih"}), 0);
        QVERIFY(checked);
        QVERIFY(!mainWindow());
    }

    void anythingElseStartsTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no argument") << QStringList{"korvane"};
        QTest::newRow("upper case") << QStringList{"korvane", "/IH"};
        QTest::newRow("no slash") << QStringList{"korvane", "ih"};
        QTest::newRow("dash") << QStringList{"korvane", "-ih"};
        QTest::newRow("trailing blank") << QStringList{"korvane", "/ih "};
        QTest::newRow("second argument") << QStringList{"korvane", "x", "/ih"};
    }
    void anythingElseStartsTheWindow()
    {
        QFETCH(QStringList, arguments);
        bool checked = false;
        whenRunning([&] {
            QWidget *w = mainWindow();
            QVERIFY(w);
            QVERIFY(w->isVisible());
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(w->windowTitle(), QStringLiteral("Korvane"));
            QCOMPARE(w->frameGeometry().topLeft(), QPoint(0, 0));
            QCOMPARE(w->frameGeometry().size(), QSize(497, 616));
            QVERIFY(!w->windowIcon().isNull());
            checked = true;
            w->close();
        });
        QCOMPARE(runProgram(arguments), 0);
        QVERIFY(checked);
        QVERIFY(!mainWindow());
    }
};

QTEST_MAIN(EntryTest)
#include "tst_entry.moc"
