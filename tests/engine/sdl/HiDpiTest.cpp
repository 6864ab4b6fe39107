// Sharp on a scaled screen: at a scale of 2 (the setting window.scale, or the desktop's GDK_SCALE,
// on X11 where programs scale themselves) the window draws the same frame at twice the pixels in
// each direction, with the art rasterised at that size: its edges are as sharp per pixel as at a
// scale of 1, which the 1x frame stretched to that size is not. Sharpness is the energy of the
// differences between neighbouring pixels: a sharp edge twice as long doubles it, a stretched one
// (its step spread over two pixels) keeps it. Runs `beatsling screenshot` under the test's display.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestDataFolder.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<float> grey;  // 0..255, rows from the top
    float at(int x, int y) const { return grey[static_cast<size_t>(y) * w + x]; }
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Picture load(const std::string& path) {
    Picture p;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    p.w = s->w;
    p.h = s->h;
    p.grey.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const Uint8* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p.grey[static_cast<size_t>(y) * p.w + x] = 0.299f * px[0] + 0.587f * px[1] + 0.114f * px[2];
        }
    SDL_FreeSurface(s);
    return p;
}

// The picture stretched to twice its size by linear interpolation, as a compositor scaling a
// window of the wrong size would.
Picture stretched(const Picture& p) {
    Picture out;
    out.w = p.w * 2;
    out.h = p.h * 2;
    out.grey.resize(static_cast<size_t>(out.w) * out.h);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            const float sx = std::max(0.0f, (x + 0.5f) / 2 - 0.5f), sy = std::max(0.0f, (y + 0.5f) / 2 - 0.5f);
            const int x0 = std::min(static_cast<int>(sx), p.w - 1), y0 = std::min(static_cast<int>(sy), p.h - 1);
            const int x1 = std::min(x0 + 1, p.w - 1), y1 = std::min(y0 + 1, p.h - 1);
            const float fx = sx - x0, fy = sy - y0;
            const float top = p.at(x0, y0) * (1 - fx) + p.at(x1, y0) * fx;
            const float bottom = p.at(x0, y1) * (1 - fx) + p.at(x1, y1) * fx;
            out.grey[static_cast<size_t>(y) * out.w + x] = top * (1 - fy) + bottom * fy;
        }
    return out;
}

double edgeEnergy(const Picture& p) {
    double e = 0;
    for (int y = 0; y + 1 < p.h; ++y)
        for (int x = 0; x + 1 < p.w; ++x) {
            const double dx = p.at(x + 1, y) - p.at(x, y), dy = p.at(x, y + 1) - p.at(x, y);
            e += dx * dx + dy * dy;
        }
    return e;
}

class HiDpi : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
    }
    // The level scene's frame 90 (the car at its start, the HUD and the prompt) under `env`.
    Picture shot(const std::string& env, const std::string& name) {
        const std::string out = data.file(name + ".png");
        // A data folder of its own: never the player's, nor one another copy of the game holds.
        const std::string cmd = "env -u GDK_SCALE -u QT_SCALE_FACTOR -u BEATSLING_WINDOW_SCALE BEATSLING_RANDOM_SEED=3 "
                                "BEATSLING_DATA_FOLDER='" + data.file("data") + "' " + env + " '" + BEATSLING_EXE +
                                "' screenshot --scene Main --frames 90 --out '" + out + "' >/dev/null 2>'" + out + ".err'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << slurp(out + ".err");
        return load(out);
    }
    TestDataFolder data;
};

TEST_F(HiDpi, AtScaleTwoTheArtHasTwiceThePixelsAndStaysSharp) {
    const Picture one = shot("", "one");
    ASSERT_EQ(one.w, 540);
    ASSERT_EQ(one.h, 960);
    const double stretchedRatio = edgeEnergy(stretched(one)) / edgeEnergy(one);
    // The measure tells a stretched picture: its edges gain no energy.
    EXPECT_LT(stretchedRatio, 1.3);
    for (const char* env : {"BEATSLING_WINDOW_SCALE=2", "GDK_SCALE=2"}) {
        SCOPED_TRACE(env);
        const Picture two = shot(env, "two");
        ASSERT_EQ(two.w, 1080);
        ASSERT_EQ(two.h, 1920);
        const double ratio = edgeEnergy(two) / edgeEnergy(one);
        std::printf("%s: edge energy 2x / 1x = %.2f (1x stretched: %.2f)\n", env, ratio, stretchedRatio);
        EXPECT_GT(ratio, 1.7) << "the 2x frame is no sharper than the 1x one stretched (" << stretchedRatio << ")";
        EXPECT_LT(ratio, 2.6) << "the 2x frame holds more than the same picture at twice the pixels";
    }
}

}  // namespace
