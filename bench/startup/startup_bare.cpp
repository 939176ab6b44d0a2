// The yardstick for start-up: plain Qt widgets of the same classes, places
// and texts as the real window (read from its dump), with the same icon,
// shown, and quit at the first paint exactly as the real program is, with
// Qt's own Russian texts loaded as the program loads them. Nothing else.
#include "bench/startup/QuitAtFirstPaint.h"
#include "bench/startup/WidgetDump.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTranslator>

#ifdef BARE_WITH_CURL
#include <QChart>
#include <QSerialPort>
#include <curl/curl.h>
#endif

#include <cstdio>

int main(int argc, char *argv[])
{
#ifdef BARE_WITH_CURL
    // One use of each, so that the linker keeps the libraries the program
    // links; none of them initialises anything.
    if (!curl_version_info(CURLVERSION_NOW) || !QChart::staticMetaObject.className()
        || !QSerialPort::staticMetaObject.className())
        return 2;
#endif
    QApplication app(argc, argv);
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap(QStringLiteral(":/ICON0/%1.png").arg(size), "PNG"));
    QApplication::setWindowIcon(icon);
    const std::unique_ptr<QWidget> window
        = WidgetDump::rebuild(argc > 1 ? WidgetDump::read(QString::fromLocal8Bit(argv[1])) : QList<DumpedWidget>());
    if (!window) {
        std::fprintf(stderr, "usage: startup_bare <widget dump>\n");
        return 2;
    }
    QuitAtFirstPaint quitter;
    app.installEventFilter(&quitter);
    window->show();
    return QApplication::exec();
}
