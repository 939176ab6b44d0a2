/*
 * Builds a page of 49 remote-control buttons from two parallel tables and wires their clicks into
 * one chain. A key's number, counted from 1, is its place in both tables, and makeKey, key() and
 * the object names all go by it. Keys 1 to 48 live in an array and key 49 in a pointer of its own,
 * with key() hiding the difference. A click passes the key's code text to the shared converter and
 * on to the formatter, and the finished path leaves through inner.doWork.
 */
#include "TClassChildGroupBox_17DBC80.h"

#include "Arest.h"

#include <QColor>
#include <QGroupBox>
#include <QPushButton>

#include <iterator>

namespace {

// One row per button. Captions repeat (keys 21, 35 and 37 share one) and three are empty, so a key
// is told by its number, not by its caption.
struct Key {
    const char *caption;
    int left, top, width, height;
    // Eight hex digits. In each half the second byte is the first one's complement, so the two add
    // up to FF: in 20DF10EF, 20 + DF and 10 + EF. A single mistyped digit shows up in that sum.
    const char *code; // NEC: address 0x20, its complement, command, its complement
};

// In creation order; the last one is made after the converter and the formatter.
constexpr Key kKeys[] = {
    {"TV/RAD", 20, 40, 55, 20, "20DF0FF0"},     // 1
    {"RATIO", 75, 40, 55, 20, "20DF9E61"},      // 2
    {"INPUT", 130, 40, 55, 20, "20DFD02F"},     // 3
    {"AV/MODE", 185, 40, 70, 20, "20DF0CF3"},   // 4
    {"3", 180, 61, 75, 20, "20DFC837"},         // 5
    {"1", 20, 61, 75, 20, "20DF8877"},          // 6
    {"2", 100, 61, 75, 20, "20DF48B7"},         // 7
    {"6", 180, 81, 75, 20, "20DF6897"},         // 8
    {"4", 20, 81, 75, 20, "20DF28D7"},          // 9
    {"5", 100, 81, 75, 20, "20DFA857"},         // 10
    {"9", 180, 101, 75, 20, "20DF9867"},        // 11
    {"7", 20, 101, 75, 20, "20DFE817"},         // 12
    {"8", 100, 101, 75, 20, "20DF18E7"},        // 13
    {"Q.VIEW", 180, 121, 75, 20, "20DF58A7"},   // 14
    {"LIST", 20, 121, 75, 20, "20DFCA35"},      // 15
    {"0", 100, 121, 75, 20, "20DF08F7"},        // 16
    {"FAV", 100, 141, 75, 20, "20DF7887"},      // 17
    {"3D", 100, 163, 75, 20, "20DF3BC4"},       // 18
    {"MUTE", 100, 185, 75, 20, "20DF906F"},     // 19
    {"INFO", 100, 216, 75, 20, "20DF55AA"},     // 20
    {"^", 100, 238, 75, 20, "20DF02FD"},        // 21
    {">", 180, 259, 75, 20, "20DF609F"},        // 22
    {"<", 20, 259, 75, 20, "20DFE01F"},         // 23
    {"OK", 100, 259, 75, 20, "20DF22DD"},       // 24
    {"v", 100, 280, 75, 20, "20DF827D"},        // 25, the down key of the arrow cross
    {"SETTINGS", 20, 216, 75, 20, "20DFC23D"},  // 26
    {"Q.MENU", 180, 216, 75, 20, "20DFA25D"},   // 27
    {"EXIT", 180, 301, 75, 20, "20DFDA25"},     // 28
    {"BACK", 20, 301, 75, 20, "20DF14EB"},      // 29
    {"GUIDE", 100, 301, 75, 20, "20DFD52A"},    // 30
    {"*", 20, 328, 55, 20, "20DF4EB1"},         // 31, red
    {"**", 80, 328, 55, 20, "20DF8E71"},        // 32
    {"***", 140, 328, 55, 20, "20DFC639"},      // 33
    {"****", 200, 328, 55, 20, "20DF8679"},     // 34
    {"^", 180, 141, 75, 30, "20DF00FF"},        // 35
    {"", 180, 170, 75, 35, "20DF807F"},         // 36
    {"^", 20, 141, 75, 30, "20DF40BF"},         // 37
    {"", 20, 170, 75, 35, "20DFC03F"},          // 38
    {"SUBTITLE", 180, 353, 75, 20, "20DF9C63"}, // 39
    {"TEXT", 20, 353, 75, 20, "20DF04FB"},      // 40
    {"T.OPT", 100, 353, 75, 20, "20DF847B"},    // 41
    {"=", 180, 374, 75, 20, "20DF5DA2"},        // 42
    {"", 20, 374, 75, 20, "20DF8D72"},          // 43
    {">", 100, 374, 75, 20, "20DF0DF2"},        // 44
    {"SIMPLINK", 180, 396, 75, 20, "20DF7E81"}, // 45
    {"<<", 20, 396, 75, 20, "20DFF10E"},        // 46
    {">>", 100, 396, 75, 20, "20DF718E"},       // 47
    {"AD", 20, 418, 75, 20, "20DF8976"},        // 48
    {"( I )", 25, 15, 75, 20, "20DF10EF"},      // 49
};
// Taken from the table, so it is both the number of keys and the number of the last one, the power
// key.
constexpr int kKeyCount = int(std::size(kKeys));
// The array holds 48 keys and powerKey the last. A row added to the table stops the build here
// until the array's size in the class follows.
static_assert(std::tuple_size_v<TClassChildGroupBox_17DBC80::Keys> + 1 == kKeyCount);

// A key number, not an index: the row is kKeys[30], captioned *.
constexpr int kRedKey = 31;

// What a screen reader says for each key, in the order of the key table. A
// symbol or a label of the remote's own says little, so the key's use
// follows it; the caption stays in front, for voice control by caption.
constexpr const char *kSpokenNames[] = {
    "TV/RAD — Телевизор или радио",            // 1
    "RATIO — Формат экрана",                   // 2
    "INPUT — Источник сигнала",                // 3
    "AV/MODE — Режим изображения и звука",     // 4
    "3",                                       // 5
    "1",                                       // 6
    "2",                                       // 7
    "6",                                       // 8
    "4",                                       // 9
    "5",                                       // 10
    "9",                                       // 11
    "7",                                       // 12
    "8",                                       // 13
    "Q.VIEW — Предыдущий канал",               // 14
    "LIST — Список каналов",                   // 15
    "0",                                       // 16
    "FAV — Избранные каналы",                  // 17
    "3D — Режим 3D",                           // 18
    "MUTE — Выключить звук",                   // 19
    "INFO — Информация",                       // 20
    "^ — Вверх",                               // 21
    "> — Вправо",                              // 22
    "< — Влево",                               // 23
    "OK",                                      // 24
    "v — Вниз",                                // 25
    "SETTINGS — Настройки",                    // 26
    "Q.MENU — Быстрое меню",                   // 27
    "EXIT — Выход",                            // 28
    "BACK — Назад",                            // 29
    "GUIDE — Программа передач",               // 30
    "* — Красная кнопка",                      // 31
    "** — Зелёная кнопка",                     // 32
    "*** — Жёлтая кнопка",                     // 33
    "**** — Синяя кнопка",                     // 34
    "^ — Канал вверх",                         // 35
    "Канал вниз",                              // 36
    "^ — Громкость вверх",                     // 37
    "Громкость вниз",                          // 38
    "SUBTITLE — Субтитры",                     // 39
    "TEXT — Телетекст",                        // 40
    "T.OPT — Параметры телетекста",            // 41
    "= — Пауза",                               // 42
    "Стоп",                                    // 43
    "> — Воспроизведение",                     // 44
    "SIMPLINK — Управление устройствами HDMI", // 45
    "<< — Перемотка назад",                    // 46
    ">> — Перемотка вперёд",                   // 47
    "AD — Аудиоописание",                      // 48
    "( I ) — Питание",                         // 49
};
// Compares the lengths only. A row moved in one table must be moved in the other by hand, or a key
// would be announced under another's name.
static_assert(std::size(kSpokenNames) == std::size(kKeys));

// Makes the button for a number from 1 to kKeyCount. The number is not checked here, and 0 or 50
// would read outside both tables. The caller owns the button returned.
std::unique_ptr<THIButton> makeKey(QWidget *box, int number)
{
    const Key &k = kKeys[number - 1];
    auto key = std::make_unique<THIButton>(box, QRect(k.left, k.top, k.width, k.height),
                                           QString::fromUtf8(k.caption), Value(k.code));
    key->widget()->setObjectName(QStringLiteral("key%1").arg(number));
    // Many of these names hold Cyrillic, so they have to be read as UTF-8; Latin-1 would garble
    // them.
    key->widget()->setAccessibleName(QString::fromUtf8(kSpokenNames[number - 1]));
    return key;
}

// Fills the array in table order, from index 0 with key 1 to index 47 with key 48. Key 49 is left
// to the constructor, which makes it apart.
TClassChildGroupBox_17DBC80::Keys makeKeys(QWidget *box)
{
    TClassChildGroupBox_17DBC80::Keys keys;
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = makeKey(box, int(i) + 1);
    return keys;
}

} // namespace

