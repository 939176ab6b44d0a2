#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

// What an event carries or a data link yields.
class Value
{
public:
    enum class Kind { Empty, Integer, String, Real, Stream };

    Value() = default;
    Value(int i) : m_v(qint64(i)) {}
    Value(qint64 i) : m_v(i) {}
    Value(double r) : m_v(r) {}
    Value(const QString &s) : m_v(s) {}
    Value(const char *s) : m_v(QString::fromUtf8(s)) {}
    static Value stream(QByteArray bytes);

    Kind kind() const { return Kind(m_v.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }

    // Integer: decimal digits; string: itself; real: decimal text; else "".
    QString toText() const;
    qint64 toInteger() const;
    QByteArray toStream() const;

    bool operator==(const Value &other) const = default;

private:
    struct Stream {
        QByteArray bytes;
        bool operator==(const Stream &) const = default;
    };
    std::variant<std::monostate, qint64, QString, double, Stream> m_v;
};
