/*
 * Compares pictures of a THIButton with those of a plain QPushButton put through the same steps in
 * a window of the same make. Host builds the two windows, Steps describes what is done, and
 * lookAfter() carries it out and returns two pictures, which must be equal to the last pixel. One
 * table varies the button's own state, the other its place and surroundings. main() runs
 * everything once and then again in a child process at double scale.
 */
#include "Look.h"
#include "THIButton.h"
#include "THIPanel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <functional>
#include <memory>

// Our buttons paint a press from pixmaps; in every state they must look, on
// the window, pixel for pixel like a plain push button with the same settings.
namespace {

// In window coordinates; placeFor() converts it for a button on a panel.
const QRect kButton(40, 10, 30, 20);

enum class Hold { Nothing, Mouse, Space };

// A window with a button on it, straight on the window or on a row panel.
struct Host
{
    explicit Host(bool onPanel)
    {
        window.resize(110, 50);
        window.setFont(Look::font());
        if (onPanel)
            panel = std::make_unique<THIPanel>(&window, QRect(5, 5, 100, 40));
    }
    QWidget *parent() { return panel ? panel->widget() : &window; }
    // The panel lies at (5, 5) in the window, so (40, 10) becomes (35, 5) on it, and the button
    // appears at the same spot with or without a panel.
    QRect placeFor(const QRect &r) const { return panel ? r.translated(-5, -5) : r; }

    QWidget window;
    // Null when the button goes straight on the window. Declared after the window, so it is
    // destroyed before it.
    std::unique_ptr<THIPanel> panel;
};

struct Steps
{
    // The steps are carried out in the order of these fields. An empty function, an invalid colour
    // or an empty caption means that the step is left out.
    bool clickFirst;
    std::function<void()> change; // after the click
    QColor face;                   // the window's button colour, after the click
    bool tabFocus;
    QString caption;
    bool disable;
    Hold hold;
};

struct Seen
{
    QImage drawn; // the window drawn afresh
    QImage shown; // what the window's backing store holds, repaints and all
};

QImage rgb(const QPixmap &p)
{
    // One format without transparency, so that the comparison depends on the visible colours
    // alone.
    return p.toImage().convertToFormat(QImage::Format_RGB32);
}

// Runs the steps on the button as a user would, takes the window's look, lets go.
Seen lookAfter(QWidget &window, QPushButton *b, const Steps &s)
{
    window.show();
    window.activateWindow();
    // The empty result holds null images, which the callers catch with their isNull() check.
    if (!QTest::qWaitForWindowActive(&window))
        return {};
    if (s.clickFirst)
        QTest::mouseClick(b, Qt::LeftButton);
    if (s.change)
        s.change();
    if (s.face.isValid()) {
        // Changes one role in a copy of the palette and sets it on the window, so the button gets
        // the colour by inheritance, as it would from a change around it.
        QPalette palette = window.palette();
        palette.setColor(QPalette::Button, s.face);
        window.setPalette(palette);
    }
    // A real Tab key and not setFocus(), because styles may draw the focus frame only once the
    // keyboard has been used.
    if (s.tabFocus)
        QTest::keyClick(&window, Qt::Key_Tab);
    if (!s.caption.isEmpty())
        b->setText(s.caption);
    if (s.disable)
        b->setEnabled(false);
    if (s.hold == Hold::Mouse)
        QTest::mousePress(b, Qt::LeftButton);
    else if (s.hold == Hold::Space)
        QTest::keyPress(b, Qt::Key_Space);
    QApplication::processEvents(); // the paints that were only asked for
    // Both pictures are taken while the button is still held. The first makes the widgets paint
    // again; the second takes what earlier paints left, so a missing or wrong repaint shows only
    // there.
    const Seen seen{rgb(window.grab()), rgb(window.screen()->grabWindow(window.winId()))};
    // The button is let go only after the pictures, so it is not left pressed when the window is
    // hidden.
    if (s.hold == Hold::Mouse)
        QTest::mouseRelease(b, Qt::LeftButton);
    else if (s.hold == Hold::Space)
        QTest::keyRelease(b, Qt::Key_Space);
    window.hide();
    return seen;
}

class Tint : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // With an alpha of 96 out of 255 the button shows through, so the result is right only if what
    // lies beneath was painted properly first.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 255, 96)); }
};

} // namespace

