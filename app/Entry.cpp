#include "app/Entry.h"

#include "accessibility/Accessibility.h"
#include "app/Icon.h"
#include "app/MainWindow.h"
#include "app/QuitOnSignal.h"

#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

void showInfoBox()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("HiAsm Info"),
                    QStringLiteral("Сделано в HiAsm."), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("infoBox"));
    box.exec();
}

bool loadQtTranslation(QTranslator &translator, const QString &directory)
{
    return translator.load(QStringLiteral("qtbase_ru"), directory);
}

int runProgram(const QStringList &arguments)
{
    // arguments[0] is the program itself.
    if (arguments.size() > 1 && arguments[1] == u"/ih") {
        showInfoBox();
        return 0;
    }

    QTranslator qtTexts;
    if (loadQtTranslation(qtTexts))
        QCoreApplication::installTranslator(&qtTexts);
    QApplication::setWindowIcon(korvaneIcon());
    installAccessibility();
    MainWindow window;
    const QuitOnSignal quitOnSignal;
    window.show();
    QApplication::exec();
    return 0;
}
