/*
 * Builds the page's controls on demand, sends paths for a record, a variable or a function call,
 * and shows each reply in its own place. Requests go through ask(), which keeps the kind of
 * question with the handle; takeReply() or takeNoReply() then picks the box by that kind. A record
 * fills the table, and a reply that is not one replaces the table with plain text. m_board names
 * the board whose record is shown, so that noteReplyFrom() can clear the values when another board
 * answers.
 */
#include "pages/board/BoardPage.h"

#include "accessibility/Announcer.h"
#include "arest/Arest.h"
#include "arest/JsonDocument.h"
#include "arest/PathTemplate.h"
#include "arest/ReplyText.h"
#include "pages/board/VariableModel.h"
#include "pages/log/JsonModel.h"
#include "pages/log/JsonTree.h"
#include "widgets/Controls.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Of a reply that is not what was asked for, the text box shows this many
// bytes at most, and a message line this many characters.
constexpr qsizetype kShownBytes = qsizetype(256) * 1024;
constexpr qsizetype kQuoted = 120;
// What a parsed reply may take: a record of 16 MiB, its variables short.
constexpr qint64 kDocumentBytes = qint64(64) * 1024 * 1024;

// A reply's head on one line, for a message.
QString quoted(const QByteArray &body)
{
    // Only the first 480 bytes are decoded, four for each character shown, however large the body
    // is. A text of 121 characters or more becomes its first 119 and an ellipsis, 120 in all. A
    // body of nothing but spaces counts as empty, since simplified() strips them.
    QString text = ReplyText::decode(QByteArrayView(body).first(qMin(body.size(), 4 * kQuoted))).simplified();
    if (text.size() > kQuoted)
        text = text.left(kQuoted - 1) + u'…';
    return text.isEmpty() ? QStringLiteral("ответ пуст") : text;
}

// The reply as a JSON object, or nothing.
std::shared_ptr<const JsonDocument> objectOf(const QByteArray &body)
{
    // An array or a bare number at the root gives null just as broken JSON does, so callers need a
    // single test.
    auto document = JsonDocument::parse(body, kDocumentBytes);
    if (!document->isValid() || document->kind(JsonDocument::kRoot) != JsonDocument::Kind::Object)
        return nullptr;
    return document;
}

// A field of `object` named `key`, or -1.
int field(const JsonDocument &document, int object, const QString &key)
{
    // The view passed to member() points into this array, which has to live until the call
    // returns.
    const QByteArray utf8 = key.toUtf8();
    return document.member(object, std::string_view(utf8.constData(), size_t(utf8.size())));
}

// A run of more than a few lines' worth of characters with no space in it.
bool hasLongRun(const QString &text)
{
    constexpr qsizetype kLongRun = 1000;
    qsizetype run = 0;
    // Any white space, a line break included, starts the count again; the result turns true at the
    // 1001st character of a run.
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongRun)
            return true;
    }
    return false;
}

QLineEdit *addShownBox(QWidget *parent, const QRect &geometry, const QString &objectName, const QString &spoken)
{
    // Two arguments select the other overload, so this does not call itself.
    QLineEdit *box = addShownBox(parent, geometry);
    box->setObjectName(objectName);
    box->setAccessibleName(spoken);
    return box;
}

} // namespace

BoardPage::BoardPage(PathSender send, QWidget *parent)
    : QGroupBox(QStringLiteral("Плата"), parent)
    , m_send(std::move(send))
{
    setObjectName(QStringLiteral("boardPage"));
    setGeometry(15, 125, 450, 445);
}

void BoardPage::setVisible(bool visible)
{
    // m_refresh doubles as the mark that build() has run. takeRecord() may have built the controls
    // before the first showing, and a second build would lay a new set over them.
    if (visible && !m_refresh)
        build();
    // Comes after build(): Qt shows existing children along with their parent, while a child added
    // to a visible parent stays hidden until it is shown itself.
    QGroupBox::setVisible(visible);
}

