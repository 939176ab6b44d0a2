// HTTP on Windows goes through the proxy that the user's Internet settings
// name for the address, and past it where the bypass list says so.
#include "link/HttpExchange.h"
#include "link/HttpProxyWin.h"

#include <QTest>

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <thread>

namespace {

// One listening socket on 127.0.0.1 that answers every request with the
// same body ("via proxy") and keeps the last request line.
class FakeProxy
{
public:
    // Port 0 from the zeroed address makes the system choose a free port, so several of these can
    // run side by side. The thread starts last, when the listener and the port are ready for it.
    explicit FakeProxy(QByteArray body = "via proxy")
        : m_body(std::move(body))
    {
        // Winsock counts these calls, so each object pairs its own with the WSACleanup in the
        // destructor.
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr *>(&at), sizeof at);
        int size = sizeof at;
        // The chosen port is known once bind has run; getsockname writes it back into the same
        // structure.
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &size);
        m_port = ntohs(at.sin_port);
        // Clients can connect from here on and wait in the queue, even before the thread first
        // calls accept.
        listen(m_listener, 8);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeProxy()
    {
        // The order matters: the flag is set first, then closing the listener makes a blocked
        // accept fail, so that serve() returns and join can finish. Winsock is given up once no
        // thread uses it.
        m_stop = true;
        closesocket(m_listener);
        m_thread.join();
        WSACleanup();
    }
    int port() const { return m_port; }
    int requests() const { return m_requests; }
    QByteArray lastRequestLine() const
    {
        // The server thread writes this line, so the copy is made under the lock.
        std::lock_guard lock(m_mutex);
        return m_line;
    }

private:
    // Runs on the object's own thread and takes one client at a time. It reads to the blank line
    // that ends the request head, notes the request, and answers without looking at what was
    // asked. A request body is not waited for, which is enough for a GET.
    void serve()
    {
        while (!m_stop) {
            const SOCKET client = accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                return;
            QByteArray head;
            char buffer[1024];
            while (!head.contains("\r\n\r\n")) {
                // One recv may bring just part of the head, so the pieces are gathered until the
                // blank line shows up. Zero means the client has closed, a negative number that
                // the read failed.
                const int n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, n);
            }
            {
                std::lock_guard lock(m_mutex);
                m_line = head.left(head.indexOf("\r\n"));
            }
            // Line and count are stored before the reply goes out, so a test that has received its
            // answer already sees both.
            ++m_requests;
            // The length is taken from the body, 9 for "via proxy". Closing after each reply means
            // that every request comes on a connection of its own.
            const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size())
                + "\r\nConnection: close\r\n\r\n" + m_body;
            send(client, reply.constData(), int(reply.size()), 0);
            // Ends the sending side first, so the client sees the end of the reply after its last
            // byte.
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }

    QByteArray m_body;
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
    // Set by the destroying thread and read by the server thread, hence atomic; the request count
    // crosses threads the other way.
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_requests {0};
    // Mutable so that the const lastRequestLine() can lock it.
    mutable std::mutex m_mutex;
    QByteArray m_line;
    std::thread m_thread;
};

