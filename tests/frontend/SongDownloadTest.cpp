// The song download behind the menu's download view, against a loopback server of the test's
// own: the advert unlock that starts it, the progress, the file landing whole, the close, and every
// failure leaving no file and showing the notice.
#include "MenuTestWorld.h"
#include "engine/Files.h"
#include "frontend/SongFileName.h"
#include "music/SongClips.h"
#include "frontend/RunChoice.h"

namespace {

using SongDownload = MenuTestWorld;

std::string songBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131) % 251);
    return s;
}

TEST_F(SongDownload, AdvertUnlockStoresTheKeyOpensTheViewAndFetchesTheSongWhole) {
    const std::string body = songBytes(3 << 20);
    server.route("/songs/level7.mp3", {200, body});
    MenuScene& menu = openMenu(10);
    DownloadView& view = *menu.downloadView;
    driver.runSeconds(1.5f);  // the advert loads
    LevelButton& seven = levelButton(7);
    seven.buttonPlay->click();
    ASSERT_TRUE(framesUntil([&] { return view.bg->activeSelf(); }, 900)) << "the advert paid and the view opened";
    EXPECT_TRUE(data.store().hasKey(ProgressKeys::levelUnlock(7)));
    EXPECT_TRUE(seven.isUnlock);
    EXPECT_EQ(seven.buttonPlay->image()->sprite, seven.unlocked);
    EXPECT_EQ(view.songNameText->text, "Song 7");
    EXPECT_EQ(view.songAuthorText->text, "Band 7");
    EXPECT_EQ(menu.levelDownload, 7);

    std::vector<std::string> shown;
    ASSERT_TRUE(framesUntil(
        [&] {
            if (shown.empty() || shown.back() != view.percentText->text) shown.push_back(view.percentText->text);
            return data.store().hasKey(ProgressKeys::hasDownload(7));
        },
        5000, 20));
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/songs/level7.mp3"});
    EXPECT_EQ(shown.back(), "100%");
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& t) { return t != "0%" && t != "100%"; }))
        << "progress between the ends was shown";
    EXPECT_NEAR(view.processBar->fillAmount(), 1, 1e-6f);
    EXPECT_EQ(engine::files::readWhole(MenuScene::GetCurrentPath() + "level7.mp3"), body);
    EXPECT_EQ(dataFiles(), std::vector<std::string>{"level7.mp3"});
    EXPECT_TRUE(view.downloadBtn->interactable);
    EXPECT_FALSE(menu.downloadRoutine);

    // The view's play button enters the level; so does the level's own button from now on.
    view.downloadBtn->click();
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 1);
    EXPECT_EQ(RunChoice::of(world).currentLevel, 7);
}

TEST_F(SongDownload, ClosingAtFortyPercentLeavesNoFile) {
    LoopbackHttpServer::Route stalled{200, songBytes(1 << 20)};
    stalled.cutAfter = (1 << 20) * 41 / 100;
    stalled.stall = true;
    server.route("/songs/level2.mp3", stalled);
    MenuScene& menu = openMenu();
    DownloadView& view = *menu.downloadView;
    levelButton(2).PopDownLoadView();
    ASSERT_TRUE(framesUntil([&] { return std::atoi(view.percentText->text.c_str()) >= 40; }, 1000, 20));
    view.closeBtn->click();
    EXPECT_EQ(view.percentText->text, "0%");
    EXPECT_TRUE(view.downloadBtn->interactable);
    EXPECT_TRUE(view.closeBtn->interactable);
    EXPECT_FALSE(view.bg->activeSelf());
    driver.runFrames(30);
    EXPECT_TRUE(dataFiles().empty());
    EXPECT_FALSE(data.store().hasKey(ProgressKeys::hasDownload(2)));
}

