#pragma once

#include <QWidget>

class QLabel;
class Led;

// The strip a row of the Commands page sits on: a one-pixel raised bevel
// just inside a one-pixel border in the panel's own colour, on the button
// face colour. Qt's raised frames put the bevel on the outermost pixel.
class RowPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLeft = 5;
    static constexpr int kWidth = 431;
    static constexpr int kHeight = 31;

    // Placed at the row's top on `page`.
    RowPanel(int top, QWidget *page);

protected:
    void paintEvent(QPaintEvent *event) override;

    // The row's lamp, at its left end.
    Led *addLed();
    // A label as wide as its text, from `topLeft`.
    QLabel *addLabel(const QString &text, QPoint topLeft);
};
