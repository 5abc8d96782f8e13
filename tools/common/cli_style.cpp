#include "cli_style.h"

#include <iostream>

namespace tools {

int reportBadCommandLine(std::string_view program, std::string_view message) {
    std::cerr << program << ": " << message << "\n(" << program << " --help shows the options)\n";
    return kBadCommandLine;
}

}  // namespace tools
