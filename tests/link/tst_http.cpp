#include "HttpExchange.h"
#include "TestHttpServer.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <curl/curl.h>

using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;

namespace {

Http::Options shortTimeouts()
{
    Http::Options o;
    o.connectTimeout = 2s;
    o.stallTimeout = 1s;
    o.totalTimeout = 5s;
    return o;
}

QString url(const TestHttpServer &server, const char *path)
{
    return QString::fromLatin1(server.baseUrl()) + QString::fromUtf8(path);
}

} // namespace

class HttpTest : public QObject
{
    Q_OBJECT

private slots:
    void encodesWhatCannotStandInARequestLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << "http://h:1/digital/4/1" << QByteArray("http://h:1/digital/4/1");
        QTest::newRow("space") << "http://h/a b" << QByteArray("http://h/a%20b");
        QTest::newRow("CR LF") << "http://h/a\r\nX: 1" << QByteArray("http://h/a%0D%0AX:%201");
        QTest::newRow("tab and DEL") << QStringLiteral("/\t\x7f") << QByteArray("/%09%7F");
        QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("/ИК") << QByteArray("/%D0%98%D0%9A");
        QTest::newRow("percent and query go as typed")
            << "/irc?volume=%1&a=%zz%25" << QByteArray("/irc?volume=%1&a=%zz%25");
    }
    void encodesWhatCannotStandInARequestLine()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        QCOMPARE(Http::requestLineUrl(typed), sent);
    }

    void sendsOneFreshGetWithOurHeaders()
    {
        TestHttpServer server;
        const Http::Result r = Http::get(url(server, "/digital/4/1"), shortTimeouts());
        QVERIFY(r.opened);
        QCOMPARE(server.requestCount(), 1);
        const auto req = server.lastRequest();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.target, QByteArray("/digital/4/1"));
        QCOMPARE(req.header("User-Agent"), QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"));
        QCOMPARE(req.header("Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(req.header("Pragma"), QByteArray("no-cache"));
        QVERIFY(!req.hasHeader("Range"));
        QVERIFY(!req.hasHeader("Authorization"));

#ifndef Q_OS_WIN // there libcurl is linked as usual
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(maps.readAll().contains("libcurl.so.4"));
#endif
    }

    void typedTextArrivesEncodedAndAddsNoHeader()
    {
        TestHttpServer server;
        Http::get(url(server, "/a b\r\nX-Evil: 1\r\n\r\nGET /b"), shortTimeouts());
        QCOMPARE(server.requestCount(), 1);
        const auto req = server.lastRequest();
        QCOMPARE(req.target, QByteArray("/a%20b%0D%0AX-Evil:%201%0D%0A%0D%0AGET%20/b"));
        QVERIFY(!req.hasHeader("X-Evil"));
    }

    void anyStatusBodyIsTheReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200") << 200 << QByteArray(R"({"return_value": 1})");
        QTest::newRow("404") << 404 << QByteArray("Not found");
        QTest::newRow("500") << 500 << QByteArray("oops");
        QTest::newRow("407 from a proxy") << 407 << QByteArray("who are you");
        QTest::newRow("401 is not answered") << 401 << QByteArray("log in");
        QTest::newRow("empty") << 200 << QByteArray();
        QTest::newRow("NUL inside") << 200 << QByteArray("ab\0cd", 5);
        QTest::newRow("3,000 bytes") << 200 << QByteArray(3000, 'x');
        QTest::newRow("1 MiB") << 200 << QByteArray(1 << 20, 'y');
    }
    void anyStatusBodyIsTheReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        server.setReply(status, body);
        const Http::Result r = Http::get(url(server, "/"), shortTimeouts());
        QVERIFY(r.opened);
        QCOMPARE(r.status, long(status));
        QCOMPARE(r.body, body);
        QCOMPARE(server.requestCount(), 1);
    }

    void followsRedirectsOverHttpOnly()
    {
        TestHttpServer server;
        QTemporaryFile secret;
        QVERIFY(secret.open());
        secret.write("secret");
        secret.flush();
        server.setHandler([&](int fd, const TestHttpServer::Request &req) {
            QByteArray location = req.target == "/file" ? "file://" + secret.fileName().toUtf8() : "/b";
            if (req.target == "/b")
                TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nb");
            else
                TestHttpServer::writeAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + location
                                                 + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        Http::Result r = Http::get(url(server, "/a"), shortTimeouts());
        QVERIFY(r.opened);
        QCOMPARE(r.body, QByteArray("b"));

        r = Http::get(url(server, "/file"), shortTimeouts());
        QVERIFY(!r.opened);
        QVERIFY(!r.body.contains("secret"));
    }

    void refusesOtherProtocols_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("file") << "file";
        QTest::newRow("FILE") << "FILE";
        QTest::newRow("ftp") << "ftp";
        QTest::newRow("dict") << "dict";
        QTest::newRow("gopher") << "gopher";
        QTest::newRow("none") << "";
    }
    void refusesOtherProtocols()
    {
        QFETCH(QString, scheme);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("local file");
        file.flush();
        TestHttpServer server;
        const QString prefix = scheme.isEmpty() ? QString() : scheme + "://";
        for (const QString &target : {prefix + file.fileName(), prefix + "127.0.0.1:" + QString::number(server.port()) + "/"}) {
            const Http::Result r = Http::get(target, shortTimeouts());
            QVERIFY2(!r.opened, qPrintable(target));
            QVERIFY(r.body.isEmpty());
        }
        QCOMPARE(server.requestCount(), 0);
    }

    void failsWithoutAReply_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("refused") << QString("http://127.0.0.1:%1/").arg(TestHttpServer::closedPort());
        QTest::newRow("letters for a port") << QString("http://127.0.0.1:abc/");
        QTest::newRow("bare path (no base URL yet)") << QString("/digital/4");
        QTest::newRow("empty host and port") << QString("http://:/");
        QTest::newRow("empty") << QString();
        QTest::newRow("port 0") << QString("http://127.0.0.1:0/");
        QTest::newRow("port 65536") << QString("http://127.0.0.1:65536/");
        QTest::newRow("port -1") << QString("http://127.0.0.1:-1/");
    }
    void failsWithoutAReply()
    {
        QFETCH(QString, target);
        const Http::Result r = Http::get(target, shortTimeouts());
        QVERIFY(!r.opened);
        QVERIFY(r.body.isEmpty());
    }

    // Each of these must come back within the time-outs, never hang.
    void faultyServers_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QByteArray>("body");
        const QByteArray full("0123456789abcdef");
        QTest::newRow("accepts, never answers") << Behaviour::NeverAnswer << false << QByteArray();
        QTest::newRow("headers then silence") << Behaviour::HeadersThenSilence << true << QByteArray();
        QTest::newRow("body cut short") << Behaviour::ShortBody << true << full;
        QTest::newRow("reset in mid-body") << Behaviour::ResetMidBody << true << full.left(8);
        QTest::newRow("redirect loop") << Behaviour::RedirectLoop << false << QByteArray();
        QTest::newRow("1 MiB header line") << Behaviour::HugeHeader << false << QByteArray();
    }
    void faultyServers()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(bool, opened);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        server.setReply(200, "0123456789abcdef");
        server.setBehaviour(behaviour);
        const Http::Result r = Http::get(url(server, "/x"), shortTimeouts());
        QCOMPARE(r.opened, opened);
        QCOMPARE(r.body, body);
        QVERIFY(server.requestCount() <= 11); // at most 10 redirects followed
    }

    void aDrippingBodyIsBoundedByTheTotalTimeout()
    {
        TestHttpServer server;
        server.setReply(200, QByteArray(100, 'd'));
        server.setBehaviour(Behaviour::Drip);
        server.setDripInterval(100ms);
        Http::Options o = shortTimeouts();
        o.totalTimeout = 1s;
        const Http::Result r = Http::get(url(server, "/"), o);
        QVERIFY(r.opened);
        QVERIFY(r.body.size() > 0 && r.body.size() < 100);
        QCOMPARE(r.code, int(CURLE_OPERATION_TIMEDOUT));
    }
};

QTEST_APPLESS_MAIN(HttpTest)
#include "tst_http.moc"