const wchar_t kConnections[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

// The current user's proxy settings as the Internet settings dialog writes
// them, put back as they were at the end.
class InternetSettings
{
public:
    // Opens the key, or creates it if the user has none, and keeps a copy of the present value.
    InternetSettings()
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        DWORD size = 0;
        // Asking without a buffer gives just the size, or fails if there is no such value. The
        // second call then fills a buffer of that size.
        m_had
            = RegQueryValueExW(m_key, L"DefaultConnectionSettings", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
        m_saved.resize(size);
        if (m_had)
            RegQueryValueExW(m_key, L"DefaultConnectionSettings", nullptr, nullptr,
                             reinterpret_cast<BYTE *>(m_saved.data()), &size);
    }
    // Being a destructor, this also runs when a failed check leaves the test early. A value that
    // was not there before is deleted, not left behind empty.
    ~InternetSettings()
    {
        if (m_had)
            RegSetValueExW(m_key, L"DefaultConnectionSettings", 0, REG_BINARY,
                           reinterpret_cast<const BYTE *>(m_saved.constData()), DWORD(m_saved.size()));
        else
            RegDeleteValueW(m_key, L"DefaultConnectionSettings");
        RegCloseKey(m_key);
    }
    // A named proxy with its bypass list; no proxy at all when `proxy` is
    // empty. A proxy script's address, when given, comes first.
    void set(const QByteArray &proxy, const QByteArray &bypass, const QByteArray &script = {})
    {
        // The value is three 32-bit numbers, three texts with their lengths in front, and 32 zero
        // bytes, so 56 bytes plus the texts. The third number is a set of flags: 1 for no proxy, 3
        // for a named proxy, 5 for a script alone.
        QByteArray blob;
        // Appends the four bytes as they lie in memory, lowest first on Windows.
        auto dword = [&](quint32 v) { blob.append(reinterpret_cast<const char *>(&v), 4); };
        auto text = [&](const QByteArray &t) {
            dword(quint32(t.size()));
            blob.append(t);
        };
        dword(0x46);        // the layout's version
        dword(++m_counter); // changes with every write
        // direct, the named proxy, the script
        dword(0x1 | (proxy.isEmpty() ? 0 : 0x2) | (script.isEmpty() ? 0 : 0x4));
        text(proxy);
        text(bypass);
        text(script);
        blob.append(32, '\0');
        // Replaces the whole value, so nothing of an earlier set() remains.
        RegSetValueExW(m_key, L"DefaultConnectionSettings", 0, REG_BINARY,
                       reinterpret_cast<const BYTE *>(blob.constData()), DWORD(blob.size()));
    }

private:
    HKEY m_key = nullptr;
    bool m_had = false;
    QByteArray m_saved;
    quint32 m_counter = 100;
};

} // namespace

