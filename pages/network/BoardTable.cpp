/*
 * Fills a read-only table with one row per board, in the order given. The constructor sets up the
 * columns and the behaviour once; showRows() can then be called repeatedly, writing the new list
 * over the old and reusing the cells already there. The Column enum, the header labels, the widths
 * and the cells array share one order and have to change together.
 */
#include "pages/network/BoardTable.h"

#include "pages/network/ShownText.h"

#include <QHeaderView>

namespace {

enum Column { Name, Id, Hardware, Address, Port, Seen, Saved, Columns };

QString seenText(const QDateTime &seen)
{
    if (!seen.isValid())
        return {};
    // The choice is made when the rows are filled: a time shown as today's gets its date at the
    // first showRows() after midnight.
    return seen.date() == QDate::currentDate() ? seen.toString(QStringLiteral("HH:mm:ss"))
                                               : seen.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

BoardTable::BoardTable(QWidget *parent)
    : QTableWidget(0, Columns, parent)
{
    setObjectName(QStringLiteral("boardTable"));
    setAccessibleName(QStringLiteral("Платы"));
    setHorizontalHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Id"), QStringLiteral("Оборудование"),
                               QStringLiteral("Адрес"), QStringLiteral("Порт"), QStringLiteral("Замечена"),
                               QStringLiteral("Сохранена")});
    verticalHeader()->hide();
    // Every column in view: a screen reader reads a row's visible cells only.
    constexpr int kWidths[Columns - 1] = {95, 35, 65, 75, 40, 55};
    // The six widths add up to 365; the last column has none and stretches over what is left.
    for (int column = 0; column < Columns - 1; ++column)
        horizontalHeader()->resizeSection(column, kWidths[column]);
    horizontalHeader()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to the next control, as everywhere in the window.
    setTabKeyNavigation(false);
}

void BoardTable::showRows(const QList<Row> &rows)
{
    // Read before setRowCount(), which may remove the current row.
    const int current = currentRow();
    setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const Row &row = rows.at(i);
        // A non-zero baud is shown in the port column in place of the port.
        const QString cells[Columns] = {
            ShownText::escaped(row.record.name),
            ShownText::escaped(row.record.id),
            ShownText::escaped(row.record.hardware),
            ShownText::escaped(row.host),
            QString::number(row.baud ? row.baud : row.port),
            seenText(row.seen),
            row.saved ? QStringLiteral("да") : QStringLiteral("нет"),
        };
        for (int column = 0; column < Columns; ++column) {
            QTableWidgetItem *cell = item(i, column);
            // A cell never filled has no item yet. setItem() hands the new one to the table, which
            // deletes it with its row.
            if (!cell) {
                cell = new QTableWidgetItem;
                setItem(i, column, cell);
            }
            if (cell->text() != cells[column])
                cell->setText(cells[column]);
        }
    }
    // The position is restored, not the board: if the order changed, another board is now current.
    if (current >= 0 && current < rowCount())
        setCurrentCell(current, currentColumn());
}
