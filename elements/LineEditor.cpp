/*
 * Turns keys, mouse, drags, input method events and calls from the program into edits of m_text,
 * then paints the part of the line that m_view has laid out. Nearly every change ends in
 * refresh(), which marks the layout stale, restarts the cursor's blinking, schedules a paint,
 * tells accessibility and, if the text changed, emits the signal. Layout is lazy: view() rebuilds
 * it on the next use, be that a paint, a hit test or a geometry query. Code that changes the text,
 * the font, the width or m_preedit must therefore clear m_arranged before anyone asks for view()
 * again.
 */
#include "LineEditor.h"

#include "LineEditorAccessible.h"
#include "LineKeys.h"
#include "LineMenu.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>

namespace {

// The gap between the frame's inside and the text, as line edits keep it.
constexpr int kHorizontalMargin = 2;
// Counts in the size hints alone; lineRect() centres the line in whatever height there is.
constexpr int kVerticalMargin = 1;
// How much text an input method is offered around the cursor.
constexpr qsizetype kSurrounding = 1024;

} // namespace

LineEditor::LineEditor(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends the widget no input method events, and composed text could
    // not be entered.
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setBackgroundRole(QPalette::Base);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    // The static's initialiser runs once per process, so the factory is installed with the first
    // editor and not again for later ones.
    static const bool readable = (QAccessible::installFactory(&LineEditorAccessible::create), true);
    Q_UNUSED(readable);
}

void LineEditor::setText(const QString &text)
{
    refresh(m_text.setText(text));
}

void LineEditor::setCursorPosition(int position)
{
    moveCursor(position, false);
}

void LineEditor::setSelection(int start, int length)
{
    // Widened before the addition, so that a large start and length cannot overflow int. Start 2
    // and length 3 ask for anchor 2 and cursor 5; start 5 and length -2 ask for anchor 5 and
    // cursor 3.
    m_text.select(start, qsizetype(start) + length);
    refresh(false);
}

void LineEditor::selectAll()
{
    m_text.selectAll();
    refresh(false);
    copyTo(QClipboard::Selection);
}

void LineEditor::deselect()
{
    moveCursor(m_text.cursor(), false);
}

qsizetype LineEditor::firstVisible() const
{
    return view().first();
}

void LineEditor::undo()
{
    refresh(m_text.undo());
}

void LineEditor::redo()
{
    refresh(m_text.redo());
}

void LineEditor::cut()
{
    if (!m_text.hasSelection())
        return;
    // The copy has to come first: once the selection is removed there is nothing left to put on
    // the clipboard.
    copy();
    refresh(m_text.removeSelection());
}

void LineEditor::copy() const
{
    copyTo(QClipboard::Clipboard);
}

