#pragma once

#include "link/BoardRequest.h"
#include "link/BoardScan.h"
#include "link/SerialPorts.h"
#include "pages/log/LogEntry.h"
#include "pages/network/BoardTable.h"
#include "pages/network/SavedBoards.h"

#include <QGroupBox>
#include <QHash>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The "Сеть" page: the boards the user saved and those a scan of the local
// network found, one row each; a row chosen becomes the window's host and
// port, and the current host and port can be saved or forgotten.
class NetworkPage : public QGroupBox
{
    Q_OBJECT
public:
    struct Endpoint {
        QString host;
        QString port;
    };
    // `send` puts a path in the window's queue; `current` reads the host and port boxes.
    NetworkPage(PathSender send, std::function<Endpoint()> current, QWidget *parent = nullptr);

    // Built, and the saved list read, the first time it is shown; the
    // machine's serial ports are listed again each time.
    void setVisible(bool visible) override;

    using PortLister = std::function<QList<Serial::PortEntry>()>;
    // Where the serial ports come from (the system's, unless told).
    void setPortLister(PortLister lister) { m_listPorts = std::move(lister); }

public slots:
    // «Остановить», and the window's close.
    void stopScan();

signals:
    // «Выбрать»: these go into the host and port boxes, as if typed.
    void chosen(const QString &host, const QString &port);
    // A board the scan found, for the log.
    void exchanged(const LogEntry &entry);

private:
    using Row = BoardTable::Row;

    void build();
    void choose(int row);
    void remember();
    void save(const QString &host, quint16 port, const BoardRecord &record, const QDateTime &seen);
    void forget();
    void startScan();
    void showProgress();
    void scanFinished(bool stopped);
    void take(const BoardScan::Found &found);
    void takeRecord(const QString &host, quint16 port, const QByteArray &body);
    Row &rowFor(const QString &host, quint16 port);
    bool writeSaved();
    void showRows();
    void listPorts();
    void say(const QString &text);

    PathSender m_send;
    std::function<Endpoint()> m_current;
    PortLister m_listPorts;
    QString m_savedPath;
    QList<Row> m_rows;
    BoardScan *m_scan;
    QTimer *m_progressTimer;
    int m_foundNow = 0;

    // Made by build(), in reading order.
    BoardTable *m_table = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_remember = nullptr;
    QPushButton *m_forget = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_stop = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_note = nullptr;
};
