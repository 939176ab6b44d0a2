#include "arest/PathTemplate.h"
#include "fuzz/FuzzText.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

// The input is a mask and up to kMaxValues values, separated by NUL.
namespace {

constexpr int kMaxValues = 12;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One left-to-right reading of the mask, for values that hold no "%": then
// no pass can make a new placeholder, and a placeholder is "%" with the
// mask's own digits after it, replaced when they spell its number exactly.
QString reference(const QString &mask, const QStringList &values)
{
    QString out;
    for (qsizetype i = 0; i < mask.size();) {
        if (mask[i] != u'%') {
            out += mask[i++];
        } else if (i + 1 < mask.size() && mask[i + 1] == u'%') {
            out += u'%';
            i += 2;
        } else {
            qsizetype end = i + 1;
            while (end < mask.size() && isAsciiDigit(mask[end]))
                ++end;
            const QString digits = mask.mid(i + 1, end - i - 1);
            bool ok = false;
            const int k = digits.toInt(&ok);
            if (ok && k >= 1 && k <= values.size() && digits == QString::number(k))
                out += values[k - 1];
            else
                out += mask.mid(i, end - i);
            i = end;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList parts = fuzzText(data, size).split(QChar(0));
    const QString mask = parts.takeFirst();
    const QStringList values = parts.mid(0, kMaxValues);

    const QString filled = PathTemplate::fill(mask, values);
    check(filled.size() <= PathTemplate::kMaxLength);

    if (!mask.contains(u'%'))
        check(filled == mask);

    // Every "%" doubled: no placeholder is left, each pair comes back single.
    QString escaped = mask;
    escaped.replace(u'%', QStringLiteral("%%"));
    check(PathTemplate::fill(escaped, values) == mask);

    bool valuesHavePercent = false;
    qsizetype longestValue = 0;
    for (const QString &v : values) {
        valuesHavePercent = valuesHavePercent || v.contains(u'%');
        longestValue = std::max(longestValue, v.size());
    }
    // Without "%" in the values no pass makes the text longer than this, so
    // none is cut at the length limit.
    const bool neverCut = (mask.size() + 1) * (longestValue + 1) <= PathTemplate::kMaxLength;
    if (!valuesHavePercent && neverCut)
        check(filled == reference(mask, values));
    return 0;
}