void LineEditor::paste()
{
    insert(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void LineEditor::insert(const QString &text)
{
    refresh(m_text.insert(text));
}

void LineEditor::copyTo(QClipboard::Mode mode) const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // With nothing selected the clipboard keeps what it holds. The mouse selection exists on some
    // platforms only, hence the second test.
    if (m_text.hasSelection() && (mode == QClipboard::Clipboard || clipboard->supportsSelection()))
        clipboard->setText(m_text.selectedText(), mode);
}

void LineEditor::moveCursor(qsizetype position, bool mark)
{
    m_text.moveTo(position, mark);
    refresh(false);
}

// Callers change m_text first and pass on whether its text changed; a move of the cursor or
// selection passes false.
void LineEditor::refresh(bool textChanged)
{
    m_arranged = false;
    startBlinking();
    update();
    updateMicroFocus();
    announce(textChanged);
    // Last, so that a slot which calls setText() finds this change fully dealt with. The signal
    // needs this-> because the parameter of the same name hides it.
    if (textChanged)
        emit this->textChanged(m_text.text());
}

void LineEditor::announce(bool textChanged)
{
    // While no assistive technology listens, m_announced stays as it is, so the next update may
    // span several edits: it goes from the text last told to the present one.
    if (!QAccessible::isActive())
        return;
    if (textChanged) {
        QAccessibleTextUpdateEvent update(this, 0, m_announced, m_text.text());
        QAccessible::updateAccessibility(&update);
        m_announced = m_text.text();
    }
    if (m_text.hasSelection()) {
        QAccessibleTextSelectionEvent selection(this, int(m_text.selectionStart()), int(m_text.selectionEnd()));
        selection.setCursorPosition(int(m_text.cursor()));
        QAccessible::updateAccessibility(&selection);
    } else {
        QAccessibleTextCursorEvent cursor(this, int(m_text.cursor()));
        QAccessible::updateAccessibility(&cursor);
    }
}

// Lights the cursor and restarts its timer, so it stays visible for a full phase after each
// keystroke or move instead of vanishing in the middle of typing.
void LineEditor::startBlinking()
{
    m_cursorOn = true;
    // The flash time covers one on and one off phase, so the timer runs at half of it: 1000 ms
    // toggles every 500 ms. Below 2 the half would be 0, a timer firing without pause, so the
    // cursor stays lit instead.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash >= 2)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

// Shared by painting, the text area and both size hints, so that they all reckon with the same
// frame.
QStyleOptionFrame LineEditor::panelOption() const
{
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return option;
}

QRect LineEditor::textArea() const
{
    const QStyleOptionFrame option = panelOption();
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

QRect LineEditor::lineRect() const
{
    const QRect area = textArea();
    const int height = fontMetrics().height();
    // An odd spare pixel goes above the line: in an area 20 high, a font 15 high starts (20 - 15 +
    // 1) / 2 = 3 down and leaves 2 below.
    return QRect(area.x() + kHorizontalMargin, area.y() + (area.height() - height + 1) / 2,
                 area.width() - 2 * kHorizontalMargin, height);
}

// Lays the line out on first use after a change; several changes in a row cost one layout. The
// members are mutable because const queries come through here too. The reference is to m_view
// itself, so what was read from it is out of date after the next change.
const LineView &LineEditor::view() const
{
    if (!m_arranged) {
        m_view.arrange(m_text, font(), lineRect().width(), m_preedit);
        m_arranged = true;
    }
    return m_view;
}

QRect LineEditor::characterRect(qsizetype position) const
{
    const LineView &v = view();
    // Characters before the view, and the end position, which has no character, give an empty
    // rectangle.
    if (position < v.first() || position >= m_text.text().size())
        return {};
    const QRect line = lineRect();
    const qreal left = v.xOf(position);
    if (left > line.width())
        return {};
    // A character cut off by the right edge is reported up to that edge. The width is at least 1,
    // so a character with no advance still differs from one out of view.
    const qreal right = std::min(v.xOf(m_text.nextChar(position)), left + line.width());
    return QRect(line.x() + qRound(left), line.y(), std::max(1, qRound(right - left)), line.height());
}

QRect LineEditor::cursorRect() const
{
    const QRect line = lineRect();
    const int x = line.x() + qRound(view().xOf(m_text.cursor()));
    // Nine pixels wide, four on either side of the cursor's x.
    return QRect(x - 4, line.y(), 9, line.height());
}

// Takes x in widget coordinates. Without pastEdges, a point left of the text counts as the line's
// left edge.
qsizetype LineEditor::positionAt(qreal x, bool pastEdges) const
{
    const qreal local = x - lineRect().x();
    const LineView &v = view();
    // A drag past the left edge scrolls back a character a move.
    if (pastEdges && local < 0 && v.first() > 0)
        return m_text.previousChar(v.first());
    return v.positionAt(std::max<qreal>(0, local));
}

QSize LineEditor::sizeHint() const
{
    // Applies a pending style or style sheet first, since it may change the font measured below.
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    const QSize text(fm.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMargin,
                     std::max(fm.height(), 14) + 2 * kVerticalMargin);
    const QStyleOptionFrame option = panelOption();
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
}

QSize LineEditor::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    const QSize text(fm.maxWidth() + 2 * kHorizontalMargin, fm.height() + 2 * kVerticalMargin);
    const QStyleOptionFrame option = panelOption();
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
}

void LineEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The panel goes first, before the clip is set, so that the frame is drawn whole and the text
    // then stays inside it.
    const QStyleOptionFrame panel = panelOption();
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    painter.setClipRect(area);

    const LineView &v = view();
    const QRect line = lineRect();
    // Baseline-aligned, so that a script change does not shift the line.
    const QPoint topLeft = line.topLeft() - QPoint(0, qRound(v.ascent()) - fontMetrics().ascent());
    const QPalette &pal = palette();
    QList<QTextLayout::FormatRange> formats;
    if (m_text.hasSelection()) {
        QTextLayout::FormatRange selection;
        // The layout has indexes of its own, unlike those of the text, so both ends are converted
        // and the length is taken between the converted values. A range that comes out empty is
        // not drawn.
        selection.start = v.layoutIndex(m_text.selectionStart());
        selection.length = v.layoutIndex(m_text.selectionEnd()) - selection.start;
        selection.format.setBackground(pal.brush(QPalette::Highlight));
        selection.format.setForeground(pal.brush(QPalette::HighlightedText));
        if (selection.length > 0)
            formats << selection;
    }
    // A negative index means that no composed text is laid out. It is underlined to set it apart
    // from text already entered.
    if (v.preeditIndex() >= 0) {
        QTextLayout::FormatRange preedit;
        preedit.start = v.preeditIndex();
        preedit.length = int(m_preedit.size());
        preedit.format.setFontUnderline(true);
        formats << preedit;
    }
    painter.setPen(pal.text().color());
    v.layout().draw(&painter, topLeft, formats, area);
    const int cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this);
    // While text is dragged over the box, the drop mark takes the place of the cursor, with or
    // without focus. Otherwise the cursor stands behind the composed text, hence the added preedit
    // length.
    if (m_dropAt >= 0)
        v.layout().drawCursor(&painter, topLeft, v.layoutIndex(m_dropAt), cursorWidth);
    else if (hasFocus() && m_cursorOn)
        v.layout().drawCursor(&painter, topLeft, v.layoutIndex(m_text.cursor()) + int(m_preedit.size()), cursorWidth);
}

