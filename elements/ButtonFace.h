#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QStyle>

#include <vector>

// A push button that, once pressed, paints itself from pixmaps: what the
// window shows beneath it, taken once, and its face drawn by the style over
// that, once per look. Qt repaints a button at once on press and on release,
// before the click is handled; this way each of those paints is one small
// image, not the button and every widget beneath it. Until the first press,
// and after anything that may change the look, it paints as a plain button.
class ButtonFace : public QPushButton
{
public:
    ButtonFace(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Face
    {
        QStyle::State state;
        QString text;
        qint64 icon;
        QPixmap pixmap;
    };

    void takeBackground();
    static bool styleDrawsStill();
    bool coveredFromAbove() const;
    const QPixmap &face(const QStyleOptionButton &option);
    void forget();

    QPixmap m_background;
    std::vector<Face> m_faces;
    bool m_takingBackground = false;
};
