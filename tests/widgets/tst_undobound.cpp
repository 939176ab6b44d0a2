#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"
#include "widgets/Controls.h"
#include "widgets/UndoBound.h"
#include "widgets/WholeTextValidator.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

QString filled(int length, char16_t first)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(char16_t(first + i % 26));
    return text;
}

// Undoes until there is nothing left; how many steps that took.
int undoAll(QLineEdit *box)
{
    int steps = 0;
    while (box->isUndoAvailable() && steps < 100000) {
        box->undo();
        ++steps;
    }
    return steps;
}

// A box as every page makes it, shown and focused, as a user pastes into it.
struct Box {
    Box()
    {
        box = addEditBox(&window, {0, 0, 200, 20}, QString());
        window.show();
        box->setFocus();
    }
    void paste(const QString &text, bool overAll = true)
    {
        QApplication::clipboard()->setText(text);
        if (overAll)
            box->selectAll();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    QWidget window;
    QLineEdit *box = nullptr;
};

} // namespace

// A box's undo history stays bounded however much is pasted or typed into
// it; the last change stays undoable, and nobody sees the history restart.
class UndoBoundTest : public QObject
{
    Q_OBJECT

private slots:
    void pastesKeepABoundedHistory_data()
    {
        QTest::addColumn<QStringList>("texts"); // pasted in turn, over the whole text
        QTest::addColumn<int>("pastes");
        QTest::addColumn<int>("steps"); // undo steps left, at most
        const QString a = filled(32767, u'a');
        const QString b = filled(32767, u'A');
        QTest::newRow("full boxes, in turn") << QStringList {a, b} << 200 << 2;
        // Qt records a paste of the same text as a change like any other.
        QTest::newRow("the same full box again") << QStringList {a} << 200 << 2;
        QTest::newRow("one character changed") << QStringList {a, a.left(32766) + u'!'} << 200 << 2;
        QTest::newRow("short texts, in turn") << QStringList {filled(1000, u'a'), filled(900, u'A')} << 600 << 140;
    }
    void pastesKeepABoundedHistory()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, pastes);
        QFETCH(int, steps);
        Box b;
        QSignalSpy edits(b.box, &QLineEdit::textEdited);
        for (int i = 0; i < pastes; ++i)
            b.paste(texts[i % texts.size()]);
        const QString last = texts[(pastes - 1) % texts.size()];
        const QString before = texts[(pastes - 2) % texts.size()];
        // Each paste is told once, with what it left; none is told twice.
        QCOMPARE(edits.size(), pastes);
        QCOMPARE(edits.last().first().toString(), last);
        QCOMPARE(b.box->text(), last);
        // The last paste undoes to the text before it, and redoes.
        b.box->undo();
        QCOMPARE(b.box->text(), before);
        b.box->redo();
        QCOMPARE(b.box->text(), last);
        const int left = undoAll(b.box);
        QVERIFY2(left <= steps, qPrintable(QString::number(left)));
    }

    // Where the history starts again, the box is left as a plain line edit
    // is after the same keys: text, cursor and selection; and one undo takes
    // both back to the same text.
    void endsEachChangeAsAPlainBoxDoes_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length"); // of the selection pasted over; negative: the cursor at its start
        QTest::newRow("at the end") << 32767 << 0;
        QTest::newRow("inside") << 100 << 0;
        QTest::newRow("over a selection, cursor after it") << 10 << 20;
        QTest::newRow("over a selection, cursor before it") << 30 << -20;
        QTest::newRow("over everything") << 0 << 32767;
    }
    void endsEachChangeAsAPlainBoxDoes()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        Box b;
        auto *plain = new QLineEdit(&b.window);
        plain->setValidator(new WholeTextValidator(plain));
        const QString a = filled(32767, u'a');
        const QString z = filled(32767, u'A');
        // Three full boxes pass the bound; then the keys below, each done to both.
        const std::function<void(QLineEdit *)> steps[] = {
            [&](QLineEdit *box) {
                QApplication::clipboard()->setText(a);
                box->selectAll();
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            },
            [&](QLineEdit *box) {
                QApplication::clipboard()->setText(z);
                box->selectAll();
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            },
            [&](QLineEdit *box) {
                QApplication::clipboard()->setText(a);
                box->selectAll();
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            },
            [&](QLineEdit *box) {
                QApplication::clipboard()->setText(z);
                box->selectAll();
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            },
            [&](QLineEdit *box) {
                box->setSelection(start, length);
                QTest::keyClick(box, Qt::Key_Backspace);
            },
            [&](QLineEdit *box) {
                QApplication::clipboard()->setText(z.left(5000));
                box->setSelection(start, length);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            },
            [&](QLineEdit *box) { QTest::keyClicks(box, "typed"); },
            [&](QLineEdit *box) {
                QApplication::clipboard()->setText(a);
                box->setSelection(start, length);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            },
        };
        int i = 0;
        for (const auto &step : steps) {
            const QString said = QStringLiteral("after step %1").arg(i++);
            QSignalSpy plainChanges(plain, &QLineEdit::textChanged);
            step(plain);
            QSignalSpy changes(b.box, &QLineEdit::textChanged);
            step(b.box);
            QVERIFY2(b.box->text() == plain->text(), qPrintable(said));
            QCOMPARE(changes.size(), plainChanges.size());
            QCOMPARE(b.box->cursorPosition(), plain->cursorPosition());
            QCOMPARE(b.box->selectionStart(), plain->selectionStart());
            QCOMPARE(b.box->selectionLength(), plain->selectionLength());
        }
        plain->undo();
        b.box->undo();
        QCOMPARE(b.box->text(), plain->text());
    }

    // Typing in a box that was pasted full: each keystroke is undone, back to
    // the paste, which is undone too.
    void typingIsUndoneKeyByKey()
    {
        Box b;
        b.paste(QString(32000, u'-'));
        b.box->setCursorPosition(10);
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(b.box, Qt::Key_Right); // a cursor move ends an undo step
            QTest::keyClick(b.box, Qt::Key_X);
        }
        QCOMPARE(b.box->text().count(u'x'), 5);
        QCOMPARE(undoAll(b.box), 6);
        QCOMPARE(b.box->text(), QString());
    }

    // The URL box holds what the window wrote there last: undo can neither
    // bring back what was typed before a click nor send it again.
    void whatTheWindowWritesIsNotUndone()
    {
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        RunningWindow::retype(w.url, QString::fromLatin1(server.baseUrl() + "/typed"));
        QTRY_COMPARE(server.lastRequest().target, QByteArray("/typed"));
        QVERIFY(w.url->isUndoAvailable());
        QWidget *row = w.find<QWidget>(QStringLiteral("gpioRow13"));
        QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("write1")), Qt::LeftButton);
        const QString written = QString::fromLatin1(server.baseUrl() + "/digital/13/1");
        QTRY_COMPARE(w.url->text(), written);
        QTRY_COMPARE(server.lastRequest().target, QByteArray("/digital/13/1"));
        QVERIFY(!w.url->isUndoAvailable());
        const int sent = server.requestCount();
        w.url->setFocus();
        QTest::keyClick(w.url, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.url->text(), written);
        QCOMPARE(server.requestCount(), sent);
    }
};

QTEST_MAIN(UndoBoundTest)
#include "tst_undobound.moc"
