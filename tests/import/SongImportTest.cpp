// The import's own decisions: bad files refused with one line naming the file and the reason, a
// road its check refuses kept nowhere, a cancelled import leaving nothing, and the songs kept in the
// data folder listed, read back and removed.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "BeatSongFixture.h"
#include "engine/Files.h"
#include "import/ImportError.h"
#include "import/ImportProgress.h"
#include "import/MySongs.h"
#include "import/SongImport.h"

namespace {

import::RoadVerdict wins(const import::LevelPlan& plan) {
    import::RoadVerdict v;
    // A check that passes: it never plays the road, and claims as many coins as the plan holds, so
    // tests that use it get past the check stage by fiat.
    v.result = "won";
    v.stars = 3;
    v.coins = static_cast<int>(plan.coins.size());
    return v;
}

// Counts entries of any kind, dot-named working folders included, so 0 means nothing at all was
// left. When `mysongs` was never made, the iterator's error lands in `ec`, the loop does not run
// and the count is 0 as well.
size_t songsKept(const TempFolder& data) {
    std::error_code ec;
    size_t n = 0;
    for (std::filesystem::directory_iterator it(data.path() / "mysongs", ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

// The rendered song is shared by the whole suite, because rendering it is slow work that no test
// changes: tests may add files beside rock.flac but must leave that one as it is. The data folder
// is a plain member, so each test starts with an empty one.
class SongImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        songs_ = new TempFolder;
        beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(beatsongs::Style::rock);
        r.seconds = 30;
        truth_ = new std::vector<double>(renderBeatSong(r, songs_->file("rock.flac")));
    }
    static void TearDownTestSuite() {
        // Deleting the TempFolder also removes its files from disk, through its destructor.
        delete songs_;
        delete truth_;
    }
    import::ImportRequest request(const std::string& file) const {
        import::ImportRequest r;
        r.file = file;
        r.dataFolder = data.path().string();
        return r;
    }
    // Static because gtest makes a new fixture object for each test; valid only between
    // SetUpTestSuite and TearDownTestSuite.
    static TempFolder* songs_;
    static std::vector<double>* truth_;
    TempFolder data;
};
TempFolder* SongImport::songs_ = nullptr;
std::vector<double>* SongImport::truth_ = nullptr;

TEST_F(SongImport, KeepsASongWithItsCoinsOnItsBeats) {
    import::ImportRequest r = request(songs_->file("rock.flac"));
    r.title = "Gravel / Road";  // no path in the id
    r.artist = "Us";
    const import::ImportResult result = import::importSong(r, wins);
    ASSERT_TRUE(result.ok());
    // The title is lowercased and the whole run " / " becomes one hyphen, so the slash cannot turn
    // into a folder level.
    EXPECT_EQ(result.song.id, "gravel-road");
    EXPECT_GE(shareNear(result.plan.coins, *truth_), 0.95);
    EXPECT_GE(result.plan.coinShare, import::kMinCoinShare);
    EXPECT_NE(result.plan.layoutText.find("left"), std::string::npos);  // a road with bends, not a straight line

    import::MySongs songs(data.path().string());
    const auto listed = songs.list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, "Gravel / Road");
    EXPECT_EQ(listed[0].artist, "Us");
    EXPECT_NEAR(listed[0].bpm, 118, 3);
    EXPECT_EQ(listed[0].soundFile, "song.flac");
    const import::MySongFiles files = songs.filesOf(listed[0]);
    EXPECT_EQ(std::filesystem::file_size(files.sound), std::filesystem::file_size(songs_->file("rock.flac")));
    // The beats kept with a song are the plan's coins, not every beat the tracker found.
    EXPECT_EQ(songs.beatsOf(listed[0]).size(), result.plan.coins.size());
    EXPECT_EQ(songs.layoutOf(listed[0]), result.plan.layoutText);
    // The same title again gets an id of its own.
    EXPECT_EQ(songs.newId("Gravel / Road"), "gravel-road-2");

    EXPECT_TRUE(songs.remove("gravel-road"));
    EXPECT_FALSE(songs.remove("gravel-road"));
    // Joined to the songs folder, this id would lead back to that folder itself, so an id that is
    // a path must be refused and not resolved.
    EXPECT_FALSE(songs.remove("../mysongs"));
    EXPECT_TRUE(songs.list().empty());
}

// Every refusal must be an ImportError whose text starts with the file's full path and a colon,
// then gives the reason, and it must leave the data folder without a song.
TEST_F(SongImport, BadFilesAreRefusedNamingTheFileAndWhy) {
    std::ofstream(songs_->file("text.mp3")) << "not a song at all\n";
    std::ofstream(songs_->file("empty.wav"));
    std::filesystem::create_directories(songs_->path() / "folder.ogg");
    {  // a WAV header promising a minute, holding a second
        beatsongs::BeatSongRecipe r = beatsongs::typicalRecipe(beatsongs::Style::ballad);
        r.seconds = 4, r.introSeconds = 0, r.outroSeconds = 0;
        renderBeatSong(r, songs_->file("whole.wav"));
        // Dropping the last two thirds of a copy leaves its header as written, so the length it
        // states is more than the samples that remain.
        std::filesystem::copy_file(songs_->file("whole.wav"), songs_->file("cut.wav"), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(songs_->file("cut.wav"), std::filesystem::file_size(songs_->file("whole.wav")) / 3);
    }
    // The defaults are 64 MiB and 15 minutes, roomy enough that a case which names no limit is
    // refused for its content. The last two cases take the good rock.flac and lower one limit
    // each: 1000 bytes, then 20 seconds against a song of 30.
    struct Case {
        std::string file, why;
        uint64_t maxBytes = 64u << 20;
        double maxSeconds = 900;
    };
    const std::vector<Case> cases{
        {"text.mp3", "is not a sound file this game reads"},
        {"empty.wav", "is empty"},
        {"folder.ogg", "is a folder"},
        {"missing.ogg", "no such file"},
        {"cut.wav", "is cut short"},
        {"rock.flac", "more than the 1000 a song may have (setting songs.maxBytes)", 1000},
        {"rock.flac", "longer than the 0:20 a song may be", 64u << 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.why);
        import::ImportRequest r = request(songs_->file(c.file));
        r.limits.maxBytes = c.maxBytes;
        r.limits.maxSeconds = c.maxSeconds;
        // Caught by hand because the message itself is checked. An exception of another type
        // passes this handler and fails the test in gtest.
        try {
            import::importSong(r, wins);
            ADD_FAILURE() << "imported";
        } catch (const import::ImportError& e) {
            const std::string what = e.what();
            // A search backwards from position 0 can match only there, so this asks whether the
            // message starts with the path.
            EXPECT_EQ(what.rfind(songs_->file(c.file) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.why), std::string::npos) << what;
        }
        EXPECT_EQ(songsKept(data), 0u);
    }
}

// A refused road is a result and not an exception: importSong returns, ok() is false, the check's
// problems come back word for word and the song has no id.
TEST_F(SongImport, ARoadItsCheckRefusesIsNotKept) {
    const import::ImportResult result = import::importSong(request(songs_->file("rock.flac")), [](const import::LevelPlan&) {
        import::RoadVerdict v;
        v.result = "crashed";
        v.problems.push_back("the autopilot crashed with 1 stars");
        return v;
    });
    EXPECT_FALSE(result.ok());
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0], "the autopilot crashed with 1 stars");
    EXPECT_TRUE(result.song.id.empty());
    EXPECT_EQ(songsKept(data), 0u);
}

