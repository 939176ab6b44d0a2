/*
 * Builds the window from components and links their events to one another's methods, so the
 * constructor's links are the program's flow. A path from a page or the link test is joined to the
 * base URL in urlJoiner and put into urlBox; that box's change event starts the GET, and the
 * content passes through replyConverter into replyBox. Edits of host or port refresh the base URL
 * through reformat. Start-up and the tab strip share commandsShow to bring up the Commands page.
 */
#include "TClassMainForm_176FB70.h"

#include "Arest.h"
#include "Icon.h"
#include "TClassChildGroupBox_17D9AD0.h"
#include "TClassChildGroupBox_17DBC80.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>

namespace {
// The address a board takes on its own access point.
const QString kHostPreset = QStringLiteral("192.168.4.1");
const QString kPortPreset = QStringLiteral("8080");
} // namespace

// The lambdas linked below capture this, so the object must stay at one address for as long as
// events can fire.
TClassMainForm_176FB70::TClassMainForm_176FB70(const Settings &settings)
    : form(QStringLiteral("Korvane"), {497, 616}, korvaneIcon())
    , http(settings.http)
    , replyBox(form.widget(), {10, 60, 460, 20}, {})
    , probe(settings.ping)
    , testButton(form.widget(), {185, 10, 55, 20}, QStringLiteral("Тест"))
    , urlBox(form.widget(), {10, 35, 460, 20}, {})
    , hostBox(form.widget(), {10, 10, 105, 20}, kHostPreset)
    , portBox(form.widget(), {125, 10, 50, 20}, kPortPreset)
    , baseUrl(QStringLiteral("http://%1:%2"), 2)
    , rootPath(QString::fromLatin1(Arest::kRoot))
    , tabs(form.widget(), {5, 90, 470, 485}, {QStringLiteral("Команды"), QStringLiteral("Пульт")})
{
    form.widget()->setObjectName(QStringLiteral("mainWindow"));
    replyBox.widget()->setObjectName(QStringLiteral("replyBox"));
    testButton.widget()->setObjectName(QStringLiteral("testButton"));
    urlBox.widget()->setObjectName(QStringLiteral("urlBox"));
    hostBox.widget()->setObjectName(QStringLiteral("hostBox"));
    portBox.widget()->setObjectName(QStringLiteral("portBox"));
    tabs.widget()->setObjectName(QStringLiteral("tabs"));

    // What a screen reader says for each control; a shown caption stays in its name.
    hostBox.widget()->setAccessibleName(QStringLiteral("Адрес платы"));
    portBox.widget()->setAccessibleName(QStringLiteral("Порт"));
    testButton.widget()->setAccessibleName(QStringLiteral("Тест: проверить связь с платой"));
    urlBox.widget()->setAccessibleName(QStringLiteral("Адрес запроса"));
    replyBox.widget()->setAccessibleName(QStringLiteral("Ответ платы"));
    tabs.widget()->setAccessibleName(QStringLiteral("Страницы"));

    // Start-up: base URL, the Commands page's rows, the Commands page on top.
    form.onStart.link(&startFanOut, &THIHub::doEvent);
    startFanOut.onEvent[0].link(&reformat, &THIHub::doEvent);
    startFanOut.onEvent[1].link([this](const Value &v) { commandsPage.doWork(0, v); });
    startFanOut.onEvent[2].link(&commandsShow, &THIHub::doEvent);

    // Base URL, kept current keystroke by keystroke.
    hostBox.onChange.link(&reformat, &THIHub::doEvent);
    portBox.onChange.link(&reformat, &THIHub::doEvent);
    reformat.onEvent[0].link(&baseUrl, &THIFormatStr::doString);
    baseUrl.str[0].link(&hostBox, &THIEdit::text);
    baseUrl.str[1].link(&portBox, &THIEdit::text);

    // The request road: path -> URL box -> GET -> reply box.
    urlJoiner.str1.link(&baseUrl, &THIFormatStr::result);
    // The joined URL goes to the box, not to http: the box's change event is the one link made
    // here to doDownload, so typed and composed URLs take the same road.
    urlJoiner.onStrCat.link(&urlBox, &THIEdit::doText);
    urlBox.onChange.link(&http, &THIHTTP_Get::doDownload);
    http.onContent.link(&replyConverter, &THIConvertor::doConvert);
    replyConverter.onResult.link(&replyBox, &THIEdit::doText);
    // A reply longer than the box holds shows its head; the tool tip tells its size.
    replyConverter.setTextLimit(replyBox.widget()->maxLength());
    replyConverter.onCut.link([this](const Value &bytes) {
        replyBox.doHint(QStringLiteral("Размер ответа в байтах: %1").arg(QLocale(QLocale::Russian).toString(bytes.toInteger())));
    });

    // Link test.
    testButton.onClick.link(&probe, &THIPing::doPing);
    probe.host.link(&hostBox, &THIEdit::text);
    probe.onSuccess.link(&rootPath, &THIDoData::doData);
    rootPath.onEventData.link(&urlJoiner, &THIStrCat::doStrCat);

    // Pages.
    tabs.onChange.link(&tabToPage, &THIIndexToChanel::doEvent);
    tabToPage.onEvent[0].link(&commandsShow, &THIHub::doEvent);
    // Input numbers differ between the pages: selecting a tab sends 0 to this page but 1 to the
    // Commands page, whose input 0 is used by the start-up fan-out for its rows.
    tabToPage.onEvent[1].link([this](const Value &v) { remotePage.doWork(0, v); });
    commandsShow.onEvent[0].link([this](const Value &v) { commandsPage.doWork(1, v); });
    commandsPage.onEvent[0].link(&urlJoiner, &THIStrCat::doStrCat);
    remotePage.onEvent[0].link(&urlJoiner, &THIStrCat::doStrCat);

    // The page contents are created last, once the inputs and outputs of both holders are linked.
    commandsPage.create<TClassChildGroupBox_17D9AD0>(form.widget());
    remotePage.create<TClassChildGroupBox_17DBC80>(form.widget());
}

TClassMainForm_176FB70::TClassMainForm_176FB70() : TClassMainForm_176FB70(Settings{}) {}

TClassMainForm_176FB70::~TClassMainForm_176FB70() = default;
