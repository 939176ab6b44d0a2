#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The boards the user saved, in a file of our own under the user's config
// folder (~/.config/korvane/boards.json on Linux; the profile's local
// application data on Windows). Written whole through QSaveFile, so that a
// crash or a full disk leaves the file as it was.
namespace SavedBoards {

struct Board {
    QString host;
    quint16 port = 0;
    QString id;
    QString name;
    QDateTime seen; // invalid when never seen
};

// The most a list holds, read or saved.
inline constexpr int kMaxBoards = 1000;
// Longer ids and names are cut there, longer hosts make the entry unusable.
inline constexpr qsizetype kMaxText = 256;

QString defaultPath();

// What can be read of the file at `path`: a missing or broken file, an
// entry of the wrong shape or of absurd size, anything past kMaxBoards, is
// passed over. Never throws.
QList<Board> load(const QString &path);
// The whole list, replacing the file at once or not at all.
bool save(const QString &path, const QList<Board> &boards);

} // namespace SavedBoards
