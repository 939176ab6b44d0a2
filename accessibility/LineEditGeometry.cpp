#include "accessibility/LineEditGeometry.h"

#include <QLineEdit>
#include <QTextLayout>

namespace LineEditGeometry {

namespace {

// The box's text laid out as the box lays it out, and where the box draws the
// layout's x = 0: found from the caret, the one position the box tells.
struct ShownLine {
    QTextLayout layout;
    QTextLine line;
    qreal shift = 0;

    explicit ShownLine(const QLineEdit *edit)
        : layout(edit->displayText(), edit->font())
    {
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        option.setTextDirection(edit->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return;
        // The caret's rectangle is centred on the caret.
        const QRectF caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        shift = caret.center().x() - line.cursorToX(edit->cursorPosition());
    }
};

} // namespace

QRect characterRect(const QLineEdit *e, int offset)
{
    if (offset < 0 || offset >= e->displayText().size())
        return QRect();
    const ShownLine shown(e);
    if (!shown.line.isValid())
        return QRect();
    const int next = shown.layout.nextCursorPosition(offset);
    const qreal x1 = shown.line.cursorToX(offset) + shown.shift;
    const qreal x2 = shown.line.cursorToX(next) + shown.shift;
    const QRect caret = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRectF local(qMin(x1, x2), caret.y(), qAbs(x2 - x1), caret.height());
    return local.toAlignedRect().translated(e->mapToGlobal(QPoint(0, 0)));
}

int offsetAtPoint(const QLineEdit *e, const QPoint &point)
{
    const QPoint local = e->mapFromGlobal(point);
    if (!e->rect().contains(local))
        return -1;
    const ShownLine shown(e);
    if (!shown.line.isValid())
        return -1;
    const int offset = shown.line.xToCursor(local.x() - shown.shift, QTextLine::CursorOnCharacter);
    return qBound(0, offset, int(e->displayText().size()));
}

} // namespace LineEditGeometry
