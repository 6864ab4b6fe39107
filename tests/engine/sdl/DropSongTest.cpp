// A sound file dropped on the menu's window becomes a song of the player's own: the import runs as
// its own process while the menu's frames go on, its panel shows the progress and the outcome, the
// card appears under "My songs" (title, length, tempo, best), plays the song, and is removed on a
// second press. A bad file gets its reason on the panel; a cancelled import keeps nothing. Needs a
// display (scripts/test runs the suite under xvfb-run); the window stays hidden.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "HiddenWindow.h"
#include "engine/ScrollView.h"
#include "engine/TextLabel.h"
#include "engine/sdl/SdlWindow.h"
#include "frontend/MenuTestWorld.h"
#include "frontend/MySongsSection.h"
#include "frontend/OwnSongRun.h"
#include "frontend/RunChoice.h"
#include "import/BeatSongFixture.h"

namespace {

class DropSong : public MenuTestWorld {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test runs this under xvfb-run)";
        window = openHiddenWindow();
        ASSERT_TRUE(window);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        window->buttonPosition = [] { return std::optional<engine::Vector2>(); };
    }
    void step(std::initializer_list<SDL_Event> events = {}) {
        for (SDL_Event e : events) SDL_PushEvent(&e);
        window->pumpEvents(world);
        driver.runFrame();
    }
    static SDL_Event drop(const std::string& path) {
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(path.c_str());  // the window frees it, as SDL's own drops
        return e;
    }
    MySongsSection& section() { return *MySongsSection::of(world); }
    // Frames until the import is over, letting the process have the time it needs between them.
    void untilImported() {
        for (int i = 0; i < 6000 && section().importing(); ++i) {
            section().currentImport()->waitForOutput(20);
            step();
        }
        ASSERT_FALSE(section().importing()) << "the import did not end";
    }
    std::string text(const char* object) {
        engine::GameObject* go = world.find(object);
        auto* label = go ? go->getComponent<engine::ui::TextLabel>() : nullptr;
        return label ? label->text : "<none>";
    }
    bool shown(const char* object) {
        engine::GameObject* go = world.find(object);
        return go && go->activeInHierarchy();
    }
    std::unique_ptr<engine::sdl::SdlWindow> window;
    TempFolder songs;
};

TEST_F(DropSong, ADroppedFileBecomesASongOfYourOwn) {
    beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(beatsongs::Style::shuffle);
    r.seconds = 30;
    renderBeatSong(r, songs.file("Late Shuffle.ogg"));
    std::ofstream(songs.file("letter.wav")) << "Dear friend, this is no song.\n";

    openMenu(12);
    step({[] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_BACKSPACE;  // the day's reward, put off
        return e;
    }()});
    EXPECT_EQ(section().cardCount(), 0u);
    EXPECT_FALSE(shown("ImportPanel"));

    // A file that is no sound: the panel says which and why; nothing is kept.
    step({drop(songs.file("letter.wav"))});
    EXPECT_TRUE(shown("ImportPanel"));
    untilImported();
    EXPECT_EQ(text("ImportTitle"), "NOT ADDED");
    EXPECT_NE(text("ImportStatus").find("letter.wav: is not a sound file"), std::string::npos) << text("ImportStatus");
    section().ClosePanel();
    step();
    EXPECT_FALSE(shown("ImportPanel"));

    // Cancelled at once: nothing kept.
    step({drop(songs.file("Late Shuffle.ogg"))});
    ASSERT_TRUE(section().importing());
    section().CancelImport();
    step();
    EXPECT_EQ(text("ImportTitle"), "CANCELLED");
    section().ClosePanel();

    // The song itself: the menu's frames go on while it is imported, the bar fills.
    step({drop(songs.file("Late Shuffle.ogg"))});
    EXPECT_TRUE(shown("CancelImportButton"));
    EXPECT_FALSE(shown("CloseImportButton"));
    const uint64_t before = driver.framesRun();
    untilImported();
    EXPECT_GT(driver.framesRun() - before, 5u) << "the import held the frames up";
    EXPECT_EQ(text("ImportTitle"), "SONG ADDED") << text("ImportStatus");
    EXPECT_TRUE(shown("CloseImportButton"));
    ASSERT_EQ(section().cardCount(), 1u);
    engine::GameObject* card = world.find("MySong_late-shuffle");
    ASSERT_NE(card, nullptr);
    auto* mine = card->getComponent<MySongCard>();
    EXPECT_EQ(mine->titleText->text, "Late Shuffle");
    EXPECT_NE(mine->detailText->text.find(" BPM"), std::string::npos) << mine->detailText->text;
    EXPECT_NE(mine->detailText->text.find("0:3"), std::string::npos) << mine->detailText->text;  // about half a minute
    EXPECT_EQ(mine->bestText->text, "NOT PLAYED YET");
    section().ClosePanel();
    step();

    // The list scrolled to its foot: the picture of "My songs".
    if (auto* list = world.find("LevelList")) list->getComponent<engine::ui::ScrollView>()->setNormalizedPosition({0, 0});
    for (int i = 0; i < 10; ++i) step();
    {
        const std::string shot = data.file("my-songs.png");
        std::string why;
        ASSERT_TRUE(window->savePng(*world.drawList(), shot, why)) << why;
        if (const char* keep = std::getenv("BEATSLING_KEEP_SHOT"))
            std::filesystem::copy_file(shot, std::string(keep) + "/y-import-my-songs.png", std::filesystem::copy_options::overwrite_existing);
    }

    // Remove asks first, then removes.
    mine->OnRemove();
    EXPECT_EQ(mine->removeText->text, "SURE?");
    EXPECT_EQ(section().cardCount(), 1u);
    mine->OnRemove();
    step();
    EXPECT_EQ(section().cardCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "mysongs" / "late-shuffle"));
}

TEST_F(DropSong, PlayingYourSongOpensTheLevelSceneWithItsRoad) {
    beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(beatsongs::Style::rock);
    r.seconds = 20;
    renderBeatSong(r, songs.file("drive.flac"));
    openMenu(12);
    step({drop(songs.file("drive.flac"))});
    untilImported();
    ASSERT_EQ(section().cardCount(), 1u);
    section().Play("drive");
    driver.runFrames(40);
    EXPECT_EQ(mainLoads, 1);
    EXPECT_TRUE(RunChoice::of(world).ownSong);
    EXPECT_EQ(RunChoice::of(world).currentLevel, OwnSongRun::kLevel);
    EXPECT_FALSE(RunChoice::of(world).keepsProgress());
    const OwnSongRun& run = OwnSongRun::of(world);
    ASSERT_TRUE(run.active());
    EXPECT_FALSE(run.layoutText.empty());
    EXPECT_GT(run.beats.size(), 20u);
}

}  // namespace
