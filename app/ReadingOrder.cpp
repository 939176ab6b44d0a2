/*
 * Orders the Tab chain by where the controls lie and decides which keys move the focus. The chain
 * is built once from the positions at the time of the call, so controls added or moved later need
 * another call. For the keys, MainWindow asks focusStep first, then keepsItsArrows.
 */
#include "app/ReadingOrder.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace {

bool takesTabFocus(const QWidget *w)
{
    // A proxy receives the focus in its widget's place, so the policy of the last one counts.
    const QWidget *target = w;
    while (target->focusProxy())
        target = target->focusProxy();
    return target->focusPolicy() & Qt::TabFocus;
}

// Hidden controls are listed too; the focus chain passes over them while hidden.
void collect(QWidget *parent, QList<QWidget *> &out)
{
    QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Rows are exact: a control at y 10 precedes one at y 11 even if it lies further right.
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
        collect(child, out);
    }
}

} // namespace

void ReadingOrder::setTabOrder(QWidget *root)
{
    QList<QWidget *> order;
    collect(root, order);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

int ReadingOrder::focusStep(const QKeyEvent *event)
{
    // Shift+Left gives 0, while an arrow on the keypad still steps.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp: return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown: return 1;
    default: return 0;
    }
}

bool ReadingOrder::keepsItsArrows(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
            || qobject_cast<const QTextEdit *>(widget))
            return true;
    }
    return false;
}
