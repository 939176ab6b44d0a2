#pragma once

#include <QValidator>

class QLineEdit;

// Keeps a line edit's text whole, however it gets there (typed, pasted or
// set): only what precedes a NUL stays, as an edit box shows no more, and a
// text cut at the box's length limit never ends in half a character. Every
// text is acceptable otherwise.
class WholeTextValidator : public QValidator
{
    Q_OBJECT
public:
    // Validates for `box`, which owns it.
    explicit WholeTextValidator(QLineEdit *box);

    State validate(QString &text, int &cursor) const override;

private:
    QLineEdit *m_box;
};