class ButtonFaceTest : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeAPlainButton_data()
    {
        QTest::addColumn<bool>("onPanel");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("colorAfterClick");
        QTest::addColumn<bool>("clickFirst");
        QTest::addColumn<QColor>("face");
        QTest::addColumn<bool>("tabFocus");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("disable");
        QTest::addColumn<Hold>("hold");

        // An invalid colour, which the test reads as "leave the colour alone"; the null string
        // below does the same for the caption.
        const QColor none;
        const QColor red(255, 0, 0);
        const QColor teal(0, 128, 128);
        const QString same;
        // name                                  panel   colour  later  click  face  tab    caption  disable  hold
        QTest::newRow("untouched")               << true  << none << false << false << none << false << same << false << Hold::Nothing;
        QTest::newRow("held by the mouse")       << true  << none << false << false << none << false << same << false << Hold::Mouse;
        QTest::newRow("held by Space")           << true  << none << false << false << none << false << same << false << Hold::Space;
        QTest::newRow("after a click")           << true  << none << false << true  << none << false << same << false << Hold::Nothing;
        QTest::newRow("held after a click")      << true  << none << false << true  << none << false << same << false << Hold::Mouse;
        QTest::newRow("keyboard focus")          << true  << none << false << true  << none << true  << same << false << Hold::Nothing;
        QTest::newRow("keyboard focus, held")    << true  << none << false << true  << none << true  << same << false << Hold::Space;
        QTest::newRow("new caption")             << true  << none << false << true  << none << false << "<0" << false << Hold::Mouse;
        QTest::newRow("disabled")                << true  << none << false << true  << none << false << same << true  << Hold::Nothing;
        QTest::newRow("new button colour")       << true  << none << false << true  << teal << false << same << false << Hold::Mouse;
        QTest::newRow("on the window, held")     << false << none << false << false << none << false << same << false << Hold::Mouse;
        QTest::newRow("on the window, clicked")  << false << none << false << true  << none << false << same << false << Hold::Nothing;
        QTest::newRow("on the window, new face") << false << none << false << true  << teal << false << same << false << Hold::Nothing;
        QTest::newRow("red, held")               << false << red  << false << false << none << false << same << false << Hold::Mouse;
        QTest::newRow("red, after a click")      << false << red  << false << true  << none << false << same << false << Hold::Nothing;
        QTest::newRow("red, keyboard focus")     << true  << red  << false << true  << none << true  << same << false << Hold::Nothing;
        QTest::newRow("red, disabled")           << true  << red  << false << true  << none << false << same << true  << Hold::Nothing;
        // The one row that sets the colour after the click, when the button has already been shown
        // and pressed in its old colour.
        QTest::newRow("red after a click, held") << true  << red  << true  << true  << none << false << same << false << Hold::Mouse;
    }

    void looksLikeAPlainButton()
    {
        QFETCH(bool, onPanel);
        QFETCH(QColor, color);
        QFETCH(bool, colorAfterClick);
        QFETCH(bool, clickFirst);
        QFETCH(QColor, face);
        QFETCH(bool, tabFocus);
        QFETCH(QString, caption);
        QFETCH(bool, disable);
        QFETCH(Hold, hold);

        Host ours(onPanel);
        THIButton button(ours.parent(), ours.placeFor(kButton), QStringLiteral("<1"));
        Host plain(onPanel);
        // Owned by its parent widget, so it needs no delete.
        auto *reference = new QPushButton(QStringLiteral("<1"), plain.parent());
        reference->setAutoDefault(false);
        reference->setGeometry(plain.placeFor(kButton));

        const std::function<void()> recolorOurs = [&] { button.setColor(color); };
        // Copies the style sheet from our button, so both follow the same colour rule. It must
        // therefore run after recolorOurs.
        const std::function<void()> recolorPlain = [&] { reference->setStyleSheet(button.widget()->styleSheet()); };
        if (color.isValid() && !colorAfterClick) {
            recolorOurs();
            recolorPlain();
        }
        const bool later = color.isValid() && colorAfterClick;
        const std::function<void()> unchanged;
        // Ours has to go first: when the colour comes after the click, it is set during this call,
        // and the reference copies the resulting style sheet in the next one.
        const Seen got = lookAfter(ours.window, button.widget(),
                                     {clickFirst, later ? recolorOurs : unchanged, face, tabFocus, caption, disable, hold});
        const Seen want = lookAfter(plain.window, reference,
                                      {clickFirst, later ? recolorPlain : unchanged, face, tabFocus, caption, disable, hold});
        // If neither window became active, both results would be null images and compare equal;
        // this stops such an empty pass.
        QVERIFY(!want.drawn.isNull());
        // The pictures are in device pixels: a window of 110 by 50 gives 220 by 100 at a ratio of
        // 2.
        QCOMPARE(want.drawn.size(), ours.window.size() * qApp->devicePixelRatio());
        QCOMPARE(got.drawn, want.drawn);
        QCOMPARE(got.shown, want.shown);
    }

    // What lies about the button changes after it has kept its faces.
    void followsWhatChangesAround_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("cover");
        QTest::newRow("moved") << kButton.translated(12, 3) << false;
        QTest::newRow("resized") << kButton.adjusted(0, 0, 20, 4) << false;
        QTest::newRow("covered by a sibling") << kButton << true;
    }

    void followsWhatChangesAround()
    {
        QFETCH(QRect, geometry);
        QFETCH(bool, cover);
        Host ours(true);
        THIButton button(ours.parent(), ours.placeFor(kButton), QStringLiteral("<1"));
        Host plain(true);
        auto *reference = new QPushButton(QStringLiteral("<1"), plain.parent());
        reference->setAutoDefault(false);
        reference->setGeometry(plain.placeFor(kButton));

        // Makes the same change for either window. The inner function holds the host by reference,
        // which is valid because both hosts outlive the calls, and copies the rest.
        auto changer = [&](Host &host, QPushButton *b) {
            return [&host, b, geometry, cover] {
                b->setGeometry(host.placeFor(geometry));
                if (cover) {
                    // Half see-through, over the button's rounded corner.
                    auto *tint = new Tint(host.parent());
                    // Starts 4 pixels above and to the left of the button and measures 12 by 10,
                    // so it covers an 8 by 6 piece of the button's top left corner.
                    tint->setGeometry(host.placeFor(QRect(kButton.topLeft() - QPoint(4, 4), QSize(12, 10))));
                    // A child added to a window that is already visible stays hidden until it is
                    // shown.
                    tint->show();
                }
            };
        };
        // Moved and resized buttons are clicked before the change, so it meets a button that has
        // already painted a press. The covered one is not, and its first press is painted with the
        // tint already on top.
        const Seen got = lookAfter(ours.window, button.widget(),
                                   {!cover, changer(ours, button.widget()), {}, false, {}, false, Hold::Mouse});
        const Seen want = lookAfter(plain.window, reference,
                                    {!cover, changer(plain, reference), {}, false, {}, false, Hold::Mouse});
        QVERIFY(!want.drawn.isNull());
        QCOMPARE(got.drawn, want.drawn);
        QCOMPARE(got.shown, want.shown);
    }
};

// The table once more at twice the pixels, in a process of its own, since
// the ratio is fixed when the application starts.
int main(int argc, char *argv[])
{
    // Also the mark that tells the child process what it is: finding the variable set, it returns
    // its own count and starts no further process.
    const bool scaled = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    QApplication app(argc, argv);
    ButtonFaceTest test;
    int failed = QTest::qExec(&test, argc, argv);
    if (scaled)
        return failed;
    QProcess twice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    twice.setProcessEnvironment(env);
    twice.setProcessChannelMode(QProcess::ForwardedChannels);
    // Passes on the arguments without the program name, so a choice of tests on the command line
    // holds for the second run too.
    twice.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
    // Waits without a time limit. A child that cannot start or that crashes has no usable count,
    // so it adds one failure.
    if (!twice.waitForFinished(-1) || twice.exitStatus() != QProcess::NormalExit)
        return failed + 1;
    // qExec() returns the number of failed tests, and the child's exit code is its own count, so
    // the sum is 0 when both runs pass.
    return failed + twice.exitCode();
}

#include "tst_button_face.moc"
