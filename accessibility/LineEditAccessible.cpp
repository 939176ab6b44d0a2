#include "LineEditAccessible.h"

#include "TextUnits.h"

#include <QLineEdit>
#include <QTextLayout>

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

LineEditAccessible::LineEditAccessible(QLineEdit *edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

QLineEdit *LineEditAccessible::edit() const
{
    return static_cast<QLineEdit *>(widget());
}

QString LineEditAccessible::shownText() const
{
    switch (edit()->echoMode()) {
    case QLineEdit::Normal:
        return edit()->text();
    case QLineEdit::NoEcho:
        return QString();
    default:
        return edit()->displayText();
    }
}

bool LineEditAccessible::editable() const
{
    return !edit()->isReadOnly();
}

void *LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LineEditAccessible::state() const
{
    // As Qt's own: editable even when read-only, which says it apart.
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = edit()->isReadOnly();
    state.selectableText = true;
    if (edit()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    return state;
}

QString LineEditAccessible::text(QAccessible::Text kind) const
{
    QString result;
    if (kind == QAccessible::Value)
        result = shownText();
    if (result.isEmpty())
        result = QAccessibleWidget::text(kind);
    if (result.isEmpty() && kind == QAccessible::Description)
        result = edit()->placeholderText();
    return result;
}

void LineEditAccessible::setText(QAccessible::Text kind, const QString &text)
{
    if (kind != QAccessible::Value) {
        QAccessibleWidget::setText(kind, text);
        return;
    }
    putText(0, int(edit()->text().size()), text);
}

void LineEditAccessible::selection(int index, int *start, int *end) const
{
    *start = *end = -1;
    if (index != 0 || !edit()->hasSelectedText())
        return;
    *start = edit()->selectionStart();
    *end = edit()->selectionEnd();
}

int LineEditAccessible::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int start, int end)
{
    // A line edit has one selection: a new one takes its place.
    setSelection(0, start, end);
}

void LineEditAccessible::removeSelection(int index)
{
    if (index == 0)
        edit()->deselect();
}

void LineEditAccessible::setSelection(int index, int start, int end)
{
    const int length = characterCount();
    start = TextUnits::resolveOffset(start, length, cursorPosition());
    end = TextUnits::resolveOffset(end, length, cursorPosition());
    if (index != 0 || start < 0 || end < 0)
        return;
    edit()->setSelection(start, end - start);
}

int LineEditAccessible::cursorPosition() const
{
    return edit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position)
{
    position = TextUnits::resolveOffset(position, characterCount(), cursorPosition());
    if (position >= 0)
        edit()->setCursorPosition(position);
}

QString LineEditAccessible::text(int start, int end) const
{
    const QString shown = shownText();
    const int length = int(shown.size());
    if (end == -1)
        end = length;
    start = qBound(0, start, length);
    end = qBound(start, end, length);
    return shown.mid(start, end - start);
}

namespace {

QString unitText(const QString &text, TextUnits::Range range, int *start, int *end)
{
    *start = range.start;
    *end = range.end;
    if (range.start < 0)
        return QString();
    return text.mid(range.start, range.end - range.start);
}

} // namespace

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType kind,
                                             int *start, int *end) const
{
    const QString shown = shownText();
    offset = TextUnits::resolveOffset(offset, int(shown.size()), cursorPosition());
    return unitText(shown, TextUnits::before(shown, kind, offset), start, end);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType kind,
                                            int *start, int *end) const
{
    const QString shown = shownText();
    offset = TextUnits::resolveOffset(offset, int(shown.size()), cursorPosition());
    return unitText(shown, TextUnits::after(shown, kind, offset), start, end);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType kind,
                                         int *start, int *end) const
{
    const QString shown = shownText();
    offset = TextUnits::resolveOffset(offset, int(shown.size()), cursorPosition());
    return unitText(shown, TextUnits::at(shown, kind, offset), start, end);
}

int LineEditAccessible::characterCount() const
{
    return int(shownText().size());
}

QRect LineEditAccessible::characterRect(int offset) const
{
    const QLineEdit *e = edit();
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

int LineEditAccessible::offsetAtPoint(const QPoint &point) const
{
    const QLineEdit *e = edit();
    const QPoint local = e->mapFromGlobal(point);
    if (!e->rect().contains(local))
        return -1;
    const ShownLine shown(e);
    if (!shown.line.isValid())
        return -1;
    const int offset = shown.line.xToCursor(local.x() - shown.shift, QTextLine::CursorOnCharacter);
    return qBound(0, offset, int(e->displayText().size()));
}

void LineEditAccessible::scrollToSubstring(int start, int end)
{
    // The box scrolls to its caret, and only to it.
    setCursorPosition(end);
    setCursorPosition(start);
}

QString LineEditAccessible::attributes(int offset, int *start, int *end) const
{
    // One run of the box's own font over the whole text, the end included.
    const int length = characterCount();
    if (TextUnits::resolveOffset(offset, length, cursorPosition()) < 0) {
        *start = *end = -1;
        return QString();
    }
    *start = 0;
    *end = length;
    return QString();
}

void LineEditAccessible::deleteText(int start, int end)
{
    putText(start, end, QString());
}

void LineEditAccessible::insertText(int offset, const QString &text)
{
    putText(offset, offset, text);
}

void LineEditAccessible::replaceText(int start, int end, const QString &text)
{
    putText(start, end, text);
}

void LineEditAccessible::putText(int start, int end, const QString &text)
{
    QLineEdit *e = edit();
    if (!editable())
        return;
    const int length = int(e->text().size());
    start = TextUnits::resolveOffset(start, length, e->cursorPosition());
    end = TextUnits::resolveOffset(end, length, e->cursorPosition());
    if (start < 0 || end < 0)
        return;
    if (end < start)
        std::swap(start, end);
    if (end > start)
        e->setSelection(start, end - start);
    else
        e->setCursorPosition(start);
    if (text.isEmpty()) {
        if (end > start)
            e->del();
    } else {
        e->insert(text);
    }
}
