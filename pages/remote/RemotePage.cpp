#include "pages/remote/RemotePage.h"

#include "arest/Arest.h"
#include "arest/IrCode.h"
#include "arest/PathTemplate.h"
#include "widgets/Controls.h"

#include <QPushButton>

namespace {

struct Key {
    const char *caption;
    QRect geometry;
    const char *code; // NEC: address 0x20, its complement, command, its complement
    // What a screen reader says: words only, since punctuation is read out
    // ("крышка", "косая черта"). A label of the remote's own says little, so
    // the key's use follows it; a caption one can say stays in front, for
    // voice control by caption. A caption of symbols is said in words only,
    // as a reader would read the symbols out as punctuation.
    const char *spoken;
};

// In the order they are made, which is their stacking order; the power key
// "( I )" comes last. A key's number (its object name) is its place here.
const Key kKeys[] = {
    {"TV/RAD", {20, 40, 55, 20}, "20DF0FF0", "TV RAD Телевизор или радио"},
    {"RATIO", {75, 40, 55, 20}, "20DF9E61", "RATIO Формат экрана"},
    {"INPUT", {130, 40, 55, 20}, "20DFD02F", "INPUT Источник сигнала"},
    {"AV/MODE", {185, 40, 70, 20}, "20DF0CF3", "AV MODE Режим изображения и звука"},
    {"3", {180, 61, 75, 20}, "20DFC837", "3"},
    {"1", {20, 61, 75, 20}, "20DF8877", "1"},
    {"2", {100, 61, 75, 20}, "20DF48B7", "2"},
    {"6", {180, 81, 75, 20}, "20DF6897", "6"},
    {"4", {20, 81, 75, 20}, "20DF28D7", "4"},
    {"5", {100, 81, 75, 20}, "20DFA857", "5"},
    {"9", {180, 101, 75, 20}, "20DF9867", "9"},
    {"7", {20, 101, 75, 20}, "20DFE817", "7"},
    {"8", {100, 101, 75, 20}, "20DF18E7", "8"},
    {"Q.VIEW", {180, 121, 75, 20}, "20DF58A7", "Q VIEW Предыдущий канал"},
    {"LIST", {20, 121, 75, 20}, "20DFCA35", "LIST Список каналов"},
    {"0", {100, 121, 75, 20}, "20DF08F7", "0"},
    {"FAV", {100, 141, 75, 20}, "20DF7887", "FAV Избранные каналы"},
    {"3D", {100, 163, 75, 20}, "20DF3BC4", "3D Режим 3D"},
    {"MUTE", {100, 185, 75, 20}, "20DF906F", "MUTE Выключить звук"},
    {"INFO", {100, 216, 75, 20}, "20DF55AA", "INFO Информация"},
    {"^", {100, 238, 75, 20}, "20DF02FD", "Вверх"},
    {">", {180, 259, 75, 20}, "20DF609F", "Вправо"},
    {"<", {20, 259, 75, 20}, "20DFE01F", "Влево"},
    {"OK", {100, 259, 75, 20}, "20DF22DD", "OK"},
    {"v", {100, 280, 75, 20}, "20DF827D", "Вниз"}, // the down key of the arrow cross
    {"SETTINGS", {20, 216, 75, 20}, "20DFC23D", "SETTINGS Настройки"},
    {"Q.MENU", {180, 216, 75, 20}, "20DFA25D", "Q MENU Быстрое меню"},
    {"EXIT", {180, 301, 75, 20}, "20DFDA25", "EXIT Выход"},
    {"BACK", {20, 301, 75, 20}, "20DF14EB", "BACK Назад"},
    {"GUIDE", {100, 301, 75, 20}, "20DFD52A", "GUIDE Программа передач"},
    {"*", {20, 328, 55, 20}, "20DF4EB1", "Красная кнопка"}, // red
    {"**", {80, 328, 55, 20}, "20DF8E71", "Зелёная кнопка"},
    {"***", {140, 328, 55, 20}, "20DFC639", "Жёлтая кнопка"},
    {"****", {200, 328, 55, 20}, "20DF8679", "Синяя кнопка"},
    {"^", {180, 141, 75, 30}, "20DF00FF", "Канал вверх"},
    {"", {180, 170, 75, 35}, "20DF807F", "Канал вниз"},
    {"^", {20, 141, 75, 30}, "20DF40BF", "Громкость вверх"},
    {"", {20, 170, 75, 35}, "20DFC03F", "Громкость вниз"},
    {"SUBTITLE", {180, 353, 75, 20}, "20DF9C63", "SUBTITLE Субтитры"},
    {"TEXT", {20, 353, 75, 20}, "20DF04FB", "TEXT Телетекст"},
    {"T.OPT", {100, 353, 75, 20}, "20DF847B", "T OPT Параметры телетекста"},
    {"=", {180, 374, 75, 20}, "20DF5DA2", "Пауза"},
    {"", {20, 374, 75, 20}, "20DF8D72", "Стоп"},
    {">", {100, 374, 75, 20}, "20DF0DF2", "Воспроизведение"},
    {"SIMPLINK", {180, 396, 75, 20}, "20DF7E81", "SIMPLINK Управление устройствами HDMI"},
    {"<<", {20, 396, 75, 20}, "20DFF10E", "Перемотка назад"},
    {">>", {100, 396, 75, 20}, "20DF718E", "Перемотка вперёд"},
    {"AD", {20, 418, 75, 20}, "20DF8976", "AD Аудиоописание"},
    {"( I )", {25, 15, 75, 20}, "20DF10EF", "Питание"},
};

// Red, as on the remote.
constexpr int kRedKey = 31;

} // namespace

RemotePage::RemotePage(QWidget *parent)
    : QGroupBox(QStringLiteral("Пульт"), parent)
{
    setObjectName(QStringLiteral("remotePage"));
    setGeometry(15, 125, 450, 443);

    int number = 0;
    for (const Key &k : kKeys) {
        QPushButton *key = addButton(this, k.geometry, QString::fromUtf8(k.caption));
        key->setObjectName(QStringLiteral("key%1").arg(++number));
        key->setAccessibleName(QString::fromUtf8(k.spoken));
        const QString code = QString::number(IrCode::value(QString::fromLatin1(k.code)));
        connect(key, &QPushButton::clicked, this,
                [this, code] { emit pathRequested(PathTemplate::fill(QString::fromLatin1(Arest::kIrCode), {code})); });
        if (number == kRedKey) {
            // Styles shade the palette's button colour (Fusion lightens it,
            // others ignore it); a style sheet paints exactly this colour.
            const QColor red(255, 0, 0);
            key->setStyleSheet(
                QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; border-radius: 2px; }"
                               "QPushButton:pressed { background-color: %3; }"
                               "QPushButton:focus { border-color: palette(highlight); }")
                    .arg(red.name(), red.darker(200).name(), red.darker(125).name()));
        }
    }
}
