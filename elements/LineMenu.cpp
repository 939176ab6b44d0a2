/*
 * Builds the menu afresh on each call, runs it at the given point and returns once it closes.
 * Whether an entry is enabled is read from the editor and the clipboard beforehand; choosing one
 * calls a method of the editor.
 */
#include "LineMenu.h"

#include "LineEditor.h"

#include <QGuiApplication>
#include <QMenu>

void execLineMenu(LineEditor *editor, const QPoint &globalPos)
{
    QMenu menu(editor);
    menu.setObjectName(QStringLiteral("editMenu"));
    auto add = [&](const QString &caption, QKeySequence::StandardKey key, bool enabled, auto act) {
        QString text = caption;
        // QMenu shows what follows a tab in its shortcut column. This is display only: no shortcut
        // is registered on the action.
        if (key != QKeySequence::UnknownKey)
            text += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction *action = menu.addAction(text);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, editor, act);
    };
    const bool selection = editor->hasSelectedText();
    add(QStringLiteral("&Отменить"), QKeySequence::Undo, editor->isUndoAvailable(), [editor] { editor->undo(); });
    add(QStringLiteral("&Повторить"), QKeySequence::Redo, editor->isRedoAvailable(), [editor] { editor->redo(); });
    menu.addSeparator();
    add(QStringLiteral("&Вырезать"), QKeySequence::Cut, selection, [editor] { editor->cut(); });
    add(QStringLiteral("&Копировать"), QKeySequence::Copy, selection, [editor] { editor->copy(); });
    add(QStringLiteral("Вст&авить"), QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
        [editor] { editor->paste(); });
    // Deletes by inserting an empty string over the selection.
    add(QStringLiteral("&Удалить"), QKeySequence::UnknownKey, selection, [editor] { editor->insert({}); });
    menu.addSeparator();
    // Disabled once the selection covers the text, as with 5 of 5 characters.
    add(QStringLiteral("Выделить &всё"), QKeySequence::SelectAll,
        editor->selectionLength() != editor->text().size(), [editor] { editor->selectAll(); });
    menu.exec(globalPos);
}
