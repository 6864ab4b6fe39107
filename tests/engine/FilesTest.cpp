#include <gtest/gtest.h>

#include <filesystem>

#include "TestDataFolder.h"
#include "engine/Files.h"

namespace fs = std::filesystem;

namespace {
size_t entriesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}
}  // namespace

TEST(Files, WriteWholeReplacesAndLeavesNoTemporaryFile) {
    TestDataFolder data;
    fs::create_directory(data.file("songs"));
    std::string path = data.file("songs/track.mp3");
    const std::string bytes("ID3\0\x01\xff tail", 11);
    EXPECT_FALSE(engine::files::exists(path));
    engine::files::writeWhole(path, bytes);
    EXPECT_TRUE(engine::files::exists(path));
    EXPECT_EQ(engine::files::readWhole(path), bytes);
    engine::files::writeWhole(path, "short");
    EXPECT_EQ(engine::files::readWhole(path), "short");
    engine::files::writeWhole(path, "");
    EXPECT_EQ(engine::files::readWhole(path), "");
    EXPECT_EQ(entriesIn(data.file("songs")), 1u);
}

// A write that cannot land leaves what was there and no temporary file behind.
TEST(Files, FailedWriteThrowsNamingFileAndCleansUp) {
    TestDataFolder data;
    fs::create_directory(data.file("songs"));
    fs::create_directory(data.file("songs/taken"));  // a folder where the file should go
    for (std::string path : {data.file("songs/taken"), data.file("missing/track.mp3")}) {
        try {
            engine::files::writeWhole(path, "bytes");
            ADD_FAILURE() << "no error for " << path;
        } catch (const engine::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(fs::is_directory(data.file("songs/taken")));
    EXPECT_EQ(entriesIn(data.file("songs")), 1u);
}

TEST(Files, ReadWholeMissingIsNoneAndAFolderIsAnError) {
    TestDataFolder data;
    EXPECT_EQ(engine::files::readWhole(data.file("nothing")), std::nullopt);
    EXPECT_EQ(engine::files::readWhole(data.file("nothing/below")), std::nullopt);
    EXPECT_THROW(engine::files::readWhole(data.path().string()), engine::FileError);
}
