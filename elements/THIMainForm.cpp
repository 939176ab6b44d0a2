#include "THIMainForm.h"

#include "Look.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace {

bool takesTabFocus(const QWidget *w)
{
    const QWidget *target = w;
    while (target->focusProxy())
        target = target->focusProxy();
    return target->focusPolicy() & Qt::TabFocus;
}

// Reading order: siblings top to bottom, then left to right (ties keep their
// creation order), each control's own children right after it. Hidden
// controls are listed too; the focus chain passes over them while hidden.
void collectInReadingOrder(QWidget *parent, QList<QWidget *> &out)
{
    QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    std::stable_sort(children.begin(), children.end(), [](const QWidget *a, const QWidget *b) {
        const QPoint pa = a->pos();
        const QPoint pb = b->pos();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    for (QWidget *child : std::as_const(children)) {
        if (child->isWindow())
            continue;
        if (takesTabFocus(child))
            out << child;
        collectInReadingOrder(child, out);
    }
}

// Arrow keys and Page Up / Page Down that the focused control left unused.
int focusStep(const QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier)
        return 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        return 1;
    default:
        return 0;
    }
}

} // namespace

class MainFormWidget : public QWidget
{
public:
    MainFormWidget(THIMainForm *form, const QSize &outerSize) : m_form(form), m_outer(outerSize) {}

    // Tab, Shift+Tab and the spare arrow keys walk the controls in reading
    // order rather than creation order; the chain wraps at its ends.
    void arrangeTabOrder()
    {
        QList<QWidget *> order;
        collectInReadingOrder(this, order);
        for (qsizetype i = 1; i < order.size(); ++i)
            QWidget::setTabOrder(order[i - 1], order[i]);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Once: a restore from minimized shows the window again, and must
        // not undo where the user has put it since.
        if (!m_fitted)
            fitOuterSize();
    }

    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        // The frame's extent is known only once the window manager has framed us.
        if (!m_fitted)
            fitOuterSize();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys reach the window only when no control on the way took them.
        if (const int step = focusStep(event)) {
            focusNextPrevChild(step > 0);
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent *event) override
    {
        m_form->onClose();
        Delivery::setOn(false);
        event->accept();
    }

private:
    void fitOuterSize()
    {
        const QSize frame = frameGeometry().size() - geometry().size();
        if (frame.isNull() && QGuiApplication::platformName() == u"xcb")
            return;
        m_fitted = true;
        resize(m_outer - frame);
        move(0, 0);
    }

    THIMainForm *m_form;
    QSize m_outer;
    bool m_fitted = false;
};

THIMainForm::THIMainForm(const QString &caption, const QSize &outerSize, const QIcon &icon)
    : m_widget(new MainFormWidget(this, outerSize))
{
    m_widget->setWindowTitle(caption);
    m_widget->setWindowIcon(icon);
    m_widget->setFont(Look::font());
    // A guess at a classic frame until the real one is known.
    m_widget->resize(outerSize - QSize(8, 31));
    m_widget->move(0, 0);
}

THIMainForm::~THIMainForm()
{
    delete m_widget;
}

void THIMainForm::start()
{
    m_widget->arrangeTabOrder();
    Delivery::setOn(true);
    onStart();
    m_widget->show();
}

QWidget *THIMainForm::widget() const
{
    return m_widget;
}
