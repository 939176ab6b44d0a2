#include "arest/PathTemplate.h"

#include <algorithm>
#include <vector>

namespace {

// Every character remembers where it came from, so that a "%%" never starts a
// placeholder and a digit that begins an inserted value does not count as the
// placeholder's own next digit.
struct Char {
    QChar c;
    int origin; // 0: the template; -1: a "%%" mark; n > 0: the n-th value inserted
};

// Placeholder numbers are written in '0'..'9'; other scripts' digits (which
// QChar::isDigit also takes) are ordinary text after a placeholder.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool matchesAt(const std::vector<Char> &text, size_t i, const QString &digits)
{
    const size_t end = i + 1 + size_t(digits.size());
    if (end > text.size() || text[i].c != u'%' || text[i].origin < 0)
        return false;
    for (qsizetype d = 0; d < digits.size(); ++d) {
        if (text[i + 1 + d].c != digits[d])
            return false;
    }
    return end == text.size() || !isAsciiDigit(text[end].c) || text[end].origin != text[end - 1].origin;
}

} // namespace

QString PathTemplate::fill(const QString &mask, const QStringList &values)
{
    std::vector<Char> text;
    text.reserve(mask.size());
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'%' && i + 1 < mask.size() && mask[i + 1] == u'%') {
            text.push_back({u'%', -1});
            ++i;
        } else {
            text.push_back({mask[i], 0});
        }
    }

    // Each pass copies into a new text: replacing in place moves the whole
    // tail at every placeholder.
    const auto maxLength = size_t(kMaxLength);
    int insertions = 0;
    for (int k = 1; k <= values.size(); ++k) {
        const QString digits = QString::number(k);
        const QString &value = values[k - 1];
        std::vector<Char> next;
        next.reserve(std::min(text.size(), maxLength));
        for (size_t i = 0; i < text.size() && next.size() < maxLength;) {
            if (!matchesAt(text, i, digits)) {
                next.push_back(text[i++]);
                continue;
            }
            ++insertions;
            for (qsizetype v = 0; v < value.size() && next.size() < maxLength; ++v)
                next.push_back({value[v], insertions});
            i += 1 + size_t(digits.size());
        }
        text = std::move(next);
    }

    QString out;
    out.reserve(qsizetype(text.size()));
    for (const Char &ch : text)
        out += ch.c;
    return out;
}
