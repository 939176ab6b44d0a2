/*
 * Builds the page's GPIO rows from a fixed table with the IR row below them, and passes the rows'
 * path requests on as its own signal. Results come back by another way: takeExchange() picks the
 * pin out of the path of an exchange, finds its row and sets the lamp there. A click alone
 * therefore changes no lamp.
 */
#include "pages/commands/CommandsPage.h"

#include "pages/commands/GpioRow.h"
#include "pages/commands/IrRow.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

struct Row {
    int pin;
    int top;
};

// In the order they are made, which is their stacking order: GPIO13's row
// reaches one pixel into GPIO14's, which lies above it.
constexpr Row kRows[] = {
    {4, 100}, {5, 135}, {0, 30}, {2, 65}, {15, 270}, {13, 205}, {12, 170}, {14, 235}, {16, 305},
};
constexpr int kIrRowTop = 340;

} // namespace

CommandsPage::CommandsPage(QWidget *parent)
    : QGroupBox(QStringLiteral("Команды"), parent)
{
    setObjectName(QStringLiteral("commandsPage"));
    setGeometry(15, 125, 450, 445);
    for (const Row &r : kRows) {
        auto *row = new GpioRow(r.pin, r.top, this);
        connect(row, &GpioRow::pathRequested, this, &CommandsPage::pathRequested);
        m_rows << row;
    }
    auto *ir = new IrRow(kIrRowTop, this);
    connect(ir, &IrRow::pathRequested, this, &CommandsPage::pathRequested);
}

QList<int> CommandsPage::pins()
{
    QList<Row> rows(std::begin(kRows), std::end(kRows));
    // The table is in stacking order, so the tops decide: 30, 65, 100 and on to 305 give pins 0,
    // 2, 4, 5, 12, 13, 14, 15, 16.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.top < b.top; });
    QList<int> pins;
    for (const Row &r : rows)
        pins << r.pin;
    return pins;
}

void CommandsPage::takeExchange(const QString &target, int status, const QByteArray &body)
{
    if (status != 200)
        return;
    // Only the plain forms the rows send: a pin the board would read
    // otherwise ("/digital/05") is not guessed at.
    static const QRegularExpression digital(QStringLiteral("^/digital/(\\d+)(?:/([01]))?$"));
    const QString path = target.startsWith(u'/') ? target : QUrl(target).path();
    const QRegularExpressionMatch match = digital.match(path);
    if (!match.hasMatch())
        return;
    // Pins are compared as text, so "05" matches no row.
    const auto row
        = std::find_if(m_rows.begin(), m_rows.end(), [&](GpioRow *r) { return r->pin() == match.captured(1); });
    if (row == m_rows.end())
        return;
    // A path with a level was a write: the level is taken from the path and the body is not read.
    if (match.hasCaptured(2))
        return (*row)->showLevel(match.captured(2) == u"1", QStringLiteral("записано"));
    const QJsonValue level = QJsonDocument::fromJson(body).object().value(u"return_value");
    // A body that is not JSON, or lacks the number, leaves the lamp as it was.
    if (level.isDouble() && (level.toDouble() == 0 || level.toDouble() == 1))
        (*row)->showLevel(level.toDouble() == 1, QStringLiteral("прочитано"));
}
