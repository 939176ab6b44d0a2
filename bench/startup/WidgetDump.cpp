/*
 * Flattens a live widget tree into a list, builds a plain Qt window from such a list, and carries
 * the list through a tab-separated text file between processes. The list position is the link
 * between all steps: a row names its parent by index, so parents must precede their children and
 * rows must keep their order. Capturing and rebuilding can each hand back widget pointers in that
 * same order, which lets a caller pair a captured widget with its rebuilt twin by index.
 */
#include "bench/startup/WidgetDump.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>

namespace {

// Our own widget subclasses are shown as the Qt class they derive from.
QString qtClassOf(const QWidget *w)
{
    const QMetaObject *mo = w->metaObject();
    // The climb ends at QObject at the latest, whose name starts with Q too.
    while (mo->superClass() && !QByteArray(mo->className()).startsWith('Q'))
        mo = mo->superClass();
    return QString::fromLatin1(mo->className());
}

QString textOf(const QWidget *w)
{
    // Tested first, so that a top-level widget gives its title whatever its class.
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

void walk(const QWidget *w, int parent, QList<DumpedWidget> &out, QList<const QWidget *> *widgets)
{
    // The hidden column takes isHidden(), not the opposite of isVisible(): a child not explicitly
    // hidden would also count as invisible while its window is not shown.
    out.append({parent, qtClassOf(w), w->geometry(), w->isHidden(), textOf(w), w->accessibleName()});
    if (widgets)
        widgets->append(w);
    // A tab widget builds its bar, stack and pages itself; the bare side does the same.
    if (qobject_cast<const QTabWidget *>(w))
        return;
    // Taken before the recursion, while this widget's row is still the last one; the children's
    // rows then move the end of the list.
    const int self = int(out.size()) - 1;
    for (const QObject *child : w->children()) {
        if (child->isWidgetType())
            walk(static_cast<const QWidget *>(child), self, out, widgets);
    }
}

QWidget *make(const DumpedWidget &d, QWidget *parent)
{
    if (d.qtClass == u"QLineEdit") {
        auto *e = new QLineEdit(parent);
        e->setText(d.text);
        return e;
    }
    if (d.qtClass == u"QPushButton")
        return new QPushButton(d.text, parent);
    if (d.qtClass == u"QLabel")
        return new QLabel(d.text, parent);
    if (d.qtClass == u"QGroupBox")
        return new QGroupBox(d.text, parent);
    if (d.qtClass == u"QTabWidget") {
        auto *t = new QTabWidget(parent);
        // The tab widget takes ownership of each empty page; a text of "A\nB" gives two tabs.
        for (const QString &caption : d.text.split(u'\n'))
            t->addTab(new QWidget, caption);
        return t;
    }
    if (d.qtClass != u"QWidget")
        qWarning("no bare kind for %s, a plain QWidget instead", qPrintable(d.qtClass));
    return new QWidget(parent);
}

QString escaped(QString s)
{
    // Backslashes go first, otherwise those added for newlines and tabs would be doubled as well.
    return s.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"));
}

QString unescaped(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // One pass from left to right, so an escaped backslash followed by n gives a backslash and
        // an n, not a newline. A lone backslash at the end is kept.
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

QList<DumpedWidget> capture(const QWidget *window, QList<const QWidget *> *widgets)
{
    QList<DumpedWidget> out;
    walk(window, -1, out, widgets);
    return out;
}

std::unique_ptr<QWidget> rebuild(const QList<DumpedWidget> &dump, QList<QWidget *> *widgets)
{
    if (dump.isEmpty() || dump.first().parent != -1)
        return nullptr;
    QList<QWidget *> made;
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(dump.first().text);
    window->resize(dump.first().geometry.size());
    window->move(0, 0);
    made.append(window.get());
    for (qsizetype i = 1; i < dump.size(); ++i) {
        const DumpedWidget &d = dump[i];
        // An index outside the widgets made so far falls back to the window. Every widget has a
        // parent, so the returned window owns them all.
        QWidget *w = make(d, made.value(d.parent, window.get()));
        w->setGeometry(d.geometry);
        if (!d.name.isEmpty())
            w->setAccessibleName(d.name);
        // The window is still hidden here, so this only decides which children appear with it.
        w->setVisible(!d.hidden);
        made.append(w);
    }
    if (widgets)
        *widgets = made;
    return window;
}

bool write(const QList<DumpedWidget> &dump, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream s(&f);
    for (const DumpedWidget &w : dump) {
        const QRect &g = w.geometry;
        s << w.parent << '\t' << w.qtClass << '\t' << g.x() << '\t' << g.y() << '\t' << g.width() << '\t' << g.height()
          << '\t' << int(w.hidden) << '\t' << escaped(w.text) << '\t' << escaped(w.name) << '\n';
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
        // Nine columns: parent, class, four of geometry, hidden, text and name. An empty name
        // still counts, as split keeps empty parts.
        if (cols.size() < 9)
            continue;
        out.append({cols[0].toInt(), cols[1], QRect(cols[2].toInt(), cols[3].toInt(), cols[4].toInt(), cols[5].toInt()),
                    cols[6] == u"1", unescaped(cols[7]), unescaped(cols[8])});
    }
    return out;
}

} // namespace WidgetDump
