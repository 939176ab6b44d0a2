#pragma once

class QKeyEvent;
class QWidget;

// How the keyboard walks the window: in reading order rather than in the
// order the controls were made.
namespace ReadingOrder {

// Tab and Shift+Tab visit the controls under `root` top to bottom, then left
// to right (ties keep their creation order), each control's own children
// right after it; the chain wraps at its ends.
void setTabOrder(QWidget *root);

// +1 or -1 for an arrow key or Page Up / Page Down that moves the focus on,
// 0 for any other key.
int focusStep(const QKeyEvent *event);

// Whether `widget` is, or is inside, a list, a tree or a text view: one
// that declines an arrow at its edge yet keeps the focus, as a reader
// expects of such a view, so that the window makes no focus step of it.
bool keepsItsArrows(const QWidget *widget);

} // namespace ReadingOrder
