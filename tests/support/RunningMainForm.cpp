#include "RunningMainForm.h"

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
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}
