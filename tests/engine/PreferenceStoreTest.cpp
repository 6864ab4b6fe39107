#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>

#include "FaultFolders.h"
#include "TestDataFolder.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// Runs `body` in a child process that then exits at once (no destructors, no gtest teardown).
// The parent's store is closed first: an SQLite connection must not cross a fork.
int runInChild(const std::function<void()>& body) {
    engine::PreferenceStore::get().close();
    pid_t pid = fork();
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<fs::path> asideFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    return out;
}

}  // namespace

TEST(PreferenceStore, FreshStoreReadsDefaultsAndKeepsWrites) {
    TestDataFolder data;
    auto& store = data.store();
    EXPECT_EQ(store.getInt("coinSave"), 0);
    EXPECT_EQ(store.getString("CarData"), "");
    EXPECT_FALSE(store.hasKey("coinSave"));
    store.setInt("coinSave", 42);
    store.setInt("coinSave", 43);
    store.setString("CarData", "{\"a\":1}");
    EXPECT_EQ(store.getInt("coinSave"), 43);
    EXPECT_EQ(store.getString("CarData"), "{\"a\":1}");
    EXPECT_TRUE(store.hasKey("coinSave"));
    EXPECT_TRUE(store.hasKey("CarData"));
}

// Keys and values are data, never SQL; every byte and every integer comes back as written.
TEST(PreferenceStore, KeysAndValuesAreStoredLiterally) {
    TestDataFolder data;
    auto& store = data.store();
    const std::string nasty = "k'); DROP TABLE prefs; --";
    const std::string withNul("a\0b", 3);
    store.setString(nasty, nasty);
    store.setString(withNul, withNul);
    store.setString("", "empty key");
    store.setString("unicode", "caf\xc3\xa9 \xe2\x99\xaa");
    store.setInt("min", std::numeric_limits<int64_t>::min());
    store.setInt("max", std::numeric_limits<int64_t>::max());
    store.setString("emptyValue", "");
    EXPECT_EQ(store.getString(nasty), nasty);
    EXPECT_EQ(store.getString(withNul), withNul);
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getString(""), "empty key");
    EXPECT_EQ(store.getString("unicode"), "caf\xc3\xa9 \xe2\x99\xaa");
    EXPECT_EQ(store.getInt("min"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(store.getInt("max"), std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(store.hasKey("emptyValue"));
    EXPECT_EQ(store.getString("emptyValue"), "");
}

// A key read as the other kind gives that kind's absent value and says so; rewriting it as the
// other kind changes its kind.
TEST(PreferenceStore, ReadingTheOtherKindGivesDefaultWithWarning) {
    TestDataFolder data;
    auto& store = data.store();
    store.setInt("n", 5);
    store.setString("s", "12");
    engine::LogCapture log;
    EXPECT_EQ(store.getString("n"), "");
    EXPECT_EQ(store.getInt("s"), 0);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
    EXPECT_NE(log.texts()[0].find("\"n\""), std::string::npos);
    EXPECT_NE(log.texts()[1].find("\"s\""), std::string::npos);
    store.setString("n", "now text");
    EXPECT_EQ(store.getString("n"), "now text");
}

TEST(PreferenceStore, SurvivesProcessRestart) {
    TestDataFolder data;
    std::string path = data.store().filePath();
    int status = runInChild([&] {
        engine::PreferenceStore s;
        s.open(path);
        s.setInt("coinSave", 120);
        s.setString("dailyReward", "12/23/2026");
        s.setInt("levelStars_3", 2);
    });
    ASSERT_EQ(status, 0);
    auto& store = data.store();
    store.open(path);
    EXPECT_EQ(store.getInt("coinSave"), 120);
    EXPECT_EQ(store.getString("dailyReward"), "12/23/2026");
    EXPECT_EQ(store.getInt("levelStars_3"), 2);
    EXPECT_FALSE(store.hasKey("levelStars_4"));
}

TEST(PreferenceStore, KilledWriterLosesNothingItReportedCommitted) {
    TestDataFolder data;
    std::string path = data.store().filePath();
    data.store().close();  // the child makes its own connection
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        try {
            engine::PreferenceStore s;
            s.open(path);
            for (int64_t i = 0;; ++i) {
                s.setInt("key_" + std::to_string(i), i);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
        } catch (...) {
            _exit(2);
        }
    }
    close(fds[1]);
    // Enough writes to run through several WAL checkpoints before the kill lands.
    const int64_t killAfter = 5000;
    int64_t last = -1, v = 0;
    while (last < killAfter && read(fds[0], &v, sizeof v) == sizeof v) last = v;
    kill(pid, SIGKILL);
    while (read(fds[0], &v, sizeof v) == sizeof v) last = v;  // reported before it died: counts too
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with status " << status;
    ASSERT_GE(last, killAfter);

    engine::LogCapture log;
    auto& store = data.store();
    store.open(path);
    EXPECT_TRUE(log.lines().empty()) << log.texts()[0];  // no recovery was needed
    int64_t missing = 0;
    for (int64_t i = 0; i <= last; ++i)
        if (store.getInt("key_" + std::to_string(i)) != i) ++missing;
    EXPECT_EQ(missing, 0) << "of " << last + 1 << " reported writes";
}

struct Damage {
    const char* name;
    std::function<void(const std::string& path)> apply;
};

class DamagedStore : public testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, IsMovedAsideAndAFreshStoreStarts) {
    TestDataFolder data;
    const std::string path = data.store().filePath();
    data.store().close();
    GetParam().apply(path);
    std::optional<std::string> before = fs::is_regular_file(path) ? engine::files::readWhole(path) : std::nullopt;

    engine::LogCapture log;
    auto& store = data.store();
    store.open(path);

    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
    auto aside = asideFiles(data.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(), std::regex(R"(prefs\.sqlite\.corrupt-\d{8}-\d{6})")))
        << aside[0];
    EXPECT_NE(log.texts()[0].find(path), std::string::npos) << log.texts()[0];
    EXPECT_NE(log.texts()[0].find(aside[0].string()), std::string::npos) << log.texts()[0];
    if (before) {
        EXPECT_EQ(engine::files::readWhole(aside[0].string()), before);  // kept as it was, for a look
    }

    EXPECT_FALSE(store.hasKey("coinSave"));
    EXPECT_EQ(store.getInt("coinSave"), 0);
    store.setInt("coinSave", 7);
    store.open(path);
    EXPECT_EQ(store.getInt("coinSave"), 7);
    EXPECT_EQ(asideFiles(data.path()).size(), 1u);  // the fresh store is sound
}

