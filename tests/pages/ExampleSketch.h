#pragma once

#include "tests/support/TestHttpServer.h"

#include <QByteArray>

// The library's example sketch as the test server's handler: variables
// temperature and humidity, a function led. The record's values and the
// variables' own replies may differ, so that a test sees which one it shows.
struct ExampleSketch {
    QByteArray record
        = R"({"variables": {"temperature": 24, "humidity": 40}, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
          "\r\n";
    QByteArray temperature
        = R"({"temperature": 24, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
          "\r\n";
    QByteArray humidity = R"({"humidity": 40, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                          "\r\n";
    QByteArray led = R"({"return_value": 1, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                     "\r\n";

    QByteArray answerTo(const QByteArray &target) const
    {
        if (target == "/temperature")
            return temperature;
        if (target == "/humidity")
            return humidity;
        if (target.startsWith("/led?"))
            return led;
        return record; // the board answers anything else with its record
    }

    // As the board answers: no length, the close ends the body.
    void serveOn(TestHttpServer &server) const
    {
        server.setHandler([sketch = *this](int fd, const TestHttpServer::Request &request) {
            TestHttpServer::writeAll(fd,
                                     "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\n"
                                     "Content-Type: application/json\r\nConnection: close\r\n\r\n"
                                         + sketch.answerTo(request.target));
        });
    }
};
