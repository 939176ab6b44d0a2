#pragma once

#include "LineText.h"
#include "LineView.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QWidget>

class QStyleOptionFrame;

// A single-line edit box that looks and edits like a line edit, but lays out
// only the part of the line that is in view: a reply of many megabytes shows,
// scrolls and edits without measuring all of it, on every write and every
// paint.
class LineEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)

public:
    explicit LineEditor(QWidget *parent = nullptr);

    QString text() const { return m_text.text(); }
    // Replaces the text, forgets the undo history and puts the cursor at the end.
    void setText(const QString &text);
    void clear() { setText({}); }

    int cursorPosition() const { return int(m_text.cursor()); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return m_text.hasSelection(); }
    QString selectedText() const { return m_text.selectedText(); }
    int selectionStart() const { return m_text.hasSelection() ? int(m_text.selectionStart()) : -1; }
    int selectionLength() const { return int(m_text.selectionEnd() - m_text.selectionStart()); }
    void setSelection(int start, int length);
    void selectAll();
    void deselect();
    // The first character in view.
    qsizetype firstVisible() const;
    // Where a character is drawn (empty when out of view), and the position
    // nearest a point.
    QRect characterRect(qsizetype position) const;
    qsizetype positionAtPoint(const QPoint &point) const { return positionAt(point.x(), false); }

    bool isUndoAvailable() const { return m_text.canUndo(); }
    bool isRedoAvailable() const { return m_text.canRedo(); }
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    // Replaces the selection, as a paste does.
    void insert(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The whole text, after every change, typed or written.
    void textChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void moveCursor(qsizetype position, bool mark);
    // After every change of text, cursor or selection.
    void refresh(bool textChanged);
    void copyTo(QClipboard::Mode mode) const;
    void startBlinking();
    void announce(bool textChanged);

    QStyleOptionFrame panelOption() const;
    QRect textArea() const;
    QRect lineRect() const;
    QRect cursorRect() const;
    const LineView &view() const;
    qsizetype positionAt(qreal x, bool pastEdges) const;

    LineText m_text;
    mutable LineView m_view;
    mutable bool m_arranged = false;
    QString m_preedit;
    QString m_announced; // the text assistive technology was last told of
    QBasicTimer m_blink;
    QBasicTimer m_tripleClick;
    QPoint m_doubleClickAt;
    bool m_cursorOn = true;
    bool m_selecting = false;
    qsizetype m_dropAt = -1; // where dragged text would go in
};
