// The engine services a program needs once: the platform (chosen by name in app/ before any World
// exists), the settings and the preference store. The program makes them, and hands them to each
// World it makes (World(ProgramServices)); game code reaches them from its own object's world.
// Tests make their own: the tests' main gives every test a fresh set.
#pragma once

namespace engine {

struct Platform;
class Settings;
class PreferenceStore;

struct ProgramServices {
    Platform* platform = nullptr;
    Settings* settings = nullptr;
    PreferenceStore* preferences = nullptr;
};

// The services the program installed (app/'s main; the tests' main for each test), which a World
// made without its own is handed. Code that runs before any World (a command reading its options,
// the start-up) reads them here too. Settings are read from the default places on first use; a
// store not installed is the process's default one, opened in the data folder on first use; a
// platform not installed is none.
ProgramServices installedProgram();

// Installs the program's services (pieces left none fall back as above) and gives back the ones
// it replaces; what is installed must outlive every World made with it.
ProgramServices installProgram(const ProgramServices& services);

// The pieces installed, none where nothing was.
const ProgramServices& installedPieces();

}  // namespace engine
