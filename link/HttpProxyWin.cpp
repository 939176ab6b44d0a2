#include "link/HttpProxyWin.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace Http {
namespace {

QStringList entries(const QString &list)
{
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    return list.split(separators, Qt::SkipEmptyParts);
}

bool isLoopback(const QString &host)
{
    static const QRegularExpression loopback(QStringLiteral("^(localhost|127(\\.\\d{1,3}){3}|::1|0*:(0*:){0,6}0*1)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return loopback.match(host).hasMatch();
}

// "*" stands for any run of characters; nothing else is special.
bool wildcardMatch(const QString &pattern, const QString &text)
{
    const QString expression = QRegularExpression::escape(pattern).replace(QLatin1String("\\*"), QLatin1String(".*"));
    const QRegularExpression re(QRegularExpression::anchoredPattern(expression),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

struct GlobalString {
    LPWSTR text = nullptr;
    ~GlobalString()
    {
        if (text)
            GlobalFree(text);
    }
    QString toString() const { return text ? QString::fromWCharArray(text) : QString(); }
};

struct InternetHandle {
    HINTERNET h;
    ~InternetHandle()
    {
        if (h)
            WinHttpCloseHandle(h);
    }
};

using Clock = std::chrono::steady_clock;

// One WinHTTP session for the program: it keeps the script it fetched, so
// that the script is not fetched again for every question.
HINTERNET session()
{
    static const InternetHandle handle {
        WinHttpOpen(L"korvane", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
    return handle.h;
}

// The scripts' answers, by script and by scheme, host and port. A script
// decides by host as a rule, and running it is slow (its fetch, its
// interpreter); the URL box sends a GET at every keystroke, mostly to the
// same board. Kept half a minute, so that a burst of typing and clicking asks
// once, while a script or network that changed is seen within that time.
struct ScriptAnswers {
    std::mutex mutex;
    std::map<std::pair<QString, QString>, std::pair<Clock::time_point, std::optional<QByteArray>>> kept;
    Clock::duration life = std::chrono::seconds(30);
    std::atomic<int> questions {0};
};

ScriptAnswers &scriptAnswers()
{
    static ScriptAnswers answers;
    return answers;
}

// What a proxy script makes of the URL: true when it answered, with the
// proxy in `proxy` (empty: direct).
bool askScript(const QString &scriptUrl, const QByteArray &url, QByteArray *proxy)
{
    ++scriptAnswers().questions;
    const HINTERNET h = session();
    if (!h)
        return false;
    const std::wstring script = scriptUrl.toStdWString();
    WINHTTP_AUTOPROXY_OPTIONS options {};
    options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = script.c_str();
    options.fAutoLogonIfChallenged = FALSE;
    WINHTTP_PROXY_INFO info {};
    const std::wstring target = QString::fromLatin1(url).toStdWString();
    if (!WinHttpGetProxyForUrl(h, target.c_str(), &options, &info))
        return false;
    const GlobalString list {info.lpszProxy}, bypass {info.lpszProxyBypass};
    proxy->clear();
    if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
        const QStringList found = entries(list.toString());
        if (!found.isEmpty())
            *proxy = found.first().toLatin1();
    }
    return true;
}

// The script's answer for the URL's scheme, host and port: kept, or asked now.
std::optional<QByteArray> scriptAnswer(const QString &scriptUrl, const QByteArray &url, const QString &where)
{
    ScriptAnswers &answers = scriptAnswers();
    const auto key = std::make_pair(scriptUrl, where);
    {
        const std::lock_guard lock(answers.mutex);
        const auto kept = answers.kept.find(key);
        if (kept != answers.kept.end() && Clock::now() - kept->second.first < answers.life)
            return kept->second.second;
    }
    // Asked outside the lock: a slow script holds up no other thread's kept answer.
    QByteArray proxy;
    std::optional<QByteArray> answer;
    if (askScript(scriptUrl, url, &proxy))
        answer = proxy;
    const std::lock_guard lock(answers.mutex);
    // Old answers go as new ones come, so that the table stays small.
    for (auto it = answers.kept.begin(); it != answers.kept.end();)
        it = Clock::now() - it->second.first >= answers.life ? answers.kept.erase(it) : std::next(it);
    answers.kept[key] = {Clock::now(), answer};
    return answer;
}

} // namespace

int proxyScriptQuestions()
{
    return scriptAnswers().questions;
}

void keepProxyAnswersFor(std::chrono::milliseconds life)
{
    ScriptAnswers &answers = scriptAnswers();
    const std::lock_guard lock(answers.mutex);
    answers.life = life;
    answers.kept.clear();
}

QByteArray proxyFromList(const QString &list, const QString &scheme)
{
    QString forScheme, forAll, socks;
    for (const QString &entry : entries(list)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) {
            if (forAll.isEmpty())
                forAll = entry;
            continue;
        }
        const QString name = entry.left(eq).trimmed();
        const QString value = entry.mid(eq + 1).trimmed();
        if (value.isEmpty())
            continue;
        if (name.compare(scheme, Qt::CaseInsensitive) == 0 && forScheme.isEmpty())
            forScheme = value;
        else if (name.compare(QLatin1String("socks"), Qt::CaseInsensitive) == 0 && socks.isEmpty())
            socks = QLatin1String("socks4://") + value;
    }
    const QString chosen = !forScheme.isEmpty() ? forScheme : !forAll.isEmpty() ? forAll : socks;
    return chosen.toLatin1();
}

bool bypassesProxy(const QString &bypassList, const QString &host, int port)
{
    if (isLoopback(host))
        return true;
    const QString hostPort = host + QLatin1Char(':') + QString::number(port);
    for (const QString &entry : entries(bypassList)) {
        if (entry.compare(QLatin1String("<local>"), Qt::CaseInsensitive) == 0) {
            if (!host.contains(QLatin1Char('.')) && !host.contains(QLatin1Char(':')))
                return true;
            continue;
        }
        // An entry may carry a scheme; the host is what it names.
        QString pattern = entry;
        const qsizetype scheme = pattern.indexOf(QLatin1String("://"));
        if (scheme >= 0)
            pattern = pattern.mid(scheme + 3);
        if (wildcardMatch(pattern, host) || wildcardMatch(pattern, hostPort))
            return true;
    }
    return false;
}

QByteArray systemProxyFor(const QByteArray &url)
{
    const QUrl parsed = QUrl::fromEncoded(url);
    const QString scheme = parsed.scheme().toLower();
    const QString host = parsed.host();
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : 80);

    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config {};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config))
        return {};
    const GlobalString script {config.lpszAutoConfigUrl}, list {config.lpszProxy}, bypass {config.lpszProxyBypass};

    if (!script.toString().isEmpty()) {
        const QString where = scheme + QLatin1String("://") + host.toLower() + QLatin1Char(':') + QString::number(port);
        if (const std::optional<QByteArray> proxy = scriptAnswer(script.toString(), url, where))
            return *proxy;
    }
    if (list.toString().isEmpty() || bypassesProxy(bypass.toString(), host, port))
        return {};
    return proxyFromList(list.toString(), scheme);
}

} // namespace Http
