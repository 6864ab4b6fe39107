// beatsling-game: the game by default, and every command that shares its code.
#include "app/CommandLine.h"
#include "app/HeadlessPlatform.h"

int main(int argc, char** argv) {
    // Every command runs headless unless it chooses the window's platform itself.
    app::useHeadlessPlatform();
    return app::runCommandLine(argc, argv);
}
