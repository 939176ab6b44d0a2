#pragma once

#include "tools/board/Sketch.h"

#include <string>
#include <vector>

// What the command line asks of the simulator.
struct BoardOptions {
    std::string address = "127.0.0.1";
    int port = 8080;      // 0: any free port, which is then printed
    std::string hardware; // empty: the older library's records
    Sketch sketch;        // id, name, variables (which drift) and functions
    bool serial = false;  // a pseudo-terminal in place of the network
    bool help = false;
    std::string error; // set when the command line cannot be used

    // `args` without the program name.
    static BoardOptions parse(const std::vector<std::string> &args);
    static std::string usage(const std::string &program);
};
