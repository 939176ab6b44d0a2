#include "WidgetDump.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>

namespace {

// Our own widget subclasses carry no meta-object of their own, but walking
// up the chain keeps this right if one ever does.
QString qtClassOf(const QWidget *w)
{
    const QMetaObject *mo = w->metaObject();
    while (mo->superClass() && !QByteArray(mo->className()).startsWith('Q'))
        mo = mo->superClass();
    return QString::fromLatin1(mo->className());
}

QString textOf(const QWidget *w)
{
    if (w->isWindow())
        return w->windowTitle();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *b = qobject_cast<const QPushButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    if (auto *t = qobject_cast<const QTabWidget *>(w)) {
        QStringList tabs;
        for (int i = 0; i < t->count(); ++i)
            tabs << t->tabText(i);
        return tabs.join(u'\n');
    }
    return {};
}

void walk(const QWidget *w, int parent, QList<DumpedWidget> &out)
{
    out.append({parent, qtClassOf(w), w->geometry(), w->isHidden(), textOf(w)});
    // A tab widget builds its bar, stack and pages itself; the bare side does the same.
    if (qobject_cast<const QTabWidget *>(w))
        return;
    const int self = int(out.size()) - 1;
    for (const QObject *child : w->children()) {
        if (child->isWidgetType())
            walk(static_cast<const QWidget *>(child), self, out);
    }
}

QString escaped(QString s)
{
    return s.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
}

QString unescaped(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

namespace WidgetDump {

QList<DumpedWidget> capture(const QWidget *window)
{
    QList<DumpedWidget> out;
    walk(window, -1, out);
    return out;
}

bool write(const QList<DumpedWidget> &dump, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream s(&f);
    for (const DumpedWidget &w : dump) {
        const QRect &g = w.geometry;
        s << w.parent << '\t' << w.qtClass << '\t' << g.x() << '\t' << g.y() << '\t' << g.width()
          << '\t' << g.height() << '\t' << int(w.hidden) << '\t' << escaped(w.text) << '\n';
    }
    return true;
}

QList<DumpedWidget> read(const QString &path)
{
    QList<DumpedWidget> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QTextStream s(&f);
    while (!s.atEnd()) {
        const QStringList cols = s.readLine().split(u'\t');
        if (cols.size() < 8)
            continue;
        out.append({cols[0].toInt(), cols[1],
                    QRect(cols[2].toInt(), cols[3].toInt(), cols[4].toInt(), cols[5].toInt()),
                    cols[6] == u"1", unescaped(cols[7])});
    }
    return out;
}

} // namespace WidgetDump
