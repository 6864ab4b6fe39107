// Composes one song from its recipe:   compose RECIPE.txt OUT.mid
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SongComposer.h"
#include "SongRecipe.h"

// Reads the whole recipe, composes the song in memory and only then writes it out. Exit code 2
// means wrong usage, 1 a failure reported on stderr.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: compose RECIPE.txt OUT.mid\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot open ") + argv[1]);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto bytes = songs::composeSong(songs::parseRecipe(text, argv[1]));
        // The bytes go to OUT.mid.part first. A failed flush throws before the rename, leaving an
        // existing OUT.mid untouched, and the inner scope closes the stream before the file is
        // moved.
        const std::string part = std::string(argv[2]) + ".part";
        {
            std::ofstream out(part, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out.flush()) throw std::runtime_error("cannot write " + part);
        }
        std::filesystem::rename(part, argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "compose: %s\n", e.what());
        return 1;
    }
}
