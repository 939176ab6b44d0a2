/*
 * Runs the main window against a local test server and checks what a screen reader gets from it:
 * which controls are in view, what they are called, and that no two push buttons share a name.
 * init() makes a fresh server and window for each data row, and cleanup() drops them. The tree
 * test walks the interfaces with collect() into Node records; the other tests look up widgets and
 * compare their names with texts written out here, so a name changed in the window has to be
 * changed here as well.
 */
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QtTest>

#include <memory>

namespace {

// One node of the accessible tree as a screen reader finds it.
struct Node {
    // Null for an interface with no QObject of its own, so check it before use.
    QObject *object;
    QString name;
    QAccessible::Role role;
    bool focusable;
};

// Every node in view below `parent`; a hidden node's subtree is out of view.
void collect(QAccessibleInterface *parent, QList<Node> &out)
{
    // Depth first, each node ahead of its children; `parent` itself is not added, so the window's
    // own name is not among the results. The pages of tabs not shown drop out by the invisible
    // check.
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        if (!child || child->state().invisible)
            continue;
        out.append({child->object(), child->text(QAccessible::Name), child->role(), bool(child->state().focusable)});
        collect(child, out);
    }
}

QString nameOf(QWidget *w)
{
    // A widget without an interface gives a marker text, so the comparison fails with a readable
    // value instead of a null access.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The row controls and what each does, written out apart from the row's own table.
const std::pair<const char *, const char *> kRowActions[] = {
    {"modeIn", "режим ввода"},
    {"modeOut", "режим вывода"},
    {"write0", "записать 0"},
    {"write1", "записать 1"},
    {"analogWrite", "записать аналоговое значение"},
    {"analogValue", "аналоговое значение"},
    {"read", "прочитать"},
    {"spare", "запасное поле"},
};

// What one remote key shows and what it is called. The texts are UTF-8 and go through
// QString::fromUtf8(), which makes an empty string of a null `symbols`.
struct KeyName {
    const char *caption;
    const char *name;
    const char *symbols; // the caption, where it is symbols only
};

// The position is the key's number: entry n - 1 belongs to key n, so an entry put in the middle
// shifts all after it. A caption cannot identify a key: "^" stands at 21, 35 and 37 with three
// different names, and the captions of 36, 38 and 43 are empty.
const KeyName kKeyNames[] = {
    {"TV/RAD", "TV RAD Телевизор или радио", nullptr},              // 1
    {"RATIO", "RATIO Формат экрана", nullptr},                      // 2
    {"INPUT", "INPUT Источник сигнала", nullptr},                   // 3
    {"AV/MODE", "AV MODE Режим изображения и звука", nullptr},      // 4
    {"3", "3", nullptr},                                            // 5
    {"1", "1", nullptr},                                            // 6
    {"2", "2", nullptr},                                            // 7
    {"6", "6", nullptr},                                            // 8
    {"4", "4", nullptr},                                            // 9
    {"5", "5", nullptr},                                            // 10
    {"9", "9", nullptr},                                            // 11
    {"7", "7", nullptr},                                            // 12
    {"8", "8", nullptr},                                            // 13
    {"Q.VIEW", "Q VIEW Предыдущий канал", nullptr},                 // 14
    {"LIST", "LIST Список каналов", nullptr},                       // 15
    {"0", "0", nullptr},                                            // 16
    {"FAV", "FAV Избранные каналы", nullptr},                       // 17
    {"3D", "3D Режим 3D", nullptr},                                 // 18
    {"MUTE", "MUTE Выключить звук", nullptr},                       // 19
    {"INFO", "INFO Информация", nullptr},                           // 20
    {"^", "Вверх", "^"},                                            // 21
    {">", "Вправо", ">"},                                           // 22
    {"<", "Влево", "<"},                                            // 23
    {"OK", "OK", nullptr},                                          // 24
    {"v", "Вниз", "v"},                                             // 25
    {"SETTINGS", "SETTINGS Настройки", nullptr},                    // 26
    {"Q.MENU", "Q MENU Быстрое меню", nullptr},                     // 27
    {"EXIT", "EXIT Выход", nullptr},                                // 28
    {"BACK", "BACK Назад", nullptr},                                // 29
    {"GUIDE", "GUIDE Программа передач", nullptr},                  // 30
    {"*", "Красная кнопка", "*"},                                   // 31
    {"**", "Зелёная кнопка", "**"},                                 // 32
    {"***", "Жёлтая кнопка", "***"},                                // 33
    {"****", "Синяя кнопка", "****"},                               // 34
    {"^", "Канал вверх", "^"},                                      // 35
    {"", "Канал вниз", nullptr},                                    // 36
    {"^", "Громкость вверх", "^"},                                  // 37
    {"", "Громкость вниз", nullptr},                                // 38
    {"SUBTITLE", "SUBTITLE Субтитры", nullptr},                     // 39
    {"TEXT", "TEXT Телетекст", nullptr},                            // 40
    {"T.OPT", "T OPT Параметры телетекста", nullptr},               // 41
    {"=", "Пауза", "="},                                            // 42
    {"", "Стоп", nullptr},                                          // 43
    {">", "Воспроизведение", ">"},                                  // 44
    {"SIMPLINK", "SIMPLINK Управление устройствами HDMI", nullptr}, // 45
    {"<<", "Перемотка назад", "<<"},                                // 46
    {">>", "Перемотка вперёд", ">>"},                               // 47
    {"AD", "AD Аудиоописание", nullptr},                            // 48
    {"( I )", "Питание", "( I )"},                                  // 49
};

// Words, digits and single spaces: nothing a screen reader reads out as punctuation.
const QRegularExpression kWordsOnly(QStringLiteral("^[\\p{L}\\p{N}]+( [\\p{L}\\p{N}]+)*$"));

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The server comes first, since the window is pointed at its port. Waiting for the active
        // window keeps the later clicks and focus states from depending on how fast it opens.
        m_server = std::make_unique<TestHttpServer>();
        m_form = std::make_unique<RunningWindow>();
        m_form->pointAt(m_server->port());
        QVERIFY(QTest::qWaitForWindowActive(m_form->window));
    }

    void cleanup()
    {
        // The window goes before the server it talks to, so it never outlives its peer.
        m_form.reset();
        m_server.reset();
    }

    void everyControlInViewIsNamedAndToldApart_data()
    {
        // tabClicks are tab indexes clicked in turn: {} leaves the window as it starts, {1, 0}
        // goes to the second tab and back, which shows that a page's controls return and those of
        // the page left behind go.
        QTest::addColumn<QList<int>>("tabClicks");
        QTest::addColumn<QStringList>("inView");
        QTest::addColumn<QStringList>("outOfView");
        const QStringList commands = {QStringLiteral("GPIO0 режим ввода"), QStringLiteral("GPIO16 запасное поле"),
                                      QStringLiteral("ИК отправить код")};
        const QStringList remote
            = {QStringLiteral("Питание"), QStringLiteral("Вниз"), QStringLiteral("AD Аудиоописание")};
        QTest::newRow("Команды at start") << QList<int> {} << commands << remote;
        QTest::newRow("Пульт") << QList<int> {1} << remote << commands;
        QTest::newRow("Пульт, Команды") << QList<int> {1, 0} << commands << remote;
        const QStringList board = {QStringLiteral("Обновить"),         QStringLiteral("Запись платы"),
                                   QStringLiteral("Переменные платы"), QStringLiteral("Прочитать переменную"),
                                   QStringLiteral("Функция"),          QStringLiteral("Параметры"),
                                   QStringLiteral("Вызвать"),          QStringLiteral("Результат функции")};
        const QStringList log
            = {QStringLiteral("Журнал запросов"), QStringLiteral("Ответ из журнала"), QStringLiteral("Ответ как JSON")};
        QTest::newRow("Плата") << QList<int> {2} << board << commands + remote + log;
        QTest::newRow("Журнал") << QList<int> {3} << log << commands + board;
    }

    void everyControlInViewIsNamedAndToldApart()
    {
        QFETCH(QList<int>, tabClicks);
        QFETCH(QStringList, inView);
        QFETCH(QStringList, outOfView);

        QTabBar *bar = m_form->tabs->tabBar();
        for (int tab : tabClicks) {
            // A click at the tab's own rectangle takes the path of a user's click, not that of
            // setCurrentIndex().
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            QVERIFY(m_form->settle());
        }

        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_form->window);
        QVERIFY(window);
        QList<Node> nodes;
        collect(window, nodes);

        // One pass fills all three: names for the in-view and out-of-view lists, reached for the
        // Tab check, buttons to count how often a push button's name occurs.
        QSet<QString> names;
        QSet<QObject *> reached;
        QHash<QString, int> buttons;
        for (const Node &n : nodes) {
            names.insert(n.name);
            reached.insert(n.object);
            // A name of blanks counts as none. Nodes that take no focus may stay unnamed.
            if (n.focusable)
                QVERIFY2(!n.name.trimmed().isEmpty(),
                         qPrintable(QStringLiteral("focusable \"%1\" (role %2) has no name")
                                        .arg(n.object ? n.object->objectName() : QString())
                                        .arg(int(n.role))));
            if (n.role == QAccessible::PushButton)
                ++buttons[n.name];
            if (!n.name.isEmpty())
                QVERIFY2(kWordsOnly.match(n.name).hasMatch(), qPrintable(QStringLiteral("\"%1\"").arg(n.name)));
        }
        // Two buttons with one name could not be told apart by ear; without the pin label,
        // "записать 1" would occur in each GPIO row.
        for (auto it = buttons.cbegin(); it != buttons.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(QStringLiteral("%1 buttons are named \"%2\"").arg(it.value()).arg(it.key())));

        // The walk misses no control that Tab can reach.
        const auto widgets = m_form->window->findChildren<QWidget *>();
        // isVisible() leaves out the pages behind the current tab. The bit test also takes in
        // Qt::StrongFocus and Qt::WheelFocus, as both contain Qt::TabFocus.
        for (QWidget *w : widgets)
            if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
                QVERIFY2(reached.contains(w), qPrintable(w->objectName()));

        // These are expected in every data row, whichever tab is current: the fields outside the
        // pages and the four tab captions.
        for (const QString &name :
             {QStringLiteral("Адрес платы"), QStringLiteral("Порт"), QStringLiteral("Тест связи с платой"),
              QStringLiteral("Адрес запроса"), QStringLiteral("Ответ платы"), QStringLiteral("Команды"),
              QStringLiteral("Пульт"), QStringLiteral("Плата"), QStringLiteral("Журнал")})
            QVERIFY2(names.contains(name), qPrintable(name));
        for (const QString &name : inView)
            QVERIFY2(names.contains(name), qPrintable(name));
        for (const QString &name : outOfView)
            QVERIFY2(!names.contains(name), qPrintable(name));
        // Opening a page must not send anything to the board by itself.
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Announced as a window with its title, not as a filler.
    void theWindowIsAWindowWithItsTitle()
    {
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_form->window);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Korvane"));
    }

    void mainWindowControlsAreNamed_data()
    {
        // path is a chain of object names split at '/': "irRow/irSend" finds irRow in the window,
        // then irSend inside it. caption is compared for push buttons only, so the other rows
        // leave it empty.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("host") << "hostBox" << QString() << "Адрес платы";
        QTest::newRow("port") << "portBox" << QString() << "Порт";
        QTest::newRow("test") << "testButton"
                              << "Тест"
                              << "Тест связи с платой";
        QTest::newRow("url") << "urlBox" << QString() << "Адрес запроса";
        QTest::newRow("reply") << "replyBox" << QString() << "Ответ платы";
        QTest::newRow("tab strip") << "tabs" << QString() << "Страницы";
        QTest::newRow("IR row") << "irRow" << QString() << "ИК";
        QTest::newRow("IR send") << "irRow/irSend"
                                 << "<"
                                 << "ИК отправить код";
        QTest::newRow("IR code") << "irRow/irCode" << QString() << "ИК код";
    }

    void mainWindowControlsAreNamed()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QWidget *w = m_form->window;
        // Each step searches below the widget found before it. QFAIL leaves the function, so a
        // missing step is reported by name and the null is not used.
        for (const QString &step : path.split(u'/')) {
            w = w->findChild<QWidget *>(step);
            if (!w)
                QFAIL(qPrintable(step));
        }
        QCOMPARE(nameOf(w), name);
        if (auto *button = qobject_cast<QPushButton *>(w))
            QCOMPARE(button->text(), caption);
    }

    void eachGpioRowNamesItsControlsAfterItsLabel_data()
    {
        QTest::addColumn<QString>("pin");
        // The pin text serves three times: as the data row's tag, in the object name and in the
        // label, so "12" means gpioRow12 and "GPIO12".
        for (const char *pin : {"0", "2", "4", "5", "12", "13", "14", "15", "16"})
            QTest::newRow(pin) << QString::fromLatin1(pin);
    }

    void eachGpioRowNamesItsControlsAfterItsLabel()
    {
        QFETCH(QString, pin);
        QWidget *row = m_form->find<QWidget>(QStringLiteral("gpioRow") + pin);
        QVERIFY(row);
        auto *label = row->findChild<QLabel *>(QStringLiteral("pinLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("GPIO") + pin);
        QCOMPARE(nameOf(row), label->text());
        // The same object names recur in every GPIO row, so the search starts from the row, not
        // the window. For pin 0, modeIn has to be called "GPIO0 режим ввода".
        for (const auto &[objectName, action] : kRowActions) {
            QWidget *control = row->findChild<QWidget *>(QString::fromLatin1(objectName));
            QVERIFY2(control, objectName);
            QCOMPARE(nameOf(control), label->text() + u' ' + QString::fromUtf8(action));
        }
    }

    void eachRemoteKeyIsNamedForWhatItDoes_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbols");
        // Key numbers start at 1, table indexes at 0.
        for (int n = 1; n <= int(std::size(kKeyNames)); ++n)
            QTest::addRow("key%d", n) << n << QString::fromUtf8(kKeyNames[n - 1].caption)
                                      << QString::fromUtf8(kKeyNames[n - 1].name)
                                      << QString::fromUtf8(kKeyNames[n - 1].symbols);
    }

    void eachRemoteKeyIsNamedForWhatItDoes()
    {
        QFETCH(int, number);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(QString, symbols);
        QTabBar *bar = m_form->tabs->tabBar();
        // The keys sit on the second page, hidden at the start; the click brings it up, and the
        // caption is compared once the key is visible.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QVERIFY(m_form->settle());
        auto *key = m_form->find<QPushButton>(QStringLiteral("key%1").arg(number));
        QVERIFY(key);
        QTRY_VERIFY(key->isVisible());
        QCOMPARE(key->text(), caption);
        QCOMPARE(nameOf(key), name);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(key);
        // Symbols would be read out as punctuation words: they are not said at all.
        QCOMPARE(a->text(QAccessible::Description), QString());
        QVERIFY(kWordsOnly.match(name).hasMatch());
        // Voice control finds a key by what it shows: a caption one can say is
        // the name's first words.
        const QString said = QString(caption).replace(QRegularExpression(QStringLiteral("[/.]")), QStringLiteral(" "));
        // "TV/RAD" turns into "TV RAD", and the name "TV RAD Телевизор или радио" starts with it.
        // A caption such as "^" cannot be said, so a non-empty symbols lifts the rule; an empty
        // caption passes, as any string starts with the empty one.
        QVERIFY(!symbols.isEmpty() || name.startsWith(said));
        // symbols may be left out or repeat the caption, nothing else.
        QVERIFY(symbols.isEmpty() || symbols == caption);
    }

private:
    // Declared ahead of m_form, so the window is destroyed first even where cleanup() has not run.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<RunningWindow> m_form;
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
