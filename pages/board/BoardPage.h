#pragma once

#include <QGroupBox>
#include <QQueue>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The "Плата" page: the board's own record (id, name, hardware and its
// variables, from "/"), each variable read again alone ("/NAME"), and a
// call of one of its functions ("/NAME?params=TEXT").
class BoardPage : public QGroupBox
{
    Q_OBJECT
public:
    explicit BoardPage(QWidget *parent = nullptr);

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

    void ask(Asked asked, const QString &name, const QString &path);
    bool takeWaited(const QString &path, Request *request);
    void readRow(int row);
    void showRecord(const QByteArray &body);
    void showVariable(const QString &name, const QByteArray &body);
    void showReturnValue(const QByteArray &body);
    void showNotRecord(const QByteArray &body, const QString &why);

    QPushButton *m_refresh;
    QLineEdit *m_record;
    QTableWidget *m_variables;
    QPlainTextEdit *m_asItCame;
    QPushButton *m_read;
    QLineEdit *m_readResult;
    QLineEdit *m_function;
    QLineEdit *m_params;
    QPushButton *m_call;
    QLineEdit *m_returnValue;

    QQueue<Request> m_waiting;
};