TEST_F(SongDownload, FailuresLeaveNoFileAndShowTheNoticeForFiveSeconds) {
    server.route("/songs/big.mp3", {200, songBytes(5000)});
    LoopbackHttpServer::Route cut{200, songBytes(5000)};
    cut.cutAfter = 2000;
    server.route("/songs/cut.mp3", cut);
    LoopbackHttpServer::Route stall{200, songBytes(5000)};
    stall.cutAfter = 1000;
    stall.stall = true;
    server.route("/songs/stall.mp3", stall);
    RefusingLoopbackPort closed;
    const std::string refused = closed.url("/level1.mp3");
    setting("songs.maxBytes", "4096");

    struct Case {
        std::string link;
        const char* cause;  // part of the logged error
        bool fetched;       // the server was asked at all
    } cases[] = {
        {server.url("/songs/missing.mp3"), "404", true},
        {refused, "onnect", false},
        {server.url("/songs/big.mp3"), "limit", true},
        {server.url("/songs/cut.mp3"), "", true},
        {server.url("/songs/"), "plain file name", false},
        {server.url("/songs/.."), "plain file name", false},
        {server.url("/songs/..%2Fprefs.sqlite"), "plain file name", false},
        {server.url("/songs/a%5cb.mp3"), "plain file name", false},
        {server.url("/songs/a\\b.mp3"), "plain file name", false},
        {server.url("/songs/") + std::string(256, 'x'), "plain file name", false},
        // Last: the test server answers one connection at a time, and this one it never finishes.
        {server.url("/songs/stall.mp3"), "", true},
    };
    MenuScene& menu = openMenu(1);
    DownloadView& view = *menu.downloadView;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.substr(0, 80));
        log.clear();
        const size_t asked = server.targets().size();
        menu.songInfos->songInfos[0].songInfo.link = c.link;
        view.downloadBtn->interactable = false;
        levelButton(1).PopDownLoadView();
        // A stalled server is given up after its stall limit of frame time: frames of a quarter second.
        driver.setDt(0.25f);
        ASSERT_TRUE(framesUntil([&] { return view.downloadFailText->gameObject().activeSelf(); }, 400, 20));
        driver.setDt(1.0f / 60);
        EXPECT_EQ(view.percentText->text, "0%");
        EXPECT_TRUE(view.downloadBtn->interactable);
        EXPECT_TRUE(view.closeBtn->interactable);
        bool logged = false;
        for (auto& line : log.lines())
            logged |= line.level == engine::LogLevel::Error && line.text.find(c.cause) != std::string::npos;
        EXPECT_TRUE(logged);
        EXPECT_EQ(server.targets().size() > asked, c.fetched);
        EXPECT_TRUE(dataFiles().empty());
        EXPECT_FALSE(data.store().hasKey(ProgressKeys::hasDownload(1)));
        driver.runSeconds(5.1f);
        EXPECT_FALSE(view.downloadFailText->gameObject().activeSelf()) << "the notice hides after 5 s";
    }

    // A failed download followed by the play button enters the level all the same.
    view.downloadBtn->click();
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 1);
}

TEST_F(SongDownload, ASongThatDoesNotDecodeIsOfferedAgain) {
    const std::string real = *engine::files::readWhole(std::string(BEATSLING_SONG_COPIES) + "/level3.mp3");
    // The source tree's assets hold no rendered songs: nothing ships but what the test puts.
    setting("assets.folder", BEATSLING_SOURCE_ASSETS);
    struct Case {
        const char* name;
        std::string bytes;  // of level3.mp3 in the data folder; empty: none
        bool plays;
    } cases[] = {
        {"not downloaded", "", false},
        {"not sound at all", std::string(5000, 'x'), false},
        {"cut short", real.substr(0, real.size() / 2), false},
        {"whole", real, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongClips::of(world).remove("Music/level3");  // this level's song does not ship
        const std::string path = data.file("level3.mp3");
        std::filesystem::remove(path);
        if (!c.bytes.empty()) engine::files::writeWhole(path, c.bytes);
        const int before = mainLoads;
        openMenu();
        levelButton(3).buttonPlay->click();
        driver.runFrames(35);
        EXPECT_EQ(mainLoads - before, c.plays ? 1 : 0);
        // A song that plays has loaded the level scene, and the menu is gone with its scene.
        MenuScene* menu = MenuScene::of(world);
        EXPECT_EQ(menu && menu->downloadView && menu->downloadView->bg->activeSelf(), !c.plays);
        if (MenuScene::of(world)) MenuScene::of(world)->OnStopDownload();
    }
}

TEST(SongFileName, PlainNamesOnly) {
    struct Case {
        std::string link;
        std::optional<std::string> name;
    } cases[] = {
        {"https://host/songs/track07.mp3", "track07.mp3"},
        {"track07.mp3", "track07.mp3"},  // no "/": the whole link
        {"http://h/a/b.mp3?x=1", "b.mp3?x=1"},
        {"http://h/a/", std::nullopt},
        {"http://h/.", std::nullopt},
        {"http://h/..", std::nullopt},
        {"http://h/a%2fb", std::nullopt},
        {"http://h/a%2Fb", std::nullopt},
        {"http://h/a%5Cb", std::nullopt},
        {"http://h/a%00b", std::nullopt},
        {"http://h/a\\b", std::nullopt},
        {std::string("http://h/a") + '\0' + "b", std::nullopt},
        {"http://h/" + std::string(255, 'n'), std::string(255, 'n')},
        {"http://h/" + std::string(256, 'n'), std::nullopt},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(song_file_name::FromLink(c.link, &why), c.name) << c.link.substr(0, 60);
        if (!c.name) EXPECT_FALSE(why.empty());
    }
}

}  // namespace
