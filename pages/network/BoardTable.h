#pragma once

#include "link/BoardScan.h"

#include <QDateTime>
#include <QTableWidget>

// The table «Платы»: one row per board, name first, as a screen reader
// reads a row; every column in view.
class BoardTable : public QTableWidget
{
    Q_OBJECT
public:
    struct Row {
        QString host;
        quint16 port = 0;
        BoardRecord record;
        QDateTime seen;
        bool saved = false;
        bool found = false; // by this run's scan
        int baud = 0;       // a serial port's row: the rate it is chosen with; `host` is the port
    };

    explicit BoardTable(QWidget *parent = nullptr);

    // Shows `rows` in their order, the current row kept where it was.
    void showRows(const QList<Row> &rows);
};
