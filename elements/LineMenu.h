#pragma once

class LineEditor;
class QPoint;

// The edit box's context menu, in the program's language: undo, redo, cut,
// copy, paste, delete, select all, each enabled only when it would act.
void execLineMenu(LineEditor *editor, const QPoint &globalPos);
