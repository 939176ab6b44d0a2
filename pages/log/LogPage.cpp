/*
 * Shows the log as a list of rows, with the current row's reply below it as text and as a JSON
 * tree, and a menu of actions on the row. The model exists from the constructor on, so entries can
 * be added before the page is ever seen; build() makes the views at the first setVisible(true),
 * and code that may run earlier has to allow for a null m_list. From then on a change of the
 * current row, or of its data, leads to showCurrent(), which refills the reply views and sets
 * which actions are enabled. An event filter on the list opens the menu from the keyboard and has
 * the current row spoken on focus.
 */
#include "pages/log/LogPage.h"

#include "arest/ReplyText.h"
#include "pages/log/CurlCommand.h"
#include "pages/log/JsonTree.h"
#include "pages/log/LogModel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

namespace {

QAction *addMenuAction(QMenu *to, const QString &objectName, const QString &caption)
{
    QAction *action = to->addAction(caption);
    action->setObjectName(objectName);
    // Disabled until showCurrent() finds a row the action applies to.
    action->setEnabled(false);
    return action;
}

const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian);
    return locale;
}

} // namespace

LogPage::LogPage(QWidget *parent)
    : QGroupBox(QStringLiteral("Журнал"), parent)
    , m_model(new LogModel(this))
{
    setObjectName(QStringLiteral("logPage"));
    setGeometry(15, 125, 450, 445);
}

void LogPage::setVisible(bool visible)
{
    // A null m_list means that build() has not run yet. It runs before the base class shows the
    // page, because child widgets made under a visible parent stay hidden until shown one by one.
    if (visible && !m_list)
        build();
    QGroupBox::setVisible(visible);
}

void LogPage::build()
{
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("logList"));
    m_list->setAccessibleName(QStringLiteral("Журнал запросов"));
    m_list->setGeometry(10, 20, 430, 205);
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = m_list->header();
    // The five widths below add up to 424, within the list's 430 pixels; stretching would override
    // the last one.
    header->setStretchLastSection(false);
    header->resizeSection(LogModel::Time, 56);
    header->resizeSection(LogModel::Request, 172);
    header->resizeSection(LogModel::Outcome, 96);
    header->resizeSection(LogModel::Bytes, 42);
    header->resizeSection(LogModel::Duration, 58);
    // The time is seen first; a screen reader reads it after what was asked.
    header->moveSection(header->visualIndex(LogModel::Time), 0);

    m_replyText = new QPlainTextEdit(this);
    m_replyText->setObjectName(QStringLiteral("logReply"));
    m_replyText->setAccessibleName(QStringLiteral("Ответ из журнала"));
    m_replyText->setGeometry(10, 230, 430, 95);
    m_replyText->setReadOnly(true);
    // A caret, so that a screen reader reads the reply by line and whole.
    m_replyText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_replyText->setTabChangesFocus(true);

    m_jsonState = new QLabel(this);
    m_jsonState->setObjectName(QStringLiteral("logJsonState"));
    m_jsonState->setGeometry(10, 328, 430, 16);

    m_json = JsonTree::makeView(this);
    m_json->setObjectName(QStringLiteral("logJson"));
    m_json->setAccessibleName(QStringLiteral("Ответ как JSON"));
    m_json->setGeometry(10, 346, 430, 89);
    // Set once here: JsonTree carries the key column's width over each time it replaces the model.
    m_json->header()->resizeSection(0, 160);

    // A menu of its own, not the one Qt runs in a loop of its own for the
    // actions' policy: "Повторить" sends, and the menu key and Shift+F10
    // open it too, wherever the platform makes no context menu of them.
    m_menu = new QMenu(m_list);
    m_menu->setObjectName(QStringLiteral("logMenu"));
    m_menu->setAccessibleName(QStringLiteral("Действия со строкой журнала"));
    m_copyUrl = addMenuAction(m_menu, QStringLiteral("copyUrl"), QStringLiteral("Копировать URL"));
    m_copyReply = addMenuAction(m_menu, QStringLiteral("copyReply"), QStringLiteral("Копировать ответ"));
    m_copyCurl = addMenuAction(m_menu, QStringLiteral("copyCurl"), QStringLiteral("Копировать команду curl"));
    m_resend = addMenuAction(m_menu, QStringLiteral("resend"), QStringLiteral("Повторить"));

    // entry() does not check its row, so the copy actions rely on showCurrent() keeping them
    // disabled while no row is current.
    connect(m_copyUrl, &QAction::triggered, this, [this] { copy(m_model->entry(currentRow()).url); });
    connect(m_copyReply, &QAction::triggered, this,
            [this] { copy(ReplyText::decode(m_model->entry(currentRow()).reply)); });
    connect(m_copyCurl, &QAction::triggered, this,
            [this] { copy(CurlCommand::forUrl(m_model->entry(currentRow()).url)); });
    connect(m_resend, &QAction::triggered, this, [this] {
        if (currentRow() >= 0)
            emit resendRequested(m_model->entry(currentRow()).url);
    });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &LogPage::openMenu);
    m_list->installEventFilter(this);

    // Has to come after setModel(), which gives the view its selection model. Another setModel()
    // would bring a new one without this connection.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &LogPage::showCurrent);
    // A reply let go for newer ones changes the row under the selection.
    connect(m_model, &LogModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        // The current index follows its entry when add() inserts a row above it, so this row and
        // the reported range are both counted after the insert. With no current row it is -1 and
        // lies in no range.
        const int row = currentRow();
        if (row >= from.row() && row <= to.row())
            showCurrent();
    });
    // No signal comes for the starting state, so the hint to choose a row is put up by hand.
    showCurrent();
}

