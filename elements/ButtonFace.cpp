#include "ButtonFace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

namespace {
// Enough for up, down, focused and not; an older look is made again if needed.
constexpr std::size_t kFacesKept = 6;
} // namespace

ButtonFace::ButtonFace(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

void ButtonFace::paintEvent(QPaintEvent *event)
{
    if (m_takingBackground)
        return; // the button is no part of what lies beneath it
    if (m_background.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter(this).drawPixmap(0, 0, face(option));
}

void ButtonFace::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        takeBackground();
    QPushButton::mousePressEvent(event);
}

void ButtonFace::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        takeBackground();
    QPushButton::keyPressEvent(event);
}

void ButtonFace::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::ParentChange:
    case QEvent::LayoutDirectionChange:
        forget();
        break;
    default:
        break;
    }
    QPushButton::changeEvent(event);
}

void ButtonFace::moveEvent(QMoveEvent *event)
{
    forget();
    QPushButton::moveEvent(event);
}

void ButtonFace::resizeEvent(QResizeEvent *event)
{
    forget();
    QPushButton::resizeEvent(event);
}

void ButtonFace::showEvent(QShowEvent *event)
{
    forget();
    QPushButton::showEvent(event);
}

void ButtonFace::hideEvent(QHideEvent *event)
{
    forget();
    QPushButton::hideEvent(event);
}

void ButtonFace::takeBackground()
{
    if (!m_background.isNull() || !isVisible() || !styleDrawsStill() || coveredFromAbove())
        return;
    // At a fractional ratio the backing store's rounding is its own affair.
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio))
        return;
    QPixmap background(size() * ratio);
    background.setDevicePixelRatio(ratio);
    background.fill(Qt::black);
    QWidget *top = window();
    m_takingBackground = true;
    top->render(&background, QPoint(), QRegion(QRect(mapTo(top, QPoint()), size())),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_takingBackground = false;
    m_background = background;
    // From here on it paints every pixel of itself, so a repaint stops here.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool ButtonFace::styleDrawsStill()
{
    // Some styles fade a button from one state into the next, painting frames
    // in between; a face kept from such a paint would be a frame, not the
    // state. Fusion, bare or under a style sheet, draws each state at once.
    static const bool still =
        QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    return still;
}

bool ButtonFace::coveredFromAbove() const
{
    // A sibling above, at any level, would be painted into the background and
    // then under the face; such a button keeps painting as a plain one.
    QRect area = rect();
    for (const QWidget *w = this; !w->isWindow(); w = w->parentWidget()) {
        area.translate(w->pos());
        const QObjectList &siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            const auto *s = qobject_cast<const QWidget *>(siblings.at(i));
            if (s && !s->isWindow() && s->isVisible() && s->geometry().intersects(area))
                return true;
        }
    }
    return false;
}

const QPixmap &ButtonFace::face(const QStyleOptionButton &option)
{
    // A new caption or icon comes without an event; everything else that
    // changes a face forgets them all (changeEvent).
    for (const Face &f : m_faces) {
        if (f.state == option.state && f.text == option.text && f.icon == option.icon.cacheKey())
            return f.pixmap;
    }
    QPixmap pixmap = m_background;
    {
        // Set up as the widget sets up a painter of its own.
        QPainter p(&pixmap);
        p.setPen(QPen(palette().brush(foregroundRole()), 1));
        p.setBackground(palette().brush(backgroundRole()));
        p.setFont(font());
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    }
    if (m_faces.size() >= kFacesKept)
        m_faces.erase(m_faces.begin());
    m_faces.push_back({option.state, option.text, option.icon.cacheKey(), pixmap});
    return m_faces.back().pixmap;
}

void ButtonFace::forget()
{
    if (m_background.isNull())
        return;
    m_background = QPixmap();
    m_faces.clear();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}
