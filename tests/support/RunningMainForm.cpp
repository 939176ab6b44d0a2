/*
 * Starts the main form for a test and looks up its controls by object name, so that the test can
 * drive it with real focus and key events. The form must be started before the lookups, because
 * find() searches the widget tree under it. Delivery is switched off before the form is built and
 * again before it is destroyed.
 */
#include "RunningMainForm.h"

#include <QApplication>
#include <QClipboard>

using namespace std::chrono_literals;

RunningMainForm::RunningMainForm(const TClassMainForm_176FB70::Settings &settings)
{
    Delivery::setOn(false);
    schema = std::make_unique<TClassMainForm_176FB70>(settings);
    schema->start();
    window = schema->form.widget();
    host = find<QLineEdit>(QStringLiteral("hostBox"));
    portBox = find<QLineEdit>(QStringLiteral("portBox"));
    url = find<QLineEdit>(QStringLiteral("urlBox"));
    reply = find<QLineEdit>(QStringLiteral("replyBox"));
    testButton = find<QPushButton>(QStringLiteral("testButton"));
    tabs = find<QTabWidget>(QStringLiteral("tabs"));
    window->activateWindow();
}

RunningMainForm::~RunningMainForm()
{
    Delivery::setOn(false);
    schema.reset();
}

void RunningMainForm::retype(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    // keyClicks sends no key for an empty string, so the selected text would stay; Delete clears
    // it.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

TClassMainForm_176FB70::Settings RunningMainForm::shortTimeouts()
{
    TClassMainForm_176FB70::Settings s;
    s.http.connectTimeout = 1s;
    s.http.stallTimeout = 1s;
    s.http.totalTimeout = 3s;
    return s;
}

void RunningMainForm::paste(QLineEdit *box, const QString &text)
{
    QApplication::clipboard()->setText(text);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}