class ProxyWinTest : public QObject
{
    Q_OBJECT

private slots:
    void theListNamesAProxyPerScheme_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("proxy");
        QTest::newRow("one for all") << "cache.lan:3128"
                                     << "http" << QByteArray("cache.lan:3128");
        QTest::newRow("per scheme") << "http=a:1;https=b:2"
                                    << "https" << QByteArray("b:2");
        // A space separates entries just as a semicolon does.
        QTest::newRow("spaces between") << "https=b:2 http=a:1"
                                        << "http" << QByteArray("a:1");
        QTest::newRow("scheme named in capitals") << "HTTP=a:1"
                                                  << "http" << QByteArray("a:1");
        // An empty result stands for no proxy: the entry for ftp must not serve http.
        QTest::newRow("only another scheme") << "ftp=f:21"
                                             << "http" << QByteArray();
        QTest::newRow("socks for the rest") << "ftp=f:21;socks=s:1080"
                                            << "http" << QByteArray("socks4://s:1080");
        // An entry for the scheme wins even though the socks entry stands before it.
        QTest::newRow("the scheme's own first") << "socks=s:1080;http=a:1"
                                                << "http" << QByteArray("a:1");
        QTest::newRow("empty") << ""
                               << "http" << QByteArray();
    }
    void theListNamesAProxyPerScheme()
    {
        QFETCH(QString, list);
        QFETCH(QString, scheme);
        QFETCH(QByteArray, proxy);
        QCOMPARE(Http::proxyFromList(list, scheme), proxy);
    }

    void theBypassList_data()
    {
        QTest::addColumn<QString>("bypass");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("direct");
        // The list is empty in this row and the next three, so going direct comes from the host
        // being loopback and not from an entry.
        QTest::newRow("loopback always") << ""
                                         << "127.0.0.1" << 80 << true;
        QTest::newRow("loopback range") << ""
                                        << "127.4.5.6" << 80 << true;
        QTest::newRow("localhost") << ""
                                   << "LocalHost" << 80 << true;
        QTest::newRow("IPv6 loopback") << ""
                                       << "::1" << 80 << true;
        QTest::newRow("nothing listed") << ""
                                        << "198.51.100.7" << 80 << false;
        // <local> covers names without a dot, so "board" matches, while "board.lan" and a dotted
        // address in the next rows do not.
        QTest::newRow("<local>: plain name") << "<local>"
                                             << "board" << 80 << true;
        QTest::newRow("<local>: dotted name") << "<local>"
                                              << "board.lan" << 80 << false;
        QTest::newRow("<local>: address") << "<local>"
                                          << "198.51.100.7" << 80 << false;
        // The first entry does not fit and the second does, so the search must go on past a miss.
        QTest::newRow("wildcard address") << "203.0.*;198.51.*"
                                          << "198.51.100.7" << 80 << true;
        QTest::newRow("wildcard name") << "*.lan"
                                       << "Board.LAN" << 80 << true;
        QTest::newRow("wildcard misses") << "*.lan"
                                         << "board.home" << 80 << false;
        // An entry with a port holds for that port alone; the next row asks for 80 and goes
        // through the proxy.
        QTest::newRow("with a port") << "board.lan:8080"
                                     << "board.lan" << 8080 << true;
        QTest::newRow("another port") << "board.lan:8080"
                                      << "board.lan" << 80 << false;
        QTest::newRow("with a scheme") << "http://board.lan"
                                       << "board.lan" << 80 << true;
        // A pattern turned into a regular expression with its dots left bare would match this
        // host.
        QTest::newRow("dots are no wildcards") << "198.51.100.7"
                                               << "198x51x100x7" << 80 << false;
    }
    void theBypassList()
    {
        QFETCH(QString, bypass);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, direct);
        QCOMPARE(Http::bypassesProxy(bypass, host, port), direct);
    }

    // The whole road: the user's settings, read as the system reads them,
    // decide whether a GET goes through the proxy. The board's name is one
    // that only the proxy knows, so nothing but the proxy can answer.
    void aGetGoesThroughTheUsersProxy_data()
    {
        QTest::addColumn<bool>("proxyOn");
        QTest::addColumn<QByteArray>("bypass");
        QTest::addColumn<bool>("viaProxy");
        QTest::newRow("proxy named") << true << QByteArray() << true;
        // board.invalid has a dot and does not end in .lan, so neither entry applies and the proxy
        // is used.
        QTest::newRow("proxy, other hosts bypassed") << true << QByteArray("<local>;*.lan") << true;
        // Now the entry matches and the GET goes direct. Names under .invalid are reserved and do
        // not resolve, so nothing opens.
        QTest::newRow("proxy, this host bypassed") << true << QByteArray("*.invalid") << false;
        QTest::newRow("no proxy") << false << QByteArray() << false;
    }
    void aGetGoesThroughTheUsersProxy()
    {
        QFETCH(bool, proxyOn);
        QFETCH(QByteArray, bypass);
        QFETCH(bool, viaProxy);
        // The proxy comes first because its port goes into the settings; the settings are then put
        // back before the proxy stops.
        FakeProxy proxy;
        InternetSettings settings;
        settings.set(proxyOn ? "127.0.0.1:" + QByteArray::number(proxy.port()) : QByteArray(), bypass);

        Http::Options quick;
        // Keeps the rows that go direct from waiting long for a host that can't be reached.
        quick.connectTimeout = std::chrono::milliseconds(2000);
        const Http::Result result = Http::get(QStringLiteral("http://board.invalid:8080/digital/4/1"), quick);
        QCOMPARE(proxy.requests(), viaProxy ? 1 : 0);
        QCOMPARE(result.opened, viaProxy);
        if (viaProxy) {
            QCOMPARE(result.body, QByteArray("via proxy"));
            // The full address in the request line is the form meant for a proxy; a server reached
            // directly gets just the path.
            QCOMPARE(proxy.lastRequestLine(), QByteArray("GET http://board.invalid:8080/digital/4/1 HTTP/1.1"));
        }
    }

    // A proxy script names the proxy for the board.
    void aProxyScriptNamesTheProxy()
    {
        FakeProxy proxy;
        // The second server plays the web server that holds the script. Its body carries the first
        // one's port, so the proxy has to exist before it.
        FakeProxy script("function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:"
                         + QByteArray::number(proxy.port()) + "\"; }");
        InternetSettings settings;
        // No proxy is named here, so the script is the one place the GET can learn of it.
        settings.set({}, {}, "http://127.0.0.1:" + QByteArray::number(script.port()) + "/proxy.pac");
        const Http::Result result = Http::get(QStringLiteral("http://board.invalid:8080/digital/4/1"));
        QVERIFY(script.requests() >= 1); // Wine's client may fetch it more than once
        QCOMPARE(proxy.requests(), 1);
        QCOMPARE(result.body, QByteArray("via proxy"));
    }

    // The script is asked once per host for a while, not at every GET; a
    // host of its own, or the time passing, asks again.
    void aScriptsAnswerIsKeptPerHost()
    {
        FakeProxy proxy;
        FakeProxy script("function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:"
                         + QByteArray::number(proxy.port()) + "\"; }");
        InternetSettings settings;
        settings.set({}, {}, "http://127.0.0.1:" + QByteArray::number(script.port()) + "/kept.pac");
        Http::keepProxyAnswersFor(std::chrono::seconds(30));
        // The counter runs on from earlier tests, so the checks below compare with its value here
        // and not with zero.
        const int asked = Http::proxyScriptQuestions();
        // Five paths on one host, so a single question has to serve them all.
        for (int i = 0; i < 5; ++i) {
            const Http::Result result = Http::get(QStringLiteral("http://board.invalid:8080/digital/%1").arg(i));
            QCOMPARE(result.body, QByteArray("via proxy"));
        }
        QCOMPARE(Http::proxyScriptQuestions(), asked + 1);
        const int fetches = script.requests();
        // A new host asks the script again, which makes two questions, but the script already
        // loaded answers it.
        QCOMPARE(Http::get(QStringLiteral("http://other.invalid:8080/")).body, QByteArray("via proxy"));
        QCOMPARE(Http::proxyScriptQuestions(), asked + 2);
        QCOMPARE(script.requests(), fetches); // nor is the script fetched again

        // Both GETs that follow must ask, which takes the total from 2 to 4. The second comes
        // after 200 ms, when an answer kept for 100 ms has run out.
        Http::keepProxyAnswersFor(std::chrono::milliseconds(100));
        QCOMPARE(Http::get(QStringLiteral("http://board.invalid:8080/")).body, QByteArray("via proxy"));
        QTest::qWait(200);
        QCOMPARE(Http::get(QStringLiteral("http://board.invalid:8080/")).body, QByteArray("via proxy"));
        QCOMPARE(Http::proxyScriptQuestions(), asked + 4);
        // Puts back the longer time set at the start of this test, for the tests after it.
        Http::keepProxyAnswersFor(std::chrono::seconds(30));
        // Five GETs in the loop, one to the other host and two to the board make eight.
        QCOMPARE(proxy.requests(), 8);
    }

    // A board on loopback is reached directly, whatever proxy is named.
    void loopbackGoesDirect()
    {
        // Both servers answer with the same body, so their request counts, and not the reply, tell
        // which one was reached.
        FakeProxy proxy, board;
        InternetSettings settings;
        // The bypass list is empty, so it can't be what sends this GET direct.
        settings.set("127.0.0.1:" + QByteArray::number(proxy.port()), {});
        const Http::Result result = Http::get(QStringLiteral("http://127.0.0.1:%1/digital/4/1").arg(board.port()));
        QVERIFY(result.opened);
        QCOMPARE(proxy.requests(), 0);
        QCOMPARE(board.requests(), 1);
        QCOMPARE(board.lastRequestLine(), QByteArray("GET /digital/4/1 HTTP/1.1"));
    }
};

QTEST_GUILESS_MAIN(ProxyWinTest)
#include "tst_proxy_win.moc"
