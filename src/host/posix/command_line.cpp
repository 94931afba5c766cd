/*
 * Copies each of the argc arguments, argv[0] included, into strings unchanged.
 */
#include "host/command_line.h"

namespace host {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace host
