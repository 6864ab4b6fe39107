#include "app/CommandLine.h"

#include <iostream>

#include "app/Command.h"
#include "engine/DataFolderLock.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace app {
std::vector<CommandSetup>& registeredCommands() {
    static std::vector<CommandSetup> commands;
    return commands;
}
CommandRegistration::CommandRegistration(CommandSetup setup) { registeredCommands().push_back(std::move(setup)); }
std::function<int()>& defaultCommand() {
    static std::function<int()> fn;
    return fn;
}
int& commandStatus() {
    static int status = 0;
    return status;
}

namespace {

void setUp(CLI::App& root) {
    root.set_version_flag("--version", std::string("beatsling ") + BEATSLING_VERSION);
    // Read before parsing (verboseAsked), so the lines a command logs while it parses are echoed
    // too; declared here so it is accepted before or after the command's name.
    static const std::string verboseHelp =
        "echo the log's info lines on stderr (they always go to the data folder's beatsling.log)";
    root.add_flag("--verbose", verboseHelp);
    root.fallthrough();
    root.require_subcommand(0, 1);
    for (auto& setup : registeredCommands()) setup(root);
}

}  // namespace

bool hasCommand(int argc, char** argv) {
    if (argc < 2) return false;
    CLI::App root;
    setUp(root);
    const std::string name = argv[1];
    for (const CLI::App* command : root.get_subcommands({}))
        if (command->get_name() == name) return true;
    return false;
}

namespace {

bool verboseAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") return false;
        if (arg == "--verbose") return true;
    }
    return false;
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    CLI::App root{"beatsling: an arcade game played to music", "beatsling"};
    setUp(root);
    if (verboseAsked(argc, argv)) engine::log::setVerbose(true);
    try {
        // Every setting is held to its declaration before anything runs, so a bad one stops the
        // program here rather than part way through a run.
        engine::Settings::get().check();
        // Subcommand callbacks run inside parse, so their failures are caught here too.
        root.parse(argc, argv);
        if (root.get_subcommands().empty()) {
            auto& fn = defaultCommand();
            if (!fn) {
                std::cout << "beatsling " << BEATSLING_VERSION << ": no scene is registered yet\n";
                return 0;
            }
            return fn();
        }
        return commandStatus();
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version as "errors" with status 0; real misuse gets status 2.
        int status = root.exit(e);
        return status == 0 ? 0 : 2;
    } catch (const CommandFailure& e) {
        std::cerr << e.what() << '\n';
        return e.status();
    } catch (const engine::SettingsError& e) {
        std::cerr << e.what() << '\n';
        return 2;
    } catch (const engine::DataFolderBusy& e) {
        std::cerr << "beatsling: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "beatsling: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace app
