// Registry of the `beatsling` subcommands. Each command file in src/app registers itself with a
// static CommandRegistration, so adding a command touches no shared file.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace app {

// Thrown by a command to end the program with this status after printing `what()` to stderr.
class CommandFailure : public std::runtime_error {
public:
    CommandFailure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

using CommandSetup = std::function<void(CLI::App& root)>;

struct CommandRegistration {
    explicit CommandRegistration(CommandSetup setup);
};

std::vector<CommandSetup>& registeredCommands();

// What plain `beatsling` (no subcommand) runs; the play command installs itself here.
std::function<int()>& defaultCommand();

// The status a command's callback leaves for main to return.
int& commandStatus();

}  // namespace app
