#pragma once

#include <QGroupBox>
#include <QQueue>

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
    explicit BoardPage(QWidget *parent = nullptr);

    // Its controls are made the first time it is shown: most users never
    // open it, and a table view costs start-up time.
    void setVisible(bool visible) override;

signals:
    void pathRequested(const QString &path);

public slots:
    // The outcome of the exchange for `path`, which may have come from any
    // page: this one takes only what it asked for, in the order it asked.
    void takeReply(const QString &path, const QByteArray &body);
    void takeNoReply(const QString &path);

private:
    enum class Asked { Record, Variable, Function };
    struct Request {
        QString path;
        Asked asked;
        QString name; // of the variable or function
    };

    void build();
    void ask(Asked asked, const QString &name, const QString &path);
    bool takeWaited(const QString &path, Request *request);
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

    QQueue<Request> m_waiting;
};
