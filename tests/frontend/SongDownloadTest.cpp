// The song download behind the menu's download view, against a loopback server of the test's
// own: the advert unlock that starts it, the progress, the file landing whole, the close, and every
// failure leaving no file and showing the notice.
#include "MenuTestWorld.h"
#include "engine/Files.h"
#include "engine/RectTransform.h"
#include "frontend/SongFileName.h"
#include "music/SongClips.h"
#include "frontend/RunChoice.h"

namespace {

using SongDownload = MenuTestWorld;

// A song the game can play, as the song server would send it.
std::string realSong(int level = 3) {
    return *engine::files::readWhole(std::string(BEATSLING_SONG_COPIES) + "/level" + std::to_string(level) + ".mp3");
}

std::string songBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131) % 251);
    return s;
}

TEST_F(SongDownload, AdvertUnlockStoresTheKeyOpensTheViewAndFetchesTheSongWhole) {
    const std::string body = realSong(7);
    server.route("/songs/level7.mp3", {200, body});
    MenuScene& menu = openMenu(10);
    DownloadView& view = *menu.downloadView;
    driver.runSeconds(1.5f);  // the advert loads
    LevelButton& seven = levelButton(7);
    seven.buttonPlay->click();
    menu.OnUnlockPromptYes();  // "Watch an advert to unlock?"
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
    EXPECT_EQ(engine::files::readWhole(MenuScene::GetCurrentPath() + "songs/level7.mp3"), body);
    EXPECT_EQ(dataFiles(), std::vector<std::string>{"songs/level7.mp3"});
    EXPECT_TRUE(view.downloadBtn->interactable);
    EXPECT_EQ(view.state(), DownloadView::State::Ready);
    EXPECT_EQ(view.stateText->text, "READY TO PLAY");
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
    EXPECT_EQ(view.stateText->text, "DOWNLOADING");
    EXPECT_FALSE(view.downloadBtn->interactable) << "PLAY before the song is in";
    view.closeBtn->click();
    EXPECT_EQ(view.percentText->text, "0%");
    EXPECT_FALSE(view.downloadBtn->interactable);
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
        {server.url("/songs/"), "plain song file name", false},
        {server.url("/songs/.."), "plain song file name", false},
        {server.url("/songs/..%2Fprefs.sqlite"), "plain song file name", false},
        {server.url("/songs/a%5cb.mp3"), "plain song file name", false},
        {server.url("/songs/a\\b.mp3"), "plain song file name", false},
        {server.url("/songs/") + std::string(256, 'x'), "plain song file name", false},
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
        EXPECT_FALSE(view.downloadBtn->interactable) << "PLAY without the song";
        EXPECT_TRUE(view.closeBtn->interactable);
        EXPECT_EQ(view.stateText->text, "DOWNLOAD FAILED");
        EXPECT_TRUE(view.retryBtn->gameObject().activeSelf());
        bool logged = false;
        for (auto& line : log.lines())
            logged |= line.level == engine::LogLevel::Error && line.text.find(c.cause) != std::string::npos;
        EXPECT_TRUE(logged);
        EXPECT_EQ(server.targets().size() > asked, c.fetched);
        EXPECT_TRUE(dataFiles().empty());
        EXPECT_FALSE(data.store().hasKey(ProgressKeys::hasDownload(1)));
        driver.runSeconds(5.1f);
        EXPECT_FALSE(view.downloadFailText->gameObject().activeSelf()) << "the notice hides after 5 s";
        EXPECT_TRUE(view.retryBtn->gameObject().activeSelf()) << "the retry stays";
    }

    // A failed download is tried again by RETRY; once the song is in, PLAY enters the level.
    view.downloadBtn->click();
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 0) << "PLAY entered the level without its song";
    // Another server: the first still holds its stalled answer.
    LoopbackHttpServer good;
    good.route("/songs/level1.mp3", {200, realSong(1)});
    setting("songs.maxBytes", "67108864");
    menu.songInfos->songInfos[0].songInfo.link = good.url("/songs/level1.mp3");
    view.retryBtn->click();
    EXPECT_FALSE(view.retryBtn->gameObject().activeSelf());
    ASSERT_TRUE(framesUntil([&] { return view.state() == DownloadView::State::Ready; }, 5000, 20));
    view.downloadBtn->click();
    driver.runFrames(35);
    EXPECT_EQ(mainLoads, 1);
}

