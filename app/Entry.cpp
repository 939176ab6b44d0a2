#include "app/Entry.h"

#include "accessibility/Accessibility.h"
#include "app/Icon.h"
#include "app/MainWindow.h"
#include "app/QuitOnSignal.h"

#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

#include <cerrno>
#include <cstring>

std::optional<int> answerCommandLine(const QStringList &arguments, std::FILE *out)
{
    // arguments[0] is the program itself; only the first argument counts, as for "/ih".
    if (arguments.size() < 2 || (arguments[1] != u"--help" && arguments[1] != u"--version"))
        return std::nullopt;
    // UTF-8 everywhere: Linux's own, and on Windows the one encoding sure to
    // hold Cyrillic, where the ANSI code page may not.
    const QByteArray text = (arguments[1] == u"--help" ? helpText() : versionText()).toUtf8();
    // A full disk or a closed pipe is an error to report, as command-line tools do.
    if (std::fwrite(text.constData(), 1, size_t(text.size()), out) != size_t(text.size()) || std::fflush(out) != 0) {
        const int error = errno;
        const QByteArray why = QStringLiteral("korvane: не удалось вывести ответ на %1: ").arg(arguments[1]).toUtf8();
        std::fprintf(stderr, "%s%s\n", why.constData(), std::strerror(error));
        return 1;
    }
    return 0;
}

QString helpText()
{
    return QStringLiteral("Использование: korvane [/ih | --help | --version]\n"
                          "Окно для работы с платой aREST по сети: каждое действие отправляет плате\n"
                          "один HTTP-запрос GET и показывает её ответ.\n"
                          "\n"
                          "  /ih        показать окно со сведениями о программе и выйти\n"
                          "  --help     показать эту справку и выйти\n"
                          "  --version  показать версию программы и выйти\n"
                          "\n"
                          "Учитывается только первый аргумент; без него или с любым другим открывается окно.\n");
}

QString versionText()
{
    return QStringLiteral("korvane " KORVANE_VERSION "\n");
}

void showInfoBox()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("HiAsm Info"), QStringLiteral("Сделано в HiAsm."),
                    QMessageBox::Ok);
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
