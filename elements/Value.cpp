/*
 * Builds stream values and converts between kinds, giving an empty or zero result where no
 * conversion applies.
 */
#include "Value.h"

Value Value::stream(QByteArray bytes)
{
    Value v;
    v.m_v = Stream{std::move(bytes)};
    return v;
}

QString Value::toText() const
{
    switch (kind()) {
    case Kind::Integer: return QString::number(std::get<qint64>(m_v));
    case Kind::String: return std::get<QString>(m_v);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3".
    case Kind::Real: return QString::number(std::get<double>(m_v), 'g', 15);
    default: return {};
    }
}

qint64 Value::toInteger() const
{
    switch (kind()) {
    case Kind::Integer: return std::get<qint64>(m_v);
    case Kind::Real: return qint64(std::get<double>(m_v));
    // Text that is not wholly a decimal number, such as "12ab", gives 0.
    case Kind::String: return std::get<QString>(m_v).toLongLong();
    default: return 0;
    }
}

QByteArray Value::toStream() const
{
    return kind() == Kind::Stream ? std::get<Stream>(m_v).bytes : QByteArray();
}