qint64 LogPage::add(const LogEntry &entry)
{
    return m_model->add(entry);
}

void LogPage::showEntry(qint64 number)
{
    const int row = m_model->rowOf(number);
    // Before the page is first shown there is no list to select in, and the request is not
    // remembered for later.
    if (!m_list || row < 0)
        return;
    // Changing the current row also fills the reply views, through currentRowChanged.
    m_list->setCurrentIndex(m_model->index(row, 0));
    m_list->scrollTo(m_model->index(row, 0));
}

void LogPage::setCurrentBoard(const QString &baseUrl)
{
    m_model->setCurrentBoard(baseUrl);
}

bool LogPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_list)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            const QModelIndex current = m_list->currentIndex();
            // visualRect() is in viewport coordinates, as openMenu() expects. Without a current
            // row the null point puts the menu at the viewport's top left corner.
            openMenu(current.isValid() ? m_list->visualRect(current).bottomLeft() : QPoint());
            // The key is taken here, so the list does not act on it as well.
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // After Qt's own focus event for the list, which names no row.
        QTimer::singleShot(0, this, &LogPage::sayCurrentRow);
    }
    // Focus-in is passed on, as the list still has to handle it itself.
    return false;
}

void LogPage::openMenu(const QPoint &at)
{
    // The platform's context menu event for the same key comes after ours.
    if (m_menu->isVisible())
        return;
    // popup() returns at once with the menu open, unlike exec(). It has to come before the
    // windowHandle() calls below, since the menu gets its native window when first shown.
    m_menu->popup(m_list->viewport()->mapToGlobal(at));
    // The reader hears the entry the keys start from. On X the menu's
    // window takes the focus a moment later and the reader turns to the
    // window then: made active before that, the entry would be talked over.
    if (QGuiApplication::platformName() != u"xcb" || QGuiApplication::focusWindow() == m_menu->windowHandle()) {
        activateFirstEntry();
        return;
    }
    // A menu closed before its window got the focus leaves its connection waiting. Ending that one
    // first keeps at most one alive.
    disconnect(m_menuFocus);
    m_menuFocus = connect(qApp, &QGuiApplication::focusWindowChanged, m_menu, [this](QWindow *window) {
        // Another window may get the focus first; the connection then stays and goes on waiting
        // for the menu's.
        if (window != m_menu->windowHandle())
            return;
        disconnect(m_menuFocus);
        if (m_menu->isVisible())
            activateFirstEntry();
    });
}