void BoardPage::build()
{
    m_refresh = addButton(this, {10, 25, 90, 20}, QStringLiteral("Обновить"));
    m_refresh->setObjectName(QStringLiteral("refreshRecord"));
    m_refresh->setAccessibleName(QStringLiteral("Обновить"));
    m_record = addShownBox(this, {110, 25, 330, 20}, QStringLiteral("recordLine"), QStringLiteral("Запись платы"));

    m_variables = new QTableView(this);
    // Parented to the view, so it is deleted together with it.
    m_variableRows = new VariableModel(m_variables);
    m_variables->setModel(m_variableRows);
    m_variables->setObjectName(QStringLiteral("variableTable"));
    m_variables->setAccessibleName(QStringLiteral("Переменные платы"));
    m_variables->setGeometry(10, 55, 430, 250);
    m_variables->horizontalHeader()->setStretchLastSection(true);
    m_variables->horizontalHeader()->resizeSection(0, 200);
    m_variables->verticalHeader()->hide();
    m_variables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_variables->setSelectionMode(QAbstractItemView::SingleSelection);
    m_variables->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to the next control, as everywhere in the window.
    m_variables->setTabKeyNavigation(false);
    JsonTree::speakCurrent(m_variables);

    // In the table's place when the reply is not a record.
    m_asItCame = new QPlainTextEdit(this);
    m_asItCame->setObjectName(QStringLiteral("recordAsItCame"));
    m_asItCame->setAccessibleName(QStringLiteral("Ответ как пришёл"));
    // The same rectangle as the table: showRecord() and showNotRecord() swap the two by hiding one
    // and showing the other.
    m_asItCame->setGeometry(m_variables->geometry());
    m_asItCame->setReadOnly(true);
    m_asItCame->setTabChangesFocus(true);
    m_asItCame->hide();

    m_read = addButton(this, {10, 315, 90, 20}, QStringLiteral("Прочитать"));
    m_read->setObjectName(QStringLiteral("readVariable"));
    m_read->setAccessibleName(QStringLiteral("Прочитать переменную"));
    m_readResult
        = addShownBox(this, {110, 315, 330, 20}, QStringLiteral("readResult"), QStringLiteral("Прочитанное значение"));

    auto *functionLabel = new QLabel(QStringLiteral("Функция"), this);
    functionLabel->setGeometry(10, 350, 90, 20);
    m_function = addEditBox(this, {110, 350, 330, 20}, {});
    m_function->setObjectName(QStringLiteral("functionName"));
    m_function->setAccessibleName(QStringLiteral("Функция"));
    functionLabel->setBuddy(m_function);
    auto *paramsLabel = new QLabel(QStringLiteral("Параметры"), this);
    paramsLabel->setGeometry(10, 378, 90, 20);
    m_params = addEditBox(this, {110, 378, 330, 20}, {});
    m_params->setObjectName(QStringLiteral("functionParams"));
    m_params->setAccessibleName(QStringLiteral("Параметры"));
    paramsLabel->setBuddy(m_params);
    m_call = addButton(this, {10, 410, 90, 20}, QStringLiteral("Вызвать"));
    m_call->setObjectName(QStringLiteral("callFunction"));
    m_call->setAccessibleName(QStringLiteral("Вызвать"));
    m_returnValue
        = addShownBox(this, {110, 410, 330, 20}, QStringLiteral("returnValue"), QStringLiteral("Результат функции"));

    connect(m_refresh, &QPushButton::clicked, this,
            [this] { ask(Asked::Record, {}, QString::fromLatin1(Arest::kRoot)); });
    connect(m_read, &QPushButton::clicked, this, [this] { readRow(m_variables->currentIndex().row()); });
    // Activating a row, with Enter for one, does what the button does for the current row.
    connect(m_variables, &QTableView::activated, this, [this](const QModelIndex &index) { readRow(index.row()); });
    connect(m_call, &QPushButton::clicked, this, [this] {
        // Both as typed: PathTemplate puts the name in literally, and the
        // parameters follow it unfilled.
        const QString name = m_function->text();
        // The name is passed along for the announcement, which then tells of the function called
        // even if the box was edited while the reply was on its way.
        ask(Asked::Function, name,
            PathTemplate::fill(QString::fromLatin1(Arest::kFunction), {name}) + m_params->text());
    });
}