TEST_F(SongImport, ACancelledImportStopsAndKeepsNothing) {
    // Cancelled at each stage in turn: while decoding, while checking the road, while keeping it.
    import::ImportProgress early;
    // Cancelled before the call, so the import has to notice at its first look at the progress.
    early.cancel();
    EXPECT_THROW(import::importSong(request(songs_->file("rock.flac")), wins, &early), import::ImportCancelled);
    import::ImportProgress late;
    EXPECT_THROW(import::importSong(request(songs_->file("rock.flac")), [&](const import::LevelPlan& p) {
                     // The check cancels and then still returns a winning verdict, so the cancel
                     // has to outrank a pass.
                     late.cancel();
                     return wins(p);
                 }, &late),
                 import::ImportCancelled);
    EXPECT_EQ(songsKept(data), 0u);
    EXPECT_GT(late.share(), 0.5);  // it got as far as the check
    // ...and while its files go in (a cancel, or the signal the window sends, comes at any moment):
    // no folder of it is left behind, not even the one it was being made in.
    const std::atomic<bool> stop{true};
    import::MySong song;
    song.title = "Late";
    // Calls add directly with the flag already set, so the copying step must look at the flag
    // itself, and not rely on importSong having done so.
    EXPECT_THROW(import::MySongs(data.path().string()).add(song, songs_->file("rock.flac"), *truth_, "line, line\n", &stop),
                 import::ImportCancelled);
    EXPECT_EQ(songsKept(data), 0u);
}

