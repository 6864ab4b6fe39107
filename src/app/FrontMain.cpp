// `beatsling`: the content commands run here, on the content reader alone; every other command
// line goes unchanged to beatsling-game beside it. A one-shot tool like `beatsling decrypt` would
// otherwise spend longer loading the window, sound and network libraries than doing its work.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
    if (app::hasCommand(argc, argv)) return app::runCommandLine(argc, argv);
    std::error_code ec;
    auto game = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "beatsling-game";
    if (ec) {
        std::cerr << "beatsling: cannot find the program's folder: " << ec.message() << '\n';
        return 1;
    }
    ::execv(game.c_str(), argv);
    std::cerr << "beatsling: cannot start " << game.string() << ": " << std::strerror(errno) << '\n';
    return 1;
}
