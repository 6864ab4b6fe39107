// The command line shared by both programs: each runs the commands linked into it.
#pragma once

namespace app {

// Sets up every registered command, checks the settings, parses and runs; the exit status.
int runCommandLine(int argc, char** argv);

// True when `argv` names one of the commands linked into this program.
bool hasCommand(int argc, char** argv);

}  // namespace app
