/*
 * Checks the look of the GPIO and IR rows by grabbing panels as images and comparing single
 * pixels, and by measuring label geometry against font metrics and neighbouring buttons. Expected
 * colours for the bevel are worked out from the panel's own palette, while the lamp's dark red is
 * fixed. One window serves the whole run and no server is started, so whatever a test does to the
 * window is still there for the next one.
 */
#include "app/Look.h"
#include "tests/support/RunningWindow.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QtTest>

namespace {

// Averages each channel with integer division, rounding down: 255 and 240 give 247, 0 and 240 give
// 120.
QColor meanOf(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

// What the rows look like, read back from their pixels.
class CommandsLookTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_form = std::make_unique<RunningWindow>(); }
    void cleanupTestCase() { m_form.reset(); }

    // One row of each kind is enough to cover both panel types.
    void panelHasARaisedBevelInsideAFaceBorder_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("GPIO row") << "gpioRow13";
        QTest::newRow("IR code row") << "irRow";
    }

    void panelHasARaisedBevelInsideAFaceBorder()
    {
        QFETCH(QString, row);
        QWidget *panel = m_form->find<QWidget>(row);
        // The size is checked first because the pixel positions below derive from it: 431 by 31
        // puts the last pixel at (430, 30). They also assume a device pixel ratio of 1, as image
        // pixels are addressed directly.
        QCOMPARE(panel->size(), QSize(431, 31));
        const QImage image = panel->grab().toImage();
        const QColor face = panel->palette().color(QPalette::Button);
        // The bevel shades lie halfway from the face to white and to black, so the test follows
        // the palette instead of fixed colours.
        const QColor light = meanOf(Qt::white, face);
        const QColor dark = meanOf(Qt::black, face);
        const int r = 430, b = 30; // right and bottom pixel
        auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };

        // The border: the outermost ring in the face colour.
        QCOMPARE(at(0, 0), face);
        QCOMPARE(at(8, 0), face);
        QCOMPARE(at(0, 15), face);
        QCOMPARE(at(8, b), face);
        QCOMPARE(at(r, 15), face);
        // The bevel just inside: light top and left, dark bottom and right.
        QCOMPARE(at(8, 1), light);
        QCOMPARE(at(1, 15), light);
        QCOMPARE(at(8, b - 1), dark);
        QCOMPARE(at(r - 1, 15), dark);
        // The face inside the bevel.
        QCOMPARE(at(8, 15), face);
    }

    // Every row's label ends before the button to its right, in the face
    // the window chose for the font it was drawn in.
    void rowLabelsFitBesideTheirButtons_data()
    {
        QTest::addColumn<QString>("row");
        for (const char *pin : {"0", "2", "4", "5", "12", "13", "14", "15", "16"})
            QTest::newRow(pin) << QStringLiteral("gpioRow") + QString::fromLatin1(pin);
    }

    void rowLabelsFitBesideTheirButtons()
    {
        QFETCH(QString, row);
        QWidget *panel = m_form->find<QWidget>(row);
        auto *label = panel->findChild<QLabel *>(QStringLiteral("pinLabel"));
        auto *next = panel->findChild<QWidget *>(QStringLiteral("modeIn"));
        QVERIFY(label && next);
        const QStringList installed = QFontDatabase::families();
        // The test is skipped only if none of the three families is installed; with any one of
        // them the label has to fit.
        if (!installed.contains(QStringLiteral("DejaVu Sans Condensed"))
            && !installed.contains(QStringLiteral("Tahoma"))
            && !installed.contains(QStringLiteral("Liberation Sans Narrow")))
            QSKIP("no face as narrow as the one the layout was drawn in is installed (fonts-dejavu-extra)");
        // right() is the last pixel inside the label, so a label at x 55 and 40 wide ends at 94
        // and passes with a button starting at 95.
        QVERIFY2(label->geometry().right() < next->geometry().left(),
                 qPrintable(QStringLiteral("%1 ends at %2 in %3 (of %4)")
                                .arg(label->text())
                                .arg(label->geometry().right())
                                .arg(QFontInfo(label->font()).family(), QFontDatabase::families().join(u','))));
    }

    void ledIsDarkRedAndRound_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("GPIO row") << "gpioRow0";
        QTest::newRow("IR code row") << "irRow";
    }

    void ledIsDarkRedAndRound()
    {
        QFETCH(QString, row);
        QWidget *panel = m_form->find<QWidget>(row);
        QWidget *led = panel->findChild<QWidget *>("led");
        // Clicked before the grab, so the colours below also show that a click does not light the
        // lamp.
        QTest::mouseClick(led, Qt::LeftButton);
        const QImage image = panel->grab().toImage();
        const QPoint centre = led->geometry().center();
        QCOMPARE(QColor(image.pixel(centre)), QColor(128, 0, 0));
        // The corner of the lamp's bounding box shows the panel's face, which a square lamp would
        // cover.
        QCOMPARE(QColor(image.pixel(led->geometry().topLeft())), panel->palette().color(QPalette::Button));
        // The rim: darker towards the top left than towards the bottom right.
        const QColor upper(image.pixel(centre + QPoint(-8, -8)));
        // Both points lie on one diagonal, eight pixels each way from the centre. Only their
        // relative lightness matters, so the rim's shades may change as long as the upper left
        // stays darker.
        const QColor lower(image.pixel(centre + QPoint(8, 8)));
        QVERIFY2(upper.lightness() < lower.lightness(), qPrintable(upper.name() + " vs " + lower.name()));
    }

    void labelsFitTheirText_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("GPIO0") << "gpioRow0"
                               << "pinLabel"
                               << "GPIO0" << QPoint(55, 9);
        QTest::newRow("GPIO16") << "gpioRow16"
                                << "pinLabel"
                                << "GPIO16" << QPoint(55, 9);
        QTest::newRow("ИК") << "irRow"
                            << "codeLabel"
                            << "ИК" << QPoint(70, 10);
    }

    void labelsFitTheirText()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QPoint, place);
        auto *label = m_form->find<QWidget>(row)->findChild<QLabel *>(name);
        QCOMPARE(label->text(), text);
        // The position is exact and relative to the label's parent, unlike the width below, which
        // depends on the font.
        QCOMPARE(label->pos(), place);
        QCOMPARE(label->height(), 17);
        const int advance = label->fontMetrics().horizontalAdvance(text);
        // The label may be at most two pixels wider than its text: an advance of 40 allows 40 to
        // 42. Narrower would cut the text off, wider would no longer fit it closely.
        QVERIFY2(label->width() >= advance && label->width() <= advance + 2,
                 qPrintable(QString::number(label->width()) + " for " + QString::number(advance)));
    }

private:
    // Set in initTestCase() and shared by the tests, which use it without a null check.
    std::unique_ptr<RunningWindow> m_form;
};

QTEST_MAIN(CommandsLookTest)
#include "tst_commands_look.moc"