// Lays out one folder entry per case, lets list() sweep, then puts back those that were swept and
// lets add() sweep. The locked and the fresh folder must outlast both rounds.
TEST_F(SongImport, LeftoversOfAKilledImportAreSweptAndNothingElse) {
    namespace fs = std::filesystem;
    const fs::path mine = data.path() / "mysongs";
    TempFolder outside;
    std::ofstream(outside.path() / "keep.txt") << "not the import's\n";
    // lockFree has a `.lock` file that nobody holds and lockHeld one that is held; the two noLock
    // kinds differ only in the folder's age; link and file are not folders at all.
    enum class Kind { lockFree, lockHeld, noLockOld, noLockNew, link, file };
    struct Case {
        std::string name;
        Kind kind;
        bool kept;
    };
    const std::vector<Case> cases{
        {".beatsling-tmp-rock-Ab12Cd", Kind::lockFree, false},  // killed while making it
        {".beatsling-tmp-old-Zz99zz", Kind::noLockOld, false},  // killed before it took the lock
        {".beatsling-tmp-new-Qq11qq", Kind::noLockNew, true},   // just made: may be about to take it
        {".beatsling-tmp-live-Xy34Wz", Kind::lockHeld, true},   // an import still at work
        {".beatsling-tmp-link-Lk56Mn", Kind::link, true},       // a link is never ours, never followed
        {".beatsling-tmp-file-Fi78Le", Kind::file, true},
        {".beatsling-tmp-notours", Kind::lockFree, true},       // not our name pattern
        {".beatsling-tmp-Bad_Id-Ab12Cd", Kind::lockFree, true},
        {".hidden-rock-Ab12Cd", Kind::lockFree, true},
    };
    // A flock lasts while its descriptor is open, so these stay open until both sweeps are
    // checked.
    std::vector<int> held;
    auto make = [&](const Case& c) {
        const fs::path p = mine / c.name;
        fs::create_directories(mine);
        switch (c.kind) {
        case Kind::link: fs::create_directory_symlink(outside.path(), p); return;
        case Kind::file: std::ofstream(p) << "x"; return;
        default: break;
        }
        fs::create_directories(p / "deeper");
        std::ofstream(p / "song.flac") << "half a song";
        fs::create_directory_symlink(outside.path(), p / "deeper" / "out");  // removed as a link only
        if (c.kind == Kind::lockFree || c.kind == Kind::lockHeld) std::ofstream(p / ".lock");
        if (c.kind == Kind::lockHeld) {
            // flock belongs to the open file, not to the process, so a sweep that opens `.lock`
            // anew meets this lock as if another program held it.
            const int fd = ::open((p / ".lock").c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
        // Has to come after the contents are written: each entry made in the folder sets its time
        // to now again.
        if (c.kind == Kind::noLockOld) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    auto check = [&](const char* when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(when) + ": " + c.name);
            // symlink_status looks at the link itself; a plain exists() would follow it to its
            // target.
            EXPECT_EQ(fs::symlink_status(mine / c.name).type() != fs::file_type::not_found, c.kept);
        }
        EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
    };
    import::MySongs songs(data.path().string());
    // When the list is read...
    for (const Case& c : cases) make(c);
    EXPECT_TRUE(songs.list().empty());
    check("listed");
    // ...and when the next song is kept, which keeps its own folder and not its lock.
    for (const Case& c : cases)
        if (!c.kept) make(c);
    std::ofstream(outside.path() / "tune.wav") << "a sound";
    const import::MySong kept = songs.add({.title = "Rock"}, (outside.path() / "tune.wav").string(), {0.5, 1.0}, "line\n");
    check("added");
    EXPECT_EQ(kept.id, "rock");
    EXPECT_TRUE(fs::exists(mine / "rock" / "beats.txt"));
    EXPECT_FALSE(fs::exists(mine / "rock" / ".lock"));
    // add() has already swept, and what remains is in use, too new or not the import's, so nothing
    // is left to count.
    EXPECT_EQ(songs.removeLeftovers(), 0u);
    for (int fd : held) ::close(fd);
}

TEST_F(SongImport, ASongNeverTakesTheFolderOfOneKept) {
    namespace fs = std::filesystem;
    TempFolder sounds;
    std::ofstream(sounds.path() / "tune.wav") << "a sound";
    const std::string sound = (sounds.path() / "tune.wav").string();
    import::MySongs songs(data.path().string());
    const import::MySong first = songs.add({.title = "Night Drive"}, sound, {1.0}, "line\n");
    ASSERT_EQ(first.id, "night-drive");
    // A second import that chose the same id before the first landed gets the next free one.
    import::MySong late{.title = "Night Drive"};
    // The id is only a wish: add() checks it again when the song goes in. The beat counts, 1 and
    // 2, show below that neither song overwrote the other.
    late.id = "night-drive";
    const import::MySong second = songs.add(late, sound, {1.0, 2.0}, "line\n");
    EXPECT_EQ(second.id, "night-drive-2");
    EXPECT_EQ(songs.beatsOf(*songs.find("night-drive")).size(), 1u);
    EXPECT_EQ(songs.beatsOf(*songs.find("night-drive-2")).size(), 2u);
    // The id written in song.json must be the one finally given, not the one asked for.
    EXPECT_NE(engine::files::readWhole((data.path() / "mysongs" / "night-drive-2" / "song.json").string())->find("\"night-drive-2\""),
              std::string::npos);

    // Imports of one title at once: each keeps its own song whole.
    constexpr int kImports = 6;
    // Sized before the threads start, and each thread writes only its own slot, so no lock is
    // needed; they are read after the joins.
    std::vector<std::string> ids(kImports), errors(kImports);
    std::vector<std::thread> imports;
    for (int i = 0; i < kImports; ++i)
        imports.emplace_back([&, i] {
            // An exception that left a thread would end the whole test program, so its text is
            // kept and compared after the join.
            try {
                std::vector<double> beats;
                // Import i brings i + 1 beats (i = 2 gives 0.5, 1.0, 1.5), so a song mixed with
                // another's files shows in its count.
                for (int b = 0; b <= i; ++b) beats.push_back(0.5 * (b + 1));
                ids[i] = songs.add({.title = "Same"}, sound, beats, "line\n").id;
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        });
    for (auto& t : imports) t.join();
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), static_cast<size_t>(kImports));
    for (int i = 0; i < kImports; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(errors[i], "");
        const auto song = songs.find(ids[i]);
        ASSERT_TRUE(song);
        EXPECT_EQ(songs.beatsOf(*song).size(), static_cast<size_t>(i + 1));
    }
    // The six imports and the two Night Drive songs: 8.
    EXPECT_EQ(songs.list().size(), static_cast<size_t>(kImports + 2));
    for (const auto& e : fs::directory_iterator(data.path() / "mysongs"))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// One damaged song is JSON that breaks off; the other parses, but its sound file lies outside its
// own folder. list() must pass over both without throwing.
TEST_F(SongImport, ADamagedSongIsLeftOutOfTheList) {
    import::MySongs songs(data.path().string());
    std::filesystem::create_directories(data.path() / "mysongs" / "broken");
    std::ofstream(data.path() / "mysongs" / "broken" / "song.json") << "{\"title\": ";
    std::filesystem::create_directories(data.path() / "mysongs" / "escape");
    // From `mysongs/escape`, two levels up is the data folder itself.
    std::ofstream(data.path() / "mysongs" / "escape" / "song.json")
        << R"({"title": "x", "seconds": 1, "bpm": 100, "soundFile": "../../prefs.sqlite"})";
    EXPECT_TRUE(songs.list().empty());
}

}  // namespace
