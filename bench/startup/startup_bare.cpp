// The yardstick for start-up: plain Qt widgets of the same classes, places
// and texts as the real window (read from its dump), shown, and quit at the
// first paint exactly as the real program is. Nothing else.
#include "QuitAtFirstPaint.h"
#include "WidgetDump.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#ifdef BARE_WITH_CURL
#include <curl/curl.h>
#endif

#include <cstdio>
#include <memory>

namespace {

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
        for (const QString &caption : d.text.split(u'\n'))
            t->addTab(new QWidget, caption);
        return t;
    }
    if (d.qtClass != u"QWidget")
        std::fprintf(stderr, "startup_bare: no bare kind for %s, a plain QWidget instead\n",
                     qPrintable(d.qtClass));
    return new QWidget(parent);
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef BARE_WITH_CURL
    // One call, so that the linker keeps the library; it initialises nothing.
    if (!curl_version_info(CURLVERSION_NOW))
        return 2;
#endif
    QApplication app(argc, argv);
    const QList<DumpedWidget> dump = argc > 1 ? WidgetDump::read(QString::fromLocal8Bit(argv[1]))
                                              : QList<DumpedWidget>();
    if (dump.isEmpty() || dump.first().parent != -1) {
        std::fprintf(stderr, "usage: startup_bare <widget dump>\n");
        return 2;
    }

    QList<QWidget *> made;
    std::unique_ptr<QWidget> window;
    for (const DumpedWidget &d : dump) {
        if (d.parent < 0) {
            window = std::make_unique<QWidget>();
            window->setWindowTitle(d.text);
            window->resize(d.geometry.size());
            window->move(0, 0);
            made.append(window.get());
            continue;
        }
        QWidget *w = make(d, made.value(d.parent));
        w->setGeometry(d.geometry);
        w->setVisible(!d.hidden);
        made.append(w);
    }

    QuitAtFirstPaint quitter;
    app.installEventFilter(&quitter);
    window->show();
    return QApplication::exec();
}
