#include "pages/log/LogPage.h"

#include "arest/ReplyText.h"
#include "pages/log/CurlCommand.h"
#include "pages/log/JsonTree.h"
#include "pages/log/LogModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QTreeWidget>

namespace {

QAction *addMenuAction(QWidget *to, const QString &objectName, const QString &caption)
{
    auto *action = new QAction(caption, to);
    action->setObjectName(objectName);
    action->setEnabled(false);
    to->addAction(action);
    return action;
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
    header->setStretchLastSection(false);
    header->resizeSection(LogModel::Time, 56);
    header->resizeSection(LogModel::Request, 172);
    header->resizeSection(LogModel::Outcome, 96);
    header->resizeSection(LogModel::Bytes, 42);
    header->resizeSection(LogModel::Duration, 58);

    m_replyText = new QPlainTextEdit(this);
    m_replyText->setObjectName(QStringLiteral("logReply"));
    m_replyText->setAccessibleName(QStringLiteral("Ответ из журнала"));
    m_replyText->setGeometry(10, 230, 430, 95);
    m_replyText->setReadOnly(true);
    m_replyText->setTabChangesFocus(true);

    m_jsonState = new QLabel(this);
    m_jsonState->setObjectName(QStringLiteral("logJsonState"));
    m_jsonState->setGeometry(10, 328, 430, 16);

    m_json = new QTreeWidget(this);
    m_json->setObjectName(QStringLiteral("logJson"));
    m_json->setAccessibleName(QStringLiteral("Ответ как JSON"));
    m_json->setGeometry(10, 346, 430, 89);
    m_json->setColumnCount(2);
    m_json->setHeaderLabels({QStringLiteral("Ключ"), QStringLiteral("Значение")});
    m_json->header()->resizeSection(0, 160);

    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_copyUrl = addMenuAction(m_list, QStringLiteral("copyUrl"), QStringLiteral("Копировать URL"));
    m_copyReply = addMenuAction(m_list, QStringLiteral("copyReply"), QStringLiteral("Копировать ответ"));
    m_copyCurl = addMenuAction(m_list, QStringLiteral("copyCurl"), QStringLiteral("Копировать команду curl"));
    m_resend = addMenuAction(m_list, QStringLiteral("resend"), QStringLiteral("Повторить"));

    connect(m_copyUrl, &QAction::triggered, this, [this] { copy(m_model->entry(currentRow()).url); });
    connect(m_copyReply, &QAction::triggered, this, [this] {
        copy(ReplyText::decode(m_model->entry(currentRow()).reply));
    });
    connect(m_copyCurl, &QAction::triggered, this, [this] {
        copy(CurlCommand::forUrl(m_model->entry(currentRow()).url));
    });
    connect(m_resend, &QAction::triggered, this, [this] {
        if (currentRow() >= 0)
            emit resendRequested(m_model->entry(currentRow()).url);
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &LogPage::showCurrent);
    // A reply let go for newer ones changes the row under the selection.
    connect(m_model, &LogModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        const int row = currentRow();
        if (row >= from.row() && row <= to.row())
            showCurrent();
    });
    showCurrent();
}

qint64 LogPage::add(const LogEntry &entry)
{
    return m_model->add(entry);
}

void LogPage::showEntry(qint64 number)
{
    const int row = m_model->rowOf(number);
    if (!m_list || row < 0)
        return;
    m_list->setCurrentIndex(m_model->index(row, 0));
    m_list->scrollTo(m_model->index(row, 0));
}

int LogPage::currentRow() const
{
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
    m_copyUrl->setEnabled(exchange);
    m_copyCurl->setEnabled(exchange);
    m_resend->setEnabled(exchange);
    m_copyReply->setEnabled(exchange && m_model->entry(row).answered && m_model->replyKept(row));
    m_json->clear();
    if (!exchange) {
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
        m_replyText->setPlainText(QStringLiteral("Ответ уже не хранится: журнал держит не более 16 МиБ ответов, новые вытесняют старые"));
        m_jsonState->clear();
        return;
    }
    QString text = ReplyText::decode(QByteArrayView(e.reply).first(qMin(e.reply.size(), kShownBytes)));
    if (e.reply.size() > kShownBytes)
        text += QStringLiteral("\n… показаны первые %1 байт из %2; весь ответ копирует «Копировать ответ»")
                    .arg(QLocale(QLocale::Russian).toString(kShownBytes), QLocale(QLocale::Russian).toString(e.reply.size()));
    m_replyText->setPlainText(text);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(e.reply, &error);
    if (error.error != QJsonParseError::NoError) {
        m_jsonState->setText(e.reply.isEmpty() ? QStringLiteral("Ответ пуст") : QStringLiteral("Ответ не JSON"));
        return;
    }
    m_jsonState->setText(QStringLiteral("Ответ как JSON:"));
    JsonTree::fill(m_json, document);
}
