#pragma once

#include "link/BoardRequest.h"

#include <QGroupBox>

class JsonDocument;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class VariableModel;

// The "Плата" page: the board's own record (id, name, hardware and its
// variables, from "/"), each variable read again alone ("/NAME"), and a
// call of one of its functions ("/NAME?params=TEXT").
class BoardPage : public QGroupBox
{
    Q_OBJECT
public:
    // Sends its paths through `send`, and takes the replies by their handles.
    explicit BoardPage(PathSender send, QWidget *parent = nullptr);

    // Its controls are made the first time it is shown: most users never
    // open it, and a table view costs start-up time.
    void setVisible(bool visible) override;

public slots:
    // A record another control fetched ("Тест") from `board` ("host:port").
    void takeRecord(const QString &board, const QByteArray &body);
    // A reply came from `board`: values shown for another board are cleared.
    void noteReplyFrom(const QString &board);

private:
    enum class Asked { Record, Variable, Function };

    void build();
    void ask(Asked asked, const QString &name, const QString &path);
    void takeReply(Asked asked, const QString &name, const BoardRequest *request);
    void takeNoReply(Asked asked, const QString &path);
    void showBoard(const QString &board);
    void readRow(int row);
    void showRecord(const QByteArray &body);
    void showVariable(const QString &name, const QByteArray &body);
    void showReturnValue(const QString &function, const QByteArray &body);
    static QString spokenValue(const JsonDocument &document, int node);
    void showNotRecord(const QByteArray &body, const QString &why);

    // Made by build(), in reading order: made later than the window's other
    // controls, they come last in its focus chain, and in this order.
    QPushButton *m_refresh = nullptr;
    QLineEdit *m_record = nullptr;
    QTableView *m_variables = nullptr;
    VariableModel *m_variableRows = nullptr;
    QPlainTextEdit *m_asItCame = nullptr;
    QPushButton *m_read = nullptr;
    QLineEdit *m_readResult = nullptr;
    QLineEdit *m_function = nullptr;
    QLineEdit *m_params = nullptr;
    QPushButton *m_call = nullptr;
    QLineEdit *m_returnValue = nullptr;

    PathSender m_send;
    QString m_board; // "host:port" whose values are shown; empty for none
};
