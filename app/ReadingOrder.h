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

} // namespace ReadingOrder
