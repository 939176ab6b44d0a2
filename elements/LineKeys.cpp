/*
 * Turns a key press into a LineKey in three tries: the platform's standard bindings, then a plain
 * or shifted Backspace, then text the key would type. A press that passes none of them is Unused.
 * lineKeyOverridesShortcut() starts from that answer and claims plain character keys besides, so
 * both functions judge a press by the same table.
 */
#include "LineKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// Several standard keys may share an action: in a single line, the start of the line, block and
// document are one place.
struct Binding
{
    QKeySequence::StandardKey key;
    LineKey action;
};

// Cut before Delete: Shift+Delete is a cut.
constexpr Binding kBindings[] = {
    {QKeySequence::Undo, LineKey::Undo},
    {QKeySequence::Redo, LineKey::Redo},
    {QKeySequence::SelectAll, LineKey::SelectAll},
    {QKeySequence::Copy, LineKey::Copy},
    {QKeySequence::Cut, LineKey::Cut},
    {QKeySequence::Paste, LineKey::Paste},
    {QKeySequence::DeleteEndOfLine, LineKey::CutToEnd},
    {QKeySequence::DeleteCompleteLine, LineKey::CutLine},
    {QKeySequence::MoveToStartOfLine, LineKey::Home},
    {QKeySequence::MoveToStartOfBlock, LineKey::Home},
    {QKeySequence::MoveToStartOfDocument, LineKey::Home},
    {QKeySequence::MoveToEndOfLine, LineKey::End},
    {QKeySequence::MoveToEndOfBlock, LineKey::End},
    {QKeySequence::MoveToEndOfDocument, LineKey::End},
    {QKeySequence::SelectStartOfLine, LineKey::SelectToHome},
    {QKeySequence::SelectStartOfBlock, LineKey::SelectToHome},
    {QKeySequence::SelectStartOfDocument, LineKey::SelectToHome},
    {QKeySequence::SelectEndOfLine, LineKey::SelectToEnd},
    {QKeySequence::SelectEndOfBlock, LineKey::SelectToEnd},
    {QKeySequence::SelectEndOfDocument, LineKey::SelectToEnd},
    {QKeySequence::MoveToNextChar, LineKey::NextChar},
    {QKeySequence::MoveToPreviousChar, LineKey::PreviousChar},
    {QKeySequence::SelectNextChar, LineKey::SelectNextChar},
    {QKeySequence::SelectPreviousChar, LineKey::SelectPreviousChar},
    {QKeySequence::MoveToNextWord, LineKey::NextWord},
    {QKeySequence::MoveToPreviousWord, LineKey::PreviousWord},
    {QKeySequence::SelectNextWord, LineKey::SelectNextWord},
    {QKeySequence::SelectPreviousWord, LineKey::SelectPreviousWord},
    {QKeySequence::Delete, LineKey::Delete},
    {QKeySequence::DeleteEndOfWord, LineKey::DeleteWordForward},
    {QKeySequence::DeleteStartOfWord, LineKey::DeleteWordBack},
    {QKeySequence::Backspace, LineKey::Backspace},
};

bool isTypedText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    // Zero-width joiners and direction marks come with Ctrl+Shift on some systems.
    if (c.category() == QChar::Other_Format)
        return true;
    // Ctrl and Ctrl+Shift are commands; Ctrl+Alt is AltGr on some keyboards.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // With the keypad bit masked out, Ctrl with a keypad key also counts as a command.
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // Control characters, such as the carriage return of Enter, fail here. Private-use characters
    // are named apart because isPrint() refuses them.
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse)
        return true;
    // A character beyond U+FFFF comes as two units, and its first half alone is not printable:
    // U+1F600 is D83D, then DE00.
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

} // namespace

LineKey lineKeyOf(const QKeyEvent *event)
{
    // The first match wins, so the table's order settles a key that is bound to two entries.
    for (const Binding &b : kBindings) {
        if (event->matches(b.key))
            return b.action;
    }
    // Shift+Backspace erases too, as everywhere else.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The text of Backspace is a control character, so isTypedText() would refuse it.
    if (event->key() == Qt::Key_Backspace && (mods == Qt::NoModifier || mods == Qt::ShiftModifier))
        return LineKey::Backspace;
    return isTypedText(event) ? LineKey::Type : LineKey::Unused;
}

bool lineKeyOverridesShortcut(const QKeyEvent *event)
{
    const LineKey key = lineKeyOf(event);
    if (key != LineKey::Unused)
        return true;
    // Plain keys below Escape are characters; the window's letter shortcuts
    // must not steal them from the box.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Key_Escape is 0x01000000, above the range of Unicode: a plain A (0x41) is claimed, while Up
    // (0x01000013) is left to the window.
    return (mods == Qt::NoModifier || mods == Qt::ShiftModifier) && event->key() < Qt::Key_Escape;
}