// A body that does not decode as sound (not sound, empty, cut short) never replaces the song: the
// download fails saying so, the good copy stays and the menu still plays it.
TEST_F(SongDownload, ABodyThatDoesNotDecodeNeverReplacesTheSong) {
    const std::string real = realSong(1);
    MenuScene& menu = openMenu(1);
    DownloadView& view = *menu.downloadView;
    const std::string song = data.file("songs/level1.mp3");
    struct Case {
        const char* name;
        std::string body;
        bool lands;
    } cases[] = {
        {"whole", real, true},
        {"not sound at all", std::string(5000, 'x'), false},
        {"empty", "", false},
        {"cut short", real.substr(0, real.size() / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        server.route("/songs/level1.mp3", {200, c.body});
        const size_t asked = server.targets().size();
        levelButton(1).PopDownLoadView();
        // Landed: the key is stored; refused: the notice shows.
        ASSERT_TRUE(framesUntil([&] { return c.lands ? data.store().hasKey(ProgressKeys::hasDownload(1))
                                                     : view.downloadFailText->gameObject().activeSelf(); },
                                2000, 20));
        EXPECT_EQ(server.targets().size(), asked + 1);
        EXPECT_FALSE(c.lands && view.downloadFailText->gameObject().activeSelf());
        if (!c.lands) {
            bool logged = false;
            for (auto& line : log.lines()) logged |= line.text.find("does not decode as sound") != std::string::npos;
            EXPECT_TRUE(logged);
        }
        EXPECT_EQ(engine::files::readWhole(song), real) << "the good copy stays";
        EXPECT_EQ(dataFiles(), std::vector<std::string>{"songs/level1.mp3"});
        driver.runSeconds(5.1f);
    }
}

// A link named like a file of the program's own is refused before anything is fetched, so the
// store is never overwritten; songs land in their own folder, never beside the store.
TEST_F(SongDownload, ALinkNamedLikeAFileOfOursIsRefused) {
    const std::string real = realSong(1);
    data.store().setInt("kept", 42);
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal", "settings.json", "beatsling.log"})
        server.route(std::string("/songs/") + name, {200, real});
    server.route("/songs/level1.mp3", {200, real});
    MenuScene& menu = openMenu(1);
    DownloadView& view = *menu.downloadView;
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal", "settings.json", "beatsling.log"}) {
        SCOPED_TRACE(name);
        log.clear();
        menu.songInfos->songInfos[0].songInfo.link = server.url(std::string("/songs/") + name);
        view.downloadFailText->gameObject().setActive(false);
        levelButton(1).PopDownLoadView();
        ASSERT_TRUE(framesUntil([&] { return view.downloadFailText->gameObject().activeSelf(); }, 400, 20));
        bool logged = false;
        for (auto& line : log.lines()) logged |= line.text.find("plain song file name") != std::string::npos;
        EXPECT_TRUE(logged);
        driver.runSeconds(5.1f);
    }
    EXPECT_TRUE(server.targets().empty()) << "nothing was fetched";
    EXPECT_EQ(data.store().getInt("kept"), 42);
    EXPECT_TRUE(dataFiles().empty());

    menu.songInfos->songInfos[0].songInfo.link = server.url("/songs/level1.mp3");
    levelButton(1).PopDownLoadView();
    ASSERT_TRUE(framesUntil([&] { return data.store().hasKey(ProgressKeys::hasDownload(1)); }, 2000, 20));
    EXPECT_EQ(dataFiles(), std::vector<std::string>{"songs/level1.mp3"});
    EXPECT_EQ(data.store().getInt("kept"), 42);
}

// A download that trickles in is given up past songs.timeoutSeconds of frame time, naming the
// setting, and nothing of it is kept.
TEST_F(SongDownload, ADownloadPastItsDeadlineFailsAndKeepsNothing) {
    LoopbackHttpServer::Route trickle{200, songBytes(20000)};
    trickle.trickleMs = 5;
    server.route("/songs/level1.mp3", trickle);
    setting("songs.timeoutSeconds", "0.5");
    MenuScene& menu = openMenu(1);
    DownloadView& view = *menu.downloadView;
    driver.setDt(0.1f);
    levelButton(1).PopDownLoadView();
    ASSERT_TRUE(framesUntil([&] { return view.downloadFailText->gameObject().activeSelf(); }, 400, 20));
    bool logged = false;
    for (auto& line : log.lines())
        logged |= line.text.find("not finished within 0.5 s (setting songs.timeoutSeconds)") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(dataFiles().empty());
    EXPECT_FALSE(data.store().hasKey(ProgressKeys::hasDownload(1)));
}

TEST_F(SongDownload, ASongThatDoesNotDecodeIsOfferedAgain) {
    const std::string real = realSong(3);
    // The source tree's assets hold no rendered songs: nothing ships but what the test puts.
    setting("assets.folder", BEATSLING_SOURCE_ASSETS);
    std::filesystem::create_directory(data.path() / "songs");
    struct Case {
        const char* name;
        std::string bytes;  // of level3.mp3; empty: none
        const char* where;  // in the data folder: the song folder, or where songs were kept before it
        bool plays;
    } cases[] = {
        {"not downloaded", "", "songs/level3.mp3", false},
        {"not sound at all", std::string(5000, 'x'), "songs/level3.mp3", false},
        {"cut short", real.substr(0, real.size() / 2), "songs/level3.mp3", false},
        {"whole", real, "songs/level3.mp3", true},
        {"whole, from before the song folder", real, "level3.mp3", true},
        {"cut short, from before the song folder", real.substr(0, real.size() / 2), "level3.mp3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongClips::of(world).remove("Music/level3");  // this level's song does not ship
        for (const char* where : {"songs/level3.mp3", "level3.mp3"}) std::filesystem::remove(data.file(where));
        const std::string path = data.file(c.where);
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
        {"http://h/a/b.OGG", "b.OGG"},
        {"http://h/level_2-final.flac", "level_2-final.flac"},
        // Not a song file name: a query, a file of the program's own, hidden, no sound extension.
        {"http://h/a/b.mp3?x=1", std::nullopt},
        {"http://h/prefs.sqlite", std::nullopt},
        {"http://h/prefs.sqlite-wal", std::nullopt},
        {"http://h/settings.json", std::nullopt},
        {"http://h/.mp3", std::nullopt},
        {"http://h/.hidden.mp3", std::nullopt},
        {"http://h/-x.mp3", std::nullopt},
        {"http://h/a b.mp3", std::nullopt},
        {"http://h/a%20b.mp3", std::nullopt},
        {"http://h/mp3", std::nullopt},
        {"http://h/\x1b[2J.mp3", std::nullopt},
        {"http://h/a/", std::nullopt},
        {"http://h/.", std::nullopt},
        {"http://h/..", std::nullopt},
        {"http://h/a%2fb", std::nullopt},
        {"http://h/a%2Fb", std::nullopt},
        {"http://h/a%5Cb", std::nullopt},
        {"http://h/a%00b", std::nullopt},
        {"http://h/a\\b", std::nullopt},
        {std::string("http://h/a") + '\0' + "b", std::nullopt},
        {"http://h/" + std::string(251, 'n') + ".mp3", std::string(251, 'n') + ".mp3"},
        {"http://h/" + std::string(252, 'n') + ".mp3", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(song_file_name::FromLink(c.link, &why), c.name) << c.link.substr(0, 60);
        if (!c.name) EXPECT_FALSE(why.empty());
    }
}

}  // namespace

namespace {

// Each card says whether its song is on the device, and follows a download of it; the view over
// the list takes the presses a card under it would have had.
TEST_F(SongDownload, CardsShowDownloadedNotDownloadedOrDownloadingAndTheViewBlocksThem) {
    setting("assets.folder", BEATSLING_SOURCE_ASSETS);  // nothing ships but what the test puts
    SongClips::of(world).remove("Music/level3");
    const std::string song = realSong(3);
    LoopbackHttpServer::Route stalled{200, song};
    stalled.cutAfter = static_cast<long>(song.size() / 2);
    stalled.stall = true;
    server.route("/songs/level3.mp3", stalled);
    MenuScene& menu = openMenu(6);
    if (engine::GameObject* later = world.find("LaterButton")) later->getComponent<engine::ui::Button>()->click();
    DownloadView& view = *menu.downloadView;
    auto line = [&](int level) { return levelButton(level).downloadStateText->text; };
    EXPECT_EQ(line(2), "DOWNLOADED");
    EXPECT_EQ(line(3), "NOT DOWNLOADED");

    levelButton(3).buttonPlay->click();  // unlocked, not on the device: the view opens and fetches
    ASSERT_TRUE(view.bg->activeSelf());
    ASSERT_TRUE(framesUntil([&] { return view.progress() > 0.4f; }, 1000, 20));
    EXPECT_EQ(line(3), "DOWNLOADING");
    EXPECT_EQ(line(2), "DOWNLOADED");
    EXPECT_FALSE(view.downloadBtn->interactable);

    // A press where level 2's card shows through the dimming reaches the view, not the card.
    const engine::Vector2 card = levelButton(2).buttonPlay->gameObject().getComponent<engine::RectTransform>()->screenRect().center();
    driver.pointer().pressAt(driver.framesRun() + 1, card);
    driver.pointer().releaseAt(driver.framesRun() + 2);
    driver.runFrames(40);
    EXPECT_EQ(mainLoads, 0) << "a level card under the download view started its level";

    view.closeBtn->click();
    driver.runFrame();
    EXPECT_EQ(line(3), "NOT DOWNLOADED");
}

}  // namespace
