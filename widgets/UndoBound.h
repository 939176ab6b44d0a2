#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Keeps a line edit's undo history bounded. QLineEdit records every
// character typed, pasted or removed and lets none go until its text is set,
// so each 32 K paste over a full box added about 1 MiB for good. Past kLimit
// characters changed, the history starts again from the last change, which
// stays undoable. A text the program sets clears it anyway (setText does):
// no box undoes what the program wrote.
class UndoBound : public QObject
{
    Q_OBJECT
public:
    // Characters removed or inserted, twice a full box replaced by another.
    static constexpr int kLimit = 4 * 32767;

    // Watches `box`, which owns it.
    explicit UndoBound(QLineEdit *box);

private:
    void edited(const QString &text);
    void changed(const QString &text);
    void startFrom(const QString &before, const QString &after);

    QLineEdit *m_box;
    QString m_text;           // as it was before the change under way
    int m_selected = 0;       // characters selected before it
    qsizetype m_recorded = 0; // characters changed since the history began
    bool m_edited = false;
};
