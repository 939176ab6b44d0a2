#include "FuzzText.h"
#include "LineText.h"

#include <cstdlib>
#include <cstring>

// The input is a starting text, a NUL, then one edit per byte: the low four
// bits pick the edit, the high four its argument.
namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Pieces that make cursor steps hard: a surrogate pair, a combining accent,
// a lone surrogate, separators and spaces.
const QString kPieces[] = {
    QStringLiteral("a"),      QStringLiteral("\U0001F600"), QStringLiteral("\u0301"),
    QString(QChar(0xD800)),   QStringLiteral("/"),          QStringLiteral(" "),
    QStringLiteral("Пульт"),  QStringLiteral("\t"),         QStringLiteral("20DF827D"),
    QStringLiteral("e\u0301"), QStringLiteral("."),         QStringLiteral("\U0001F1F7\U0001F1FA"),
    QString(QChar(0xDC00)),   QStringLiteral("%1"),         QStringLiteral("  "),
    QStringLiteral("=")};

void checkSteps(const LineText &t)
{
    const qsizetype size = t.text().size();
    check(t.cursor() >= 0 && t.cursor() <= size && t.anchor() >= 0 && t.anchor() <= size);
    const qsizetype p = t.cursor();
    const qsizetype next = t.nextChar(p), previous = t.previousChar(p);
    check(p == size ? next == size : next > p && next <= size);
    check(p == 0 ? previous == 0 : previous < p && previous >= 0);
    const qsizetype nextWord = t.nextWord(p), previousWord = t.previousWord(p);
    check(nextWord >= 0 && nextWord <= size && previousWord >= 0 && previousWord <= p);
    const auto [start, end] = t.wordAt(p);
    check(start >= 0 && start <= end && end <= size);
    const qsizetype at = t.charStartAtOrBefore(p);
    check(at >= 0 && at <= p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const size_t textSize = nul ? size_t(nul - data) : size;
    LineText t;
    t.setText(fuzzText(data, textSize));
    const QString start = t.text();
    for (size_t i = textSize + 1; i < size; ++i) {
        const int arg = data[i] >> 4;
        switch (data[i] & 15) {
        case 0: t.insert(kPieces[arg], true); break;
        case 1: t.insert(kPieces[arg]); break;
        case 2: t.backspace(); break;
        case 3: t.deleteForward(); break;
        case 4: t.moveTo(t.text().size() * arg / 15, arg & 1); break;
        case 5: t.moveTo(t.nextChar(t.cursor()), arg & 1); break;
        case 6: t.moveTo(t.previousChar(t.cursor()), arg & 1); break;
        case 7: t.moveTo(t.nextWord(t.cursor()), arg & 1); break;
        case 8: t.moveTo(t.previousWord(t.cursor()), arg & 1); break;
        case 9: {
            const auto [from, to] = t.wordAt(t.cursor());
            t.select(from, to);
            break;
        }
        case 10: t.selectAll(); break;
        case 11: t.removeSelection(); break;
        case 12: t.undo(); break;
        case 13: t.redo(); break;
        case 14: t.closeStep(); break;
        case 15: t.moveTo(t.cursor() + arg - 8, true); break;
        }
        checkSteps(t);
    }
    // The history holds every edit: undone all the way it gives the start
    // back, and redone as many steps it gives the end.
    const QString end = t.text();
    int undone = 0;
    for (; t.undo(); ++undone)
        checkSteps(t);
    check(t.text() == start);
    for (int i = 0; i < undone; ++i) {
        check(t.redo());
        checkSteps(t);
    }
    check(t.text() == end);
    return 0;
}