void LogPage::activateFirstEntry()
{
    const QList<QAction *> actions = m_menu->actions();
    const auto first = std::find_if(actions.begin(), actions.end(), [](QAction *a) { return a->isEnabled(); });
    // An entry the user has reached in the meantime is left active. On a probe's row all entries
    // are disabled and none is made active.
    if (first != actions.end() && !m_menu->activeAction())
        m_menu->setActiveAction(*first);
}

void LogPage::sayCurrentRow()
{
    const QModelIndex current = m_list->currentIndex();
    // This runs from the event loop after the focus event, so the focus may have moved on by now.
    if (!QAccessible::isActive() || !m_list->hasFocus() || !current.isValid())
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list);
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface *cell = table ? table->cellAt(current.row(), current.column()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent focus(m_list, QAccessible::Focus);
    // The child number points the event at the cell rather than at the list as a whole.
    focus.setChild(list->indexOfChild(cell));
    QAccessible::updateAccessibility(&focus);
}

int LogPage::currentRow() const
{
    // Covers calls made before build(), when nothing can be selected.
    if (!m_list)
        return -1;
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void LogPage::copy(const QString &text)
{
    if (currentRow() >= 0)
        QApplication::clipboard()->setText(text);
}

void LogPage::showCurrent()
{
    const int row = currentRow();
    const bool exchange = row >= 0 && m_model->entry(row).kind == LogEntry::Kind::Exchange;
    // The actions are set ahead of the early returns, so they match the row on every path.
    // Repeating needs only a URL, while the curl command also needs a request that went out.
    m_copyUrl->setEnabled(exchange);
    m_copyCurl->setEnabled(exchange && m_model->entry(row).sent);
    m_resend->setEnabled(exchange);
    // A reply let go is an empty array in the model, so without replyKept() the action would copy
    // an empty text.
    m_copyReply->setEnabled(exchange && m_model->entry(row).answered && m_model->replyKept(row));
    // Cleared up front, so that none of the three early returns below leaves the previous row's
    // tree standing.
    JsonTree::clear(m_json);
    if (!exchange) {
        // A probe has no reply, so its outcome takes the text box instead.
        m_replyText->setPlainText(row < 0 ? QString() : m_model->entry(row).outcome);
        m_jsonState->setText(row < 0 ? QStringLiteral("Выберите строку журнала") : QString());
        return;
    }
    const LogEntry &e = m_model->entry(row);
    if (!e.answered) {
        m_replyText->setPlainText(QStringLiteral("Ответа нет: %1").arg(e.outcome));
        m_jsonState->clear();
        return;
    }
    if (!m_model->replyKept(row)) {
        m_replyText->setPlainText(
            QStringLiteral("Ответ уже не хранится: журнал держит не более 16 МиБ ответов, новые вытесняют старые"));
        m_jsonState->clear();
        return;
    }
    bool cut = false;
    QString text = ReplyText::head(e.reply, kShownChars, &cut);
    if (cut)
        text += QStringLiteral("\nПоказаны первые %1 знаков ответа в %2 байт; весь ответ копирует «Копировать ответ»")
                    .arg(russian().toString(kShownChars - 1), russian().toString(e.reply.size()));
    m_replyText->setPlainText(text);

    // The tree is made from the whole reply, not from the shortened text above, which would break
    // off in the middle of the JSON.
    switch (JsonTree::show(m_json, e.reply)) {
    case JsonTree::Shown::Empty: m_jsonState->setText(QStringLiteral("Ответ пуст")); break;
    case JsonTree::Shown::NotJson: m_jsonState->setText(QStringLiteral("Ответ не JSON")); break;
    case JsonTree::Shown::Json: m_jsonState->setText(QStringLiteral("Ответ как JSON:")); break;
    }
}
