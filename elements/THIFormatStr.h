#pragma once

#include "Event.h"

#include <QString>

// Fills a mask with numbered placeholders %1 .. %n. Each placeholder reads
// its data link, or else the triggering event's value (used up by the first
// placeholder without a link); see fill() for the exact rule.
class THIFormatStr
{
public:
    THIFormatStr(QString mask, int count);

    std::vector<DataLink> str; // str[k-1] feeds %k
    Event onFString;           // the filled text

    void doString(const Value &value);
    // The last result; empty until the first doString.
    Value result() const { return m_result; }

    // The filling rule on its own: values[k-1] is the text for %k.
    static QString fill(const QString &mask, const QStringList &values);

    // A pass stops growing the text at this many characters. Values that hold
    // placeholders of later passes multiply the text pass by pass; this is
    // far more than any box shows.
    static constexpr qsizetype kMaxLength = qsizetype(1) << 20;

private:
    QString m_mask;
    QString m_result;
};