namespace {
// A real store with enough rows to span many pages, closed so the WAL is folded in.
void writeBigStore(const std::string& path) {
    engine::PreferenceStore s;
    s.open(path);
    for (int i = 0; i < 400; ++i) s.setString("key_" + std::to_string(i), std::string(300, 'a' + i % 26));
    s.close();
    ASSERT_FALSE(fs::exists(path + "-wal"));
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStore,
    testing::Values(
        Damage{"GarbageBytes",
               [](const std::string& path) {
                   std::string junk;
                   uint32_t x = 12345;
                   for (int i = 0; i < 8192; ++i) junk += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
                   engine::files::writeWhole(path, junk);
               }},
        Damage{"TruncatedDatabase",
               [](const std::string& path) {
                   writeBigStore(path);
                   fs::resize_file(path, fs::file_size(path) / 2);
               }},
        Damage{"TruncatedInsideHeader",
               [](const std::string& path) {
                   writeBigStore(path);
                   fs::resize_file(path, 60);
               }},
        Damage{"PagesOverwritten",
               [](const std::string& path) {
                   writeBigStore(path);
                   std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
                   f.seekp(4096 * 3);
                   f << std::string(4096 * 4, '\x5a');
               }},
        Damage{"FolderInItsPlace", [](const std::string& path) {
                   fs::remove(path);
                   fs::create_directory(path);
               }}),
    [](const testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

// Damage that appears while the store is open is met on a later read, and recovered the same way:
// one warning, the file moved aside, and the game goes on with a fresh store.
TEST(PreferenceStore, DamageFoundMidRunIsRecoveredTheSameWay) {
    TestDataFolder data;
    const std::string path = data.store().filePath();
    data.store().close();
    writeBigStore(path);
    auto& store = data.store();
    store.open(path);
    ASSERT_EQ(store.getString("key_1"), std::string(300, 'b'));
    // Another connection commits (so our cached pages are dropped), then pages of the file rot.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "INSERT INTO prefs VALUES('other', 5)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096 * 3);
        f << std::string(4096 * 20, '\x5a');
    }

    engine::LogCapture log;
    for (int i = 0; i < 400; ++i) store.getString("key_" + std::to_string(i));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.texts()[0].find("moved it to " + path + ".corrupt-"), std::string::npos) << log.texts()[0];
    EXPECT_EQ(asideFiles(data.path()).size(), 1u);
    store.setInt("coinSave", 3);
    EXPECT_EQ(store.getInt("coinSave"), 3);
    EXPECT_FALSE(store.hasKey("key_1"));
}

// Writes without a pause must not grow the WAL without end (it is folded back into the file as it
// goes); 20,000 writes unchecked would leave a WAL of about 80 MB.
TEST(PreferenceStore, WalStaysBoundedUnderAStreamOfWrites) {
    TestDataFolder data;
    auto& store = data.store();
    const std::string wal = store.filePath() + "-wal";
    uintmax_t largest = 0;
    for (int i = 0; i < 20000; ++i) {
        store.setInt("coinSave", i);
        if (i % 500 == 0) largest = std::max(largest, fs::file_size(wal));
    }
    EXPECT_LT(largest, 64u << 20);
    EXPECT_EQ(store.getInt("coinSave"), 19999);
}

// A write that fails for a reason other than damage is logged once, kept (reads see it) and
// written with the next write that can be; nothing is moved aside.
TEST(PreferenceStore, FailedWritesAreKeptAndWrittenWithTheNextWrite) {
    for (int code : {SQLITE_FULL, SQLITE_IOERR_WRITE, SQLITE_READONLY, SQLITE_BUSY}) {
        SCOPED_TRACE(sqlite3_errstr(code));
        TestDataFolder data;
        auto& store = data.store();
        store.setInt("coinSave", 1);
        engine::LogCapture log;
        store.failWritesForTests(code);
        store.setInt("coinSave", 5);
        store.setString("CarData", "{}");
        EXPECT_EQ(store.getInt("coinSave"), 5);
        EXPECT_EQ(store.getString("CarData"), "{}");
        EXPECT_EQ(store.unsavedCount(), 2u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
        EXPECT_NE(log.texts()[0].find("coinSave"), std::string::npos) << log.texts()[0];

        store.failWritesForTests(0);
        store.setInt("mutedGame", 1);
        EXPECT_EQ(store.unsavedCount(), 0u);
        store.open(store.filePath());
        EXPECT_EQ(store.getInt("coinSave"), 5);
        EXPECT_EQ(store.getString("CarData"), "{}");
        EXPECT_EQ(store.getInt("mutedGame"), 1);
        EXPECT_TRUE(asideFiles(data.path()).empty());
    }
}

// A store the game may read but not write is not damage: it is read, never moved, and the game
// keeps its progress in memory after one warning. So is a folder with no store that takes none.
TEST(PreferenceStore, ReadOnlyStoreIsReadNeverMovedAndWritesStayInMemory) {
    for (bool withStore : {true, false}) {
        SCOPED_TRACE(withStore ? "an existing store" : "no store yet");
        TestDataFolder data;
        auto& store = data.store();
        const std::string path = store.filePath();
        if (withStore) store.setInt("coinSave", 42);
        store.close();
        if (!withStore) fs::remove(path);
        const auto before = fs::exists(path) ? engine::files::readWhole(path) : std::nullopt;
        ReadOnlyFolder readOnly(data.path().string());
        if (!readOnly.ok()) GTEST_SKIP() << "cannot make a read-only folder here";

        engine::LogCapture log;
        store.open(path);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
        EXPECT_NE(log.texts()[0].find("progress will not be saved"), std::string::npos) << log.texts()[0];
        EXPECT_FALSE(store.isWritable());
        EXPECT_EQ(store.getInt("coinSave"), withStore ? 42 : 0);
        store.setInt("coinSave", 50);
        EXPECT_EQ(store.getInt("coinSave"), 50);
        EXPECT_EQ(log.lines().size(), 1u);
        store.close();
        EXPECT_TRUE(asideFiles(data.path()).empty());
        EXPECT_EQ(fs::exists(path) ? engine::files::readWhole(path) : std::nullopt, before);
    }
}

// Two copies of the game starting on one fresh data folder both run, each writing while the
// other does.
TEST(PreferenceStore, TwoCopiesOnOneFreshFolderBothRun) {
    constexpr int kWrites = 200;
    for (int round = 0; round < 6; ++round) {
        TestDataFolder data;
        const std::string path = data.store().filePath();
        data.store().close();
        fs::remove(path);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        engine::PreferenceStore::get().close();
        pid_t kids[2];
        for (int id = 0; id < 2; ++id) {
            kids[id] = fork();
            if (kids[id] == 0) {
                close(go[1]);
                char c;
                if (read(go[0], &c, 1) != 0) _exit(3);  // both start when the pipe closes
                engine::log::setStderrEnabled(false);
                engine::LogCapture log;
                engine::PreferenceStore s;
                s.open(path);
                for (int i = 0; i < kWrites; ++i) s.setInt(std::to_string(id) + "_" + std::to_string(i), i);
                bool clean = s.isWritable() && s.unsavedCount() == 0;
                for (const auto& l : log.lines()) clean = clean && l.level == engine::LogLevel::Info;
                s.close();
                _exit(clean ? 0 : 1);
            }
        }
        close(go[0]);
        close(go[1]);
        for (pid_t k : kids) {
            int status = 0;
            waitpid(k, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << " status " << status;
        }
        auto& store = data.store();
        store.open(path);
        for (int id = 0; id < 2; ++id) EXPECT_EQ(store.getInt(std::to_string(id) + "_" + std::to_string(kWrites - 1)), kWrites - 1);
    }
}

// Should two copies meet on one store all the same (no lock), neither loses what the other adds:
// each addition is made by SQLite on what the file holds, not written as a total read earlier.
TEST(PreferenceStore, AdditionsFromTwoCopiesAllCount) {
    constexpr int kAdds = 300;
    TestDataFolder data;
    const std::string path = data.store().filePath();
    data.store().setInt("coinSave", 1000);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    engine::PreferenceStore::get().close();
    pid_t kids[2];
    for (int id = 0; id < 2; ++id) {
        kids[id] = fork();
        if (kids[id] == 0) {
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) != 0) _exit(3);
            engine::log::setStderrEnabled(false);
            engine::PreferenceStore s;
            s.open(path);
            const int64_t seen = s.getInt("coinSave");  // as a game reads its balance at the start
            int64_t last = seen;
            bool rising = true;
            for (int i = 0; i < kAdds; ++i) {
                const int64_t sum = s.addInt("coinSave", id == 0 ? 1 : 2);
                rising = rising && sum > last;
                last = sum;
            }
            const bool clean = rising && s.unsavedCount() == 0;
            s.close();
            _exit(clean ? 0 : 1);
        }
    }
    close(go[0]);
    close(go[1]);
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    data.store().open(path);
    EXPECT_EQ(data.store().getInt("coinSave"), 1000 + kAdds * 3);
}

// An addition that cannot be written stays an addition: once writes work again it lands on what
// the file holds then, including what another copy added meanwhile. A string is never added to.
TEST(PreferenceStore, AFailedAdditionIsAddedLaterToWhatTheFileHoldsThen) {
    TestDataFolder data;
    auto& store = data.store();
    store.setInt("coinSave", 10);
    engine::LogCapture log;
    store.failWritesForTests(SQLITE_FULL);
    EXPECT_EQ(store.addInt("coinSave", 5), 15);
    EXPECT_EQ(store.addInt("coinSave", 1), 16);
    EXPECT_EQ(store.unsavedCount(), 1u);
    {
        engine::PreferenceStore other;  // another copy, writing meanwhile
        other.open(store.filePath());
        EXPECT_EQ(other.addInt("coinSave", 100), 110);
        other.close();
    }
    EXPECT_EQ(store.getInt("coinSave"), 116);
    store.failWritesForTests(0);
    EXPECT_EQ(store.addInt("coinSave", 0), 116);
    EXPECT_EQ(store.unsavedCount(), 0u);
    store.setString("CarData", "{}");
    EXPECT_EQ(store.addInt("CarData", 3), 0);
    EXPECT_EQ(store.getString("CarData"), "{}");
    EXPECT_EQ(store.addInt("fresh", -4), -4);
    store.open(store.filePath());
    EXPECT_EQ(store.getInt("coinSave"), 116);
    EXPECT_EQ(store.getInt("fresh"), -4);
    const auto texts = log.texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.rfind("cannot save preference \"coinSave\"", 0) == 0; }),
              1)
        << testing::PrintToString(texts);
    EXPECT_TRUE(log.contains("preference \"CarData\" holds a string; 3 not added to it"));
}

// Opened only to read, a damaged store is reported and left exactly as it is; no file is made.
TEST(PreferenceStore, OpenedToReadADamagedStoreIsReportedAndLeftAsItIs) {
    TestDataFolder data;
    const std::string path = data.store().filePath();
    data.store().close();
    engine::files::writeWhole(path, std::string(4096, '\x07'));
    engine::PreferenceStore s;
    try {
        s.openReadOnly(path);
        FAIL() << "no error";
    } catch (const engine::PreferenceError& e) {
        EXPECT_NE(std::string(e.what()).find(path + " cannot be read"), std::string::npos) << e.what();
    }
    EXPECT_EQ(engine::files::readWhole(path), std::string(4096, '\x07'));
    EXPECT_TRUE(asideFiles(data.path()).empty());
    fs::remove(path);
    s.openReadOnly(path);
    EXPECT_EQ(s.getInt("coinSave"), 0);
    EXPECT_FALSE(fs::exists(path));
}
