#pragma once

class QKeyEvent;

// What a key press asks of a single-line editor, by the platform's own key
// bindings.
enum class LineKey {
    Unused, // left to the window: Up, Down, Page Up, Enter, Escape, ...
    Undo,
    Redo,
    SelectAll,
    Copy,
    Cut,
    Paste,
    CutToEnd,
    CutLine,
    Home,
    End,
    SelectToHome,
    SelectToEnd,
    NextChar,
    PreviousChar,
    SelectNextChar,
    SelectPreviousChar,
    NextWord,
    PreviousWord,
    SelectNextWord,
    SelectPreviousWord,
    Delete,
    Backspace,
    DeleteWordForward,
    DeleteWordBack,
    Type, // the key's text goes in
};

LineKey lineKeyOf(const QKeyEvent *event);

// Whether the editor takes this key before any shortcut of the window can.
bool lineKeyOverridesShortcut(const QKeyEvent *event);
