// Proposes a road for a beat list, as a first draft a level author then edits by hand:
//   layout --beats FILE [--limit N] [--gentle] [--no-speedups] [--opening N] [--seed S]
//          [--bpm B [--grid-share F] [--grid-window MS] [--beam N]]
// With --bpm the bends' ideal releases are aimed at the song's eighth notes through its first beat.
// Prints the layout text on stdout; the proposing itself is the game's (track/RoadProposer.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "track/RoadProposer.h"

int main(int argc, char** argv) {
    std::string beatsFile;
    size_t limit = 100000;
    RoadProposerDef o;
    double bpm = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "layout: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--beats") beatsFile = value();
        else if (a == "--limit") limit = std::stoul(value());
        else if (a == "--seed") o.seed = static_cast<uint32_t>(std::stoul(value()));
        else if (a == "--gentle") o.gentle = true;
        else if (a == "--no-speedups") o.speedups = false;
        else if (a == "--opening") o.openingBeats = std::stoi(value());
        else if (a == "--margin-before") o.marginBefore = std::stod(value());
        else if (a == "--margin-after") o.marginAfter = std::stod(value());
        else if (a == "--bpm") bpm = std::stod(value());
        else if (a == "--grid-share") o.minOnGridShare = std::stod(value());
        else if (a == "--beam") o.beamWidth = std::stoi(value());
        else if (a == "--grid-window") o.gridWindowSeconds = std::stod(value()) / 1000;
        else {
            std::fprintf(stderr, "usage: layout --beats FILE [--limit N] [--gentle] [--no-speedups] [--opening N] [--seed S] [--bpm B [--grid-share F] [--grid-window MS] [--beam N]]\n");
            return 2;
        }
    }
    std::ifstream in(beatsFile);
    if (!in) {
        std::fprintf(stderr, "layout: cannot read the beat list %s\n", beatsFile.c_str());
        return 1;
    }
    std::vector<double> beats;
    // One past the proposer's most, so that a longer list is refused rather than cut short.
    for (double t; beats.size() <= kMaxProposerBeats && in >> t;) beats.push_back(t);
    if (beats.size() > limit) beats.resize(limit);
    if (beats.empty() || !std::is_sorted(beats.begin(), beats.end())) {
        std::fprintf(stderr, "layout: %s holds no ascending beat times\n", beatsFile.c_str());
        return 1;
    }
    if (bpm > 0) aimAtEighths(o, bpm, beats.front());
    const RoadProposal road = proposeRoad(beats, o);
    if (!road.ok()) {
        std::fprintf(stderr, "layout: %s\nlayout: found no road for these beats\n", road.error.c_str());
        return 1;
    }
    std::fputs(layoutTextOf(road.tokens).c_str(), stdout);
    return 0;
}
