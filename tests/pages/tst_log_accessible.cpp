#include "tests/support/AccessibleBridge.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTreeView>
#include <QtTest>

namespace {

// What reached the bridge, one line per event: "Focus|role|name|row".
QStringList heard;

void recordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *a = event->accessibleInterface();
    if (!a)
        return;
    QString line;
    QDebug(&line).noquote() << event->type();
    line = line.trimmed().section(u'(', 0, 0) + u'|' + QString::number(int(a->role())) + u'|'
        + a->text(QAccessible::Name);
    if (QAccessibleTableCellInterface *cell = a->tableCellInterface())
        line += u'|' + QString::number(cell->rowIndex());
    heard << line;
}

QString focusOn(QAccessible::Role role, const QString &name)
{
    return QStringLiteral("QAccessible::Focus|%1|%2").arg(int(role)).arg(name);
}

} // namespace

// The log page by keyboard and ear: what the bridge is told when the keys
// reach the list of rows, its menu and the reply view.
class LogAccessibleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_ACCESSIBLE_BRIDGE();
        QAccessible::installUpdateHandler(recordEvent);
    }
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_form = std::make_unique<RunningWindow>(RunningWindow::shortTimeouts());
        QVERIFY(QTest::qWaitForWindowActive(m_form->window));
        m_form->pointAt(m_server->port());
        for (const char *path : {"/digital/5", "/digital/13", "/mode/13/o"})
            m_form->window->sendPath(QString::fromLatin1(path));
        QTabBar *bar = m_form->tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        m_list = m_form->find<QTreeView>(QStringLiteral("logList"));
        m_reply = m_form->find<QPlainTextEdit>(QStringLiteral("logReply"));
        QVERIFY(m_list && m_reply);
        QTRY_COMPARE(m_list->model()->rowCount(), 3);
    }

    void cleanup()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        m_form.reset();
        m_server.reset();
    }

    // Back into the list from the reply view: the reader is told the row
    // the list stands on, not only the list.
    void enteringTheListSaysTheCurrentRow()
    {
        const QModelIndex second = m_list->model()->index(1, 0);
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, m_list->visualRect(second).center());
        QCOMPARE(m_list->currentIndex().row(), 1);
        m_reply->setFocus();
        QTRY_VERIFY(m_reply->hasFocus());
        heard.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(m_list->hasFocus());
        // The last focus the reader is told of is the row's.
        const auto lastFocus = [] {
            const QStringList focus = heard.filter(QStringLiteral("QAccessible::Focus|"));
            return focus.isEmpty() ? QString() : focus.last();
        };
        QTRY_VERIFY2(lastFocus().endsWith(u"|1"), qPrintable(heard.join('\n')));
        QVERIFY2(lastFocus().contains(u"/digital/13"), qPrintable(lastFocus()));
    }

    void theMenuIsHeardWithItsFirstEntry_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("the menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void theMenuIsHeardWithItsFirstEntry()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QModelIndex first = m_list->model()->index(0, 0);
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, m_list->visualRect(first).center());
        QTRY_VERIFY(m_list->hasFocus());
        heard.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        QTRY_VERIFY2(heard.contains(focusOn(QAccessible::MenuItem, QStringLiteral("Копировать URL"))),
                     qPrintable(heard.join('\n')));
        QVERIFY2(
            !heard
                 .filter(
                     QStringLiteral("PopupMenuStart|%1|Действия со строкой журнала").arg(int(QAccessible::PopupMenu)))
                 .isEmpty(),
            qPrintable(heard.join('\n')));
        // Down goes on to the next entry, and the reader hears it.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTRY_VERIFY2(heard.contains(focusOn(QAccessible::MenuItem, QStringLiteral("Копировать ответ"))),
                     qPrintable(heard.join('\n')));
    }

    // The same keys from the X server, as a keyboard gives them: there the
    // platform makes a context menu event of the menu key too, and the
    // menu still opens once, its first entry active.
    void theMenuFromRealKeys_data()
    {
        QTest::addColumn<QString>("keys"); // as xdotool names them
        QTest::newRow("the menu key") << "Menu";
        QTest::newRow("Shift+F10") << "shift+F10";
    }

    void theMenuFromRealKeys()
    {
        QFETCH(QString, keys);
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs a real X display");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool");
        const QModelIndex first = m_list->model()->index(0, 0);
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, m_list->visualRect(first).center());
        QTRY_VERIFY(m_list->hasFocus());
        heard.clear();
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QTRY_VERIFY2(heard.contains(focusOn(QAccessible::MenuItem, QStringLiteral("Копировать URL"))),
                     qPrintable(heard.join('\n')));
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down")}), 0);
        QTRY_COMPARE(menu->activeAction(), menu->actions().at(1));
        // Down came after all the platform made of the first key: the menu
        // opened once, and Down moved on from its first entry.
        QCOMPARE(QApplication::activePopupWidget(), menu);
        QCOMPARE(heard.filter(QStringLiteral("PopupMenuStart")).size(), 1);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_VERIFY(m_list->hasFocus());
    }

    // The reply view has a caret that the keys move, as a reader follows it line by line.
    void theReplyViewHasACaret()
    {
        m_server->setReply(200, "first line\nsecond line\nthird line");
        m_form->window->sendPath("/lines");
        QTRY_COMPARE(m_list->model()->rowCount(), 4);
        const QModelIndex newest = m_list->model()->index(0, 0);
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, m_list->visualRect(newest).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(m_reply->hasFocus());
        QAccessibleInterface *view = QAccessible::queryAccessibleInterface(m_reply);
        QVERIFY(view && view->textInterface());
        QCOMPARE(view->textInterface()->cursorPosition(), 0);
        heard.clear();
        QTest::keyClick(m_reply, Qt::Key_Down);
        QTRY_COMPARE(view->textInterface()->cursorPosition(), int(QStringLiteral("first line\n").size()));
        QVERIFY2(!heard.filter(QStringLiteral("TextCaretMoved")).isEmpty(), qPrintable(heard.join('\n')));
        int start = 0, end = 0;
        QCOMPARE(view->textInterface()
                     ->textAtOffset(view->textInterface()->cursorPosition(), QAccessible::LineBoundary, &start, &end)
                     .trimmed(),
                 QStringLiteral("second line"));
        QTest::keyClick(m_reply, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(view->textInterface()->cursorPosition(), view->textInterface()->characterCount());
    }

private:
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<RunningWindow> m_form;
    QTreeView *m_list = nullptr;
    QPlainTextEdit *m_reply = nullptr;
};

QTEST_MAIN(LogAccessibleTest)
#include "tst_log_accessible.moc"