// The members are built in the order the class declares them, whatever the order of this list. box
// has to come before keys and powerKey, since both are made with box.widget().
TClassChildGroupBox_17DBC80::TClassChildGroupBox_17DBC80(QWidget *mainWindow)
    : box(mainWindow, {15, 125, 450, 443}, QStringLiteral("Пульт"))
    , keys(makeKeys(box.widget()))
    , pathFormatter(QString::fromLatin1(Arest::kIrCode), 1)
    , powerKey(makeKey(box.widget(), kKeyCount))
{
    box.widget()->setObjectName(QStringLiteral("remotePage"));
    // Event 0 of inner is what brings this page to the front.
    inner.onEvent[0].link(&box, &THIGroupBox::doBringToFront);

    // key() can be used from here on, as the array and powerKey are filled by the time the body
    // runs.
    key(kRedKey).setColor(QColor(255, 0, 0));

    // Code text -> integer -> "/irc?volume=<decimal>" -> request output.
    for (int number = 1; number <= kKeyCount; ++number)
        key(number).onClick.link(&codeConverter, &THIConvertor::doConvert);
    // One converter and one formatter serve all 49 keys, as the code travels with the event and is
    // not kept per link. Key 49's code 20DF10EF is 551489775 in decimal, so its path is
    // /irc?volume=551489775.
    codeConverter.onResult.link(&pathFormatter, &THIFormatStr::doString);
    // The lambda keeps this, and the links above keep addresses of members, so the object must
    // stay where it is in memory while they are in use.
    pathFormatter.onFString.link([this](const Value &path) { inner.doWork(0, path); });
}

// Key 49 is not in the array, whose last index is 47. The others sit one below their number: 31
// gives keys[30]. The method is const yet returns a button that can be changed, since the
// constness of a pointer does not extend to what it points to; the constructor relies on this to
// set the colour and link the clicks.
THIButton &TClassChildGroupBox_17DBC80::key(int number) const
{
    return number == kKeyCount ? *powerKey : *keys[size_t(number - 1)];
}