bool LineEditor::event(QEvent *event)
{
    // Accepting the override makes Qt deliver the key as an ordinary key press, which handleKey()
    // then acts on, instead of triggering a shortcut.
    if (event->type() == QEvent::ShortcutOverride && lineKeyOverridesShortcut(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void LineEditor::keyPressEvent(QKeyEvent *event)
{
    // An ignored key travels on to the parent widget.
    if (handleKey(event))
        event->accept();
    else
        event->ignore();
}

bool LineEditor::handleKey(QKeyEvent *event)
{
    const LineText &t = m_text;
    // A copy taken before any change, while t keeps showing the live state of m_text.
    const qsizetype cursor = t.cursor();
    switch (lineKeyOf(event)) {
    case LineKey::Unused: return false;
    case LineKey::Undo: undo(); break;
    case LineKey::Redo: redo(); break;
    case LineKey::SelectAll: selectAll(); break;
    case LineKey::Copy: copy(); break;
    case LineKey::Cut: cut(); break;
    case LineKey::Paste: paste(); break;
    // Selects up to the end and cuts that, so the text lands on the clipboard. At the end with
    // nothing selected, cut() returns early.
    case LineKey::CutToEnd: m_text.moveTo(t.text().size(), true); cut(); break;
    case LineKey::CutLine: m_text.selectAll(); cut(); break;
    case LineKey::Home: moveCursor(0, false); break;
    case LineKey::End: moveCursor(t.text().size(), false); break;
    case LineKey::SelectToHome: moveCursor(0, true); break;
    case LineKey::SelectToEnd: moveCursor(t.text().size(), true); break;
    // With a selection, the plain arrow keys just collapse it: from 2 to 5 selected, next goes to
    // 5 and previous to 2, without a further step.
    case LineKey::NextChar: moveCursor(t.hasSelection() ? t.selectionEnd() : t.nextChar(cursor), false); break;
    case LineKey::PreviousChar:
        moveCursor(t.hasSelection() ? t.selectionStart() : t.previousChar(cursor), false);
        break;
    case LineKey::SelectNextChar: moveCursor(t.nextChar(cursor), true); break;
    case LineKey::SelectPreviousChar: moveCursor(t.previousChar(cursor), true); break;
    case LineKey::NextWord: moveCursor(t.nextWord(cursor), false); break;
    case LineKey::PreviousWord: moveCursor(t.previousWord(cursor), false); break;
    case LineKey::SelectNextWord: moveCursor(t.nextWord(cursor), true); break;
    case LineKey::SelectPreviousWord: moveCursor(t.previousWord(cursor), true); break;
    case LineKey::Delete: refresh(m_text.deleteForward()); break;
    case LineKey::Backspace: refresh(m_text.backspace()); break;
    case LineKey::DeleteWordForward:
        // An existing selection is deleted by itself; otherwise the stretch to the word boundary
        // is selected first. Unlike the cuts, this leaves the clipboard alone.
        if (!t.hasSelection())
            m_text.moveTo(t.nextWord(cursor), true);
        refresh(m_text.removeSelection());
        break;
    case LineKey::DeleteWordBack:
        if (!t.hasSelection())
            m_text.moveTo(t.previousWord(cursor), true);
        refresh(m_text.removeSelection());
        break;
    // The true marks the text as typed, which lets a run of keystrokes undo as one step; a paste
    // goes in without it.
    case LineKey::Type: refresh(m_text.insert(event->text(), true)); break;
    }
    return true;
}

void LineEditor::mousePressEvent(QMouseEvent *event)
{
    // Leaves cursor and selection alone, so that the context menu can act on what is selected.
    if (event->button() == Qt::RightButton)
        return;
    const QPoint at = event->position().toPoint();
    // Qt reports the second press of a double click as a double-click event, so a third one
    // arrives here as a plain press. It counts if the timer still runs and the pointer has hardly
    // moved.
    if (event->button() == Qt::LeftButton && m_tripleClick.isActive()
        && (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    // Shift with the left button extends from the anchor. A middle press also moves the cursor, so
    // the paste on its release goes in where it was pressed.
    const bool extend = event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier);
    m_selecting = event->button() == Qt::LeftButton;
    moveCursor(positionAt(event->position().x(), false), extend);
}

void LineEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting && (event->buttons() & Qt::LeftButton))
        moveCursor(positionAt(event->position().x(), true), true);
}

void LineEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_selecting = false;
        // A finished mouse selection becomes the platform's selection text; after a plain click
        // nothing is selected and the old one stays.
        copyTo(QClipboard::Selection);
    } else if (event->button() == Qt::MiddleButton && rect().contains(event->position().toPoint())) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection())
            insert(clipboard->text(QClipboard::Selection));
    }
}

void LineEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto [start, end] = m_text.wordAt(positionAt(event->position().x(), false));
    m_text.select(start, end);
    refresh(false);
    copyTo(QClipboard::Selection);
    // Moving the mouse with the button still down must not drag the word's selection about.
    m_selecting = false;
    m_doubleClickAt = event->position().toPoint();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
}

void LineEditor::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Arriving by keyboard selects everything, unless a selection was kept from before. A click
    // does not, as the press sets the cursor itself.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        && !m_text.hasSelection())
        m_text.selectAll();
    refresh(false);
    QWidget::focusInEvent(event);
}

void LineEditor::focusOutEvent(QFocusEvent *event)
{
    // A menu opened over the box, or another window, leaves the selection be.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_text.moveTo(m_text.cursor(), false);
    m_blink.stop();
    m_selecting = false;
    m_arranged = false;
    update();
    QWidget::focusOutEvent(event);
}

void LineEditor::contextMenuEvent(QContextMenuEvent *event)
{
    execLineMenu(this, event->globalPos());
}

void LineEditor::inputMethodEvent(QInputMethodEvent *event)
{
    bool changed = false;
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0) {
            // The start is relative to the cursor and often negative: cursor 10, start -3 and
            // length 3 select 7 to 10, which the insert then replaces.
            const qsizetype from = m_text.cursor() + event->replacementStart();
            m_text.select(from, from + event->replacementLength());
        }
        changed = m_text.insert(event->commitString());
    }
    // Composed text is kept out of m_text, so text() does not contain it until it is committed. An
    // empty string ends the composition.
    m_preedit = event->preeditString();
    refresh(changed);
    event->accept();
}

void LineEditor::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void LineEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Recomputed on every move; -1 stands for no drag over the box.
    m_dropAt = positionAt(event->position().x(), false);
    update();
    event->acceptProposedAction();
}

void LineEditor::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropAt = -1;
    update();
}

void LineEditor::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const qsizetype at = positionAt(event->position().x(), false);
    m_dropAt = -1;
    // Drops the selection, so the text is added at the drop point and does not replace what was
    // selected.
    m_text.moveTo(at, false);
    refresh(m_text.insert(event->mimeData()->text()));
    event->acceptProposedAction();
    // The mouse reason keeps focusInEvent() from selecting the whole text.
    setFocus(Qt::MouseFocusReason);
}

QVariant LineEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Only the text near the cursor: an input method needs no more, and a
    // reply of megabytes would otherwise be handed over on every query.
    const qsizetype from = std::max<qsizetype>(0, m_text.cursor() - kSurrounding);
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return cursorRect();
    case Qt::ImFont: return font();
    // Positions are relative to the excerpt and must match it. With the cursor at 5000, from is
    // 3976, the cursor is reported as 1024 and the excerpt covers 3976 up to 6024; with the cursor
    // at 100, from is 0 and 100 is reported. An anchor outside the excerpt is moved to its nearer
    // end.
    case Qt::ImCursorPosition: return int(m_text.cursor() - from);
    case Qt::ImAnchorPosition: return int(std::clamp(m_text.anchor() - from, qsizetype(0), 2 * kSurrounding));
    case Qt::ImSurroundingText: return m_text.text().mid(from, 2 * kSurrounding);
    case Qt::ImCurrentSelection: return m_text.selectedText();
    case Qt::ImHints: return int(inputMethodHints());
    default: return QWidget::inputMethodQuery(query);
    }
}

void LineEditor::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_cursorOn = !m_cursorOn;
        update();
    } else if (event->timerId() == m_tripleClick.timerId()) {
        // A basic timer repeats, so it is stopped at its first tick; from then on a press is an
        // ordinary click again.
        m_tripleClick.stop();
    }
    QWidget::timerEvent(event);
}

void LineEditor::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        // Each of these can alter the font, the direction or the room inside the frame, on which
        // the layout rests.
        m_arranged = false;
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void LineEditor::resizeEvent(QResizeEvent *event)
{
    // The visible stretch of text depends on the width.
    m_arranged = false;
    QWidget::resizeEvent(event);
}