// Sends one path and ties its outcome to the question. The kind and the name are copied into the
// lambda, so several requests may be open at once and finish in any order. With the page as the
// connection's context, Qt drops the connection when the page is destroyed.
void BoardPage::ask(Asked asked, const QString &name, const QString &path)
{
    BoardRequest *request = m_send(path);
    connect(request, &BoardRequest::finished, this, [this, asked, name, request] {
        if (request->answered())
            takeReply(asked, name, request);
        else
            takeNoReply(asked, request->path());
    });
}

void BoardPage::readRow(int row)
{
    // With no current cell the row is -1, and without a document rowCount() is 0. Both must stop
    // here, because name() looks the row up without a check.
    if (row < 0 || row >= m_variableRows->rowCount())
        return;
    const QString name = m_variableRows->name(row);
    ask(Asked::Variable, name, PathTemplate::fill(QString::fromLatin1(Arest::kVariable), {name}));
}

// Only a record sets the board, since it replaces the whole table. The other two replies fill
// their own box and leave m_board as it is.
void BoardPage::takeReply(Asked asked, const QString &name, const BoardRequest *request)
{
    const QString board = request->board();
    switch (asked) {
    case Asked::Record:
        showBoard(board);
        showRecord(request->body());
        break;
    case Asked::Variable: showVariable(name, request->body()); break;
    case Asked::Function: showReturnValue(name, request->body()); break;
    }
}

void BoardPage::takeNoReply(Asked asked, const QString &path)
{
    if (!m_refresh)
        return;
    const QString none = QStringLiteral("Плата не ответила");
    switch (asked) {
    case Asked::Record: m_record->setText(none); break;
    case Asked::Variable: m_readResult->setText(none + QStringLiteral(" на ") + path); break;
    case Asked::Function: m_returnValue->setText(none); break;
    }
}

void BoardPage::takeRecord(const QString &board, const QByteArray &body)
{
    // Builds even while the page is hidden, so the record is already there when the page is first
    // opened.
    if (!m_refresh)
        build();
    showBoard(board);
    showRecord(body);
}

void BoardPage::noteReplyFrom(const QString &board)
{
    // Until a record has named a board there is nothing to compare with. Clearing empties m_board
    // again, so later replies from the new board pass through here without wiping the boxes, until
    // the next record sets it.
    if (!m_refresh || m_board.isEmpty() || board == m_board)
        return;
    // What is shown belongs to another board now.
    showBoard({});
    m_record->clear();
    // Without a document the model has no rows, so the -1 is not used as a node.
    m_variableRows->show(nullptr, -1);
    m_asItCame->clear();
    m_readResult->clear();
    m_returnValue->clear();
}

void BoardPage::showBoard(const QString &board)
{
    m_board = board;
    setTitle(board.isEmpty() ? QStringLiteral("Плата") : QStringLiteral("Плата ") + board);
}

void BoardPage::showRecord(const QByteArray &body)
{
    // Both checks come before any control is touched, so a reply is shown either wholly as a
    // record or wholly as text.
    const std::shared_ptr<const JsonDocument> record = objectOf(body);
    if (!record)
        return showNotRecord(body, QStringLiteral("Ответ не JSON; он показан как пришёл"));
    const int root = JsonDocument::kRoot;
    const int variables = field(*record, root, QStringLiteral("variables"));
    if (variables < 0 || record->kind(variables) != JsonDocument::Kind::Object)
        return showNotRecord(
            body, QStringLiteral("Ответ не запись платы: в нём нет объекта variables; он показан как пришёл"));

    QStringList fields;
    for (const QString &key : {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("hardware")}) {
        // A field the board left out is skipped: a record without hardware gives id, name and the
        // number of variables.
        if (const int node = field(*record, root, key); node >= 0)
            fields << key + QStringLiteral(": ") + VariableModel::valueText(*record, node);
    }
    const int count = record->childCount(variables);
    fields << (count == 0 ? QStringLiteral("переменных нет") : QStringLiteral("переменных: %1").arg(count));
    m_record->setText(fields.join(QStringLiteral(", ")));
    // setText() leaves the cursor at the end, which would scroll a long line to its tail; position
    // 0 brings its start into view.
    m_record->setCursorPosition(0);

    m_variableRows->show(record, variables);
    // Must follow show(), whose model reset drops the view's current cell. An empty table has no
    // first cell to choose.
    if (count > 0)
        JsonTree::setCurrent(m_variables, m_variableRows->index(0, 0));
    m_asItCame->hide();
    m_variables->show();
}

