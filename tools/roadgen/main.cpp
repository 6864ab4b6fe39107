// roadgen: writes generated test roads as files `beatsling play --layout FILE --beats FILE` reads.
//   roadgen [COUNT [SEED [DIR]]]    (default 40 roads, seed 1, the current folder)
// One line per road on stdout: name, level, tempo, layout file, beats file.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "RoadGenerator.h"

int main(int argc, char** argv) {
    try {
        const int count = argc > 1 ? std::atoi(argv[1]) : 40;
        const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
        const std::filesystem::path dir = argc > 3 ? argv[3] : ".";
        if (count < 1 || count > 10000) {
            std::fprintf(stderr, "roadgen: COUNT must be 1 to 10000\n");
            return 2;
        }
        std::filesystem::create_directories(dir);
        for (const auto& road : roadgen::generateRoads(count, seed)) {
            auto layout = dir / (road.name + ".layout.txt");
            auto beats = dir / (road.name + ".beats.txt");
            std::ofstream(layout) << road.layout << '\n';
            std::ofstream b(beats);
            char line[32];
            for (float t : road.beats) {
                std::snprintf(line, sizeof line, "%.6f\n", t);
                b << line;
            }
            std::printf("%s %d %.0f %s %s\n", road.name.c_str(), road.params.level, road.params.bpm, layout.c_str(),
                        beats.c_str());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "roadgen: %s\n", e.what());
        return 1;
    }
}
