#include "link/SerialPortCheck.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <vector>

namespace Serial {

namespace {

#ifndef Q_OS_WIN
// The group that may open `path`, when the process is not in it: the
// remedy for a port it may not open (on Debian, "dialout").
QString missingGroup(const QString &path)
{
    struct stat st { };
    if (::stat(path.toLocal8Bit().constData(), &st) != 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return {};
    std::vector<gid_t> groups(std::max(0, ::getgroups(0, nullptr)));
    groups.resize(std::max(0, ::getgroups(int(groups.size()), groups.data())));
    if (::getegid() == st.st_gid || std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
        return {};
    const group *entry = ::getgrgid(st.st_gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString();
}
#endif

} // namespace

// QSerialPort reports a read that finds
// nothing (a notification whose bytes a flush took) as a resource error
// too, and a hung-up line may read as an end of file with any errno.
bool lineGone(const QSerialPort &port)
{
#ifdef Q_OS_WIN
    Q_UNUSED(port);
    return true;
#else
    pollfd p {int(port.handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL));
#endif
}

QString openFailureText(const QSerialPort &port, const QString &path, qint32 baud)
{
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("нет порта %1").arg(path);
    case QSerialPort::PermissionError: {
#ifndef Q_OS_WIN
        // QSerialPort says the same of a port it may not open and of one
        // another program has locked.
        if (::faccessat(AT_FDCWD, path.toLocal8Bit().constData(), R_OK | W_OK, AT_EACCESS) != 0) {
            const QString group = missingGroup(path);
            if (group.isEmpty())
                return QStringLiteral("нет доступа к %1").arg(path);
            return QStringLiteral("нет доступа к %1: добавьте себя в группу %2 и войдите снова").arg(path, group);
        }
#endif
        return QStringLiteral("порт %1 занят другой программой").arg(path);
    }
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("порт %1 не берёт скорость %2 бод").arg(path).arg(baud);
    default: return QStringLiteral("порт %1 не открылся: %2").arg(path, port.errorString());
    }
}

} // namespace Serial