void BoardPage::showNotRecord(const QByteArray &body, const QString &why)
{
    m_record->setText(why);
    m_record->setCursorPosition(0);
    // The cut is made in bytes, before decoding, so a huge reply costs no more than its first
    // 262144 bytes. One of 300000 gets the closing line with both numbers; one of exactly 262144
    // does not.
    QString text = ReplyText::decode(QByteArrayView(body).first(qMin(body.size(), kShownBytes)));
    if (body.size() > kShownBytes)
        text += QStringLiteral("\n… показаны первые %1 байт из %2").arg(kShownBytes).arg(body.size());
    // Qt looks for a word boundary across the whole of a long unbroken run
    // before it breaks it anywhere: 1.5 s for 256 KiB. Such a run is broken
    // anywhere in either mode, so only the words of a text with one change.
    m_asItCame->setWordWrapMode(hasLongRun(text) ? QTextOption::WrapAnywhere
                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Set after the wrap mode, so the new text is not laid out under the mode chosen for the
    // previous reply.
    m_asItCame->setPlainText(text);
    // Emptied as well as hidden: with no rows left, the read button finds no variable of the
    // previous record to ask for.
    m_variableRows->show(nullptr, -1);
    m_variables->hide();
    m_asItCame->show();
}

void BoardPage::showVariable(const QString &name, const QByteArray &body)
{
    const std::shared_ptr<const JsonDocument> reply = objectOf(body);
    // The value is looked up under the name that was asked for. A reply that is not a JSON object
    // and one that lacks the field both end as -1 and share one message.
    const int node = reply ? field(*reply, JsonDocument::kRoot, name) : -1;
    if (node < 0) {
        m_readResult->setText(QStringLiteral("В ответе нет %1: %2").arg(name, quoted(body)));
        m_readResult->setCursorPosition(0);
        Announcer::of(window())->announce(QStringLiteral("В ответе нет ") + name);
        return;
    }
    const QString value = VariableModel::valueText(*reply, node);
    // The table may have been refilled while the request was on its way, so the row is found by
    // name rather than remembered from the time of asking. A variable no longer listed still gets
    // its value into the box below.
    if (const int row = m_variableRows->rowOf(name); row >= 0)
        m_variableRows->setValue(row, value);
    m_readResult->setText(name + QStringLiteral(": ") + value);
    m_readResult->setCursorPosition(0);
    Announcer::of(window())->announce(name + u' ' + spokenValue(*reply, node));
}

void BoardPage::showReturnValue(const QString &function, const QByteArray &body)
{
    const std::shared_ptr<const JsonDocument> reply = objectOf(body);
    // Unlike a variable, the result has a fixed field name; `function` is used only in the spoken
    // text.
    const int node = reply ? field(*reply, JsonDocument::kRoot, QStringLiteral("return_value")) : -1;
    if (node < 0) {
        m_returnValue->setText(QStringLiteral("В ответе нет return_value: %1").arg(quoted(body)));
        Announcer::of(window())->announce(QStringLiteral("В ответе нет return_value"));
    } else {
        m_returnValue->setText(QStringLiteral("return_value: ") + VariableModel::valueText(*reply, node));
        Announcer::of(window())->announce(function + QStringLiteral(" вернула ") + spokenValue(*reply, node));
    }
    // Serves both branches, as either text may be wider than the box.
    m_returnValue->setCursorPosition(0);
}

// An object or array is told by its kind and number of children; any other value is spoken with
// the same text the box shows.
QString BoardPage::spokenValue(const JsonDocument &document, int node)
{
    // Said in words where its JSON would be read out sign by sign.
    if (document.isContainer(node))
        return JsonModel::spokenContainer(document.kind(node), document.childCount(node));
    return VariableModel::valueText(document, node);
}
