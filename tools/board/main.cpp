#include "tools/board/BoardOptions.h"
#include "tools/board/BoardServer.h"
#include "tools/board/BoardState.h"
#include "tools/board/LogWriter.h"
#include "tools/board/SerialLine.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const std::string program = argc > 0 ? argv[0] : "korvane-board";
    const auto options = BoardOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::fputs(BoardOptions::usage(program).c_str(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), options.error.c_str(),
                     BoardOptions::usage(program).c_str());
        return 2;
    }

#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::string error;
    if (options.serial) {
        auto line = SerialLine::open(error);
        if (!line) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            return 2;
        }
        // The first line is read by scripts and tests to learn the line's path.
        std::printf("Listening on %s\n", line->path().c_str());
        std::fflush(stdout);
        BoardState state(options.hardware, options.sketch);
        LogWriter log(stdout);
        return line->run(state, log);
    }

    auto server = BoardServer::listen(options.address, options.port, error);
    if (!server) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 1;
    }
    // The first line is read by scripts and tests to learn the port (with --port 0).
    std::printf("Listening on %s\n", server->boundAddress().c_str());
    std::fflush(stdout);

    BoardState state(options.hardware, options.sketch);
    LogWriter log(stdout); // from here on, stdout is the log's alone
    return server->run(state, log);
}
