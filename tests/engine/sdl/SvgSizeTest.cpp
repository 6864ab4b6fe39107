// A picture's size read from its root element without rasterising it: the same size the SVG
// reader gives every picture of ours, and none (the reader decides) where the text is not plain.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Paths.h"
#include "engine/sdl/TextureCache.h"

namespace {

TEST(SvgSize, EveryPictureOfOursHasTheSizeTheReaderGivesIt) {
    const std::filesystem::path folder = std::filesystem::path(engine::paths::assetsFolder()) / "sprites";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* read = IMG_LoadSVG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_NE(read, nullptr) << entry.path();
        const auto size = engine::sdl::svgPixelSize(bytes);
        ASSERT_TRUE(size) << entry.path() << " has no plain width and height";
        EXPECT_EQ(size->first, read->w) << entry.path();
        EXPECT_EQ(size->second, read->h) << entry.path();
        SDL_FreeSurface(read);
        ++seen;
    }
    EXPECT_GT(seen, 20);
}

TEST(SvgSize, OnlyPlainPixelLengthsOfTheRootElementCount) {
    struct Case {
        const char* svg;
        int w, h;  // 0: none
    };
    for (const Case& c : {
             Case{R"(<svg xmlns="http://www.w3.org/2000/svg" width="90" height="180"><rect/></svg>)", 90, 180},
             Case{R"(<?xml version="1.0"?><svg width='12.2px' height = "7"></svg>)", 13, 7},
             // stroke-width is not the width, and the first element's lengths are the root's.
             Case{R"(<svg stroke-width="3" width="40" height="20"><svg width="1" height="1"/></svg>)", 40, 20},
             Case{R"(<svg width="10mm" height="10mm"></svg>)", 0, 0},
             Case{R"(<svg width="100%" height="50"></svg>)", 0, 0},
             Case{R"(<svg viewBox="0 0 10 10"></svg>)", 0, 0},
             Case{R"(<svg width="-4" height="4"></svg>)", 0, 0},
             Case{R"(<svg width="4" height="4")", 0, 0},
             Case{"no picture at all", 0, 0},
         }) {
        const auto size = engine::sdl::svgPixelSize(c.svg);
        if (c.w == 0) {
            EXPECT_FALSE(size) << c.svg;
        } else {
            ASSERT_TRUE(size) << c.svg;
            EXPECT_EQ(size->first, c.w) << c.svg;
            EXPECT_EQ(size->second, c.h) << c.svg;
        }
    }
}

}  // namespace
