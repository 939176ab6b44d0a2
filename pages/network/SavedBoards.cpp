/*
 * Keeps the saved boards as a JSON object with one array, "boards", and turns it back into a list.
 * load() bounds the file size, then hands the entries one by one to read(), which checks or trims
 * their fields. save() builds the document in memory and gives it to QSaveFile, whose commit()
 * puts the new file in place of the old.
 */
#include "pages/network/SavedBoards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <new>

namespace SavedBoards {
namespace {

// A thousand boards take well under a megabyte; a larger file is not ours.
constexpr qint64 kMaxFileBytes = qint64(16) * 1024 * 1024;

QString cut(const QString &text)
{
    QString out = text.left(kMaxText);
    // A cut between the halves of a surrogate pair would leave a broken character: if the 256th
    // unit is a high half, 255 are kept.
    if (out.size() == kMaxText && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

bool read(const QJsonValue &value, Board *board)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    const QJsonValue host = object.value(u"host");
    const QJsonValue port = object.value(u"port");
    if (!host.isString() || host.toString().isEmpty() || host.toString().size() > kMaxText || !port.isDouble())
        return false;
    const double number = port.toDouble();
    // The range comes first, which keeps the cast to int in bounds; 80.5 then fails, as int(80.5)
    // is 80.
    if (number < 1 || number > 65535 || number != double(int(number)))
        return false;
    board->host = host.toString();
    board->port = quint16(number);
    board->id = cut(object.value(u"id").toString());
    board->name = cut(object.value(u"name").toString());
    board->seen = QDateTime::fromString(object.value(u"seen").toString().left(64), Qt::ISODate);
    return true;
}

} // namespace

QString defaultPath()
{
    // The generic location names no application, so the folder is added here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/korvane/boards.json");
}

QList<Board> load(const QString &path)
{
    QList<Board> boards;
    try {
        QFile file(path);
        if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
            return boards;
        const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxFileBytes));
        const QJsonArray list = document.object().value(u"boards").toArray();
        for (const QJsonValue value : list) {
            // Counts accepted entries, so a bad one does not use up a place.
            if (boards.size() == kMaxBoards)
                break;
            Board board;
            if (read(value, &board))
                boards.append(board);
        }
    } catch (const std::bad_alloc &) {
        // What was read so far stands.
    }
    return boards;
}

bool save(const QString &path, const QList<Board> &boards)
{
    QJsonArray list;
    for (const Board &board : boards.mid(0, kMaxBoards)) {
        QJsonObject object {{QStringLiteral("host"), board.host},
                            {QStringLiteral("port"), int(board.port)},
                            {QStringLiteral("id"), board.id},
                            {QStringLiteral("name"), board.name}};
        // A board never seen gets no "seen" key, and read() makes an invalid date of the missing
        // text.
        if (board.seen.isValid())
            object.insert(u"seen", board.seen.toString(Qt::ISODateWithMs));
        list.append(object);
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(QJsonObject {{QStringLiteral("boards"), list}}).toJson();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace SavedBoards
