#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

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

// What is already at an output's path decides how it is written: a regular file is replaced
// whole (keeping its mode), a link is followed, a device or FIFO is written in place, a folder is
// refused; a name near the longest a folder allows works.
TEST(Files, WriteWholeRespectsWhatIsThere) {
    TestDataFolder data;
    const std::string file = data.file("out.bin");
    engine::files::writeWhole(file, "old");
    ::chmod(file.c_str(), 0600);
    engine::files::writeWhole(file, "new");
    EXPECT_EQ(engine::files::readWhole(file), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    fs::create_symlink("out.bin", data.file("link.bin"));
    fs::create_symlink(data.file("made.bin"), data.file("dangling.bin"));
    engine::files::writeWhole(data.file("link.bin"), "through");
    engine::files::writeWhole(data.file("dangling.bin"), "made");
    EXPECT_TRUE(fs::is_symlink(data.file("link.bin")));
    EXPECT_EQ(engine::files::readWhole(file), "through");
    EXPECT_EQ(engine::files::readWhole(data.file("made.bin")), "made");

    const std::string fifo = data.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(engine::files::writeWhole(fifo, "nobody reads"), engine::FileError);  // at once, no wait
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    engine::files::writeWhole(fifo, "piped");
    char buf[16] = {};
    EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "piped");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A device node of the null device, made here rather than touching the machine's own.
    const std::string device = data.file("null");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        engine::files::writeWhole(device, "gone");
        EXPECT_TRUE(fs::is_character_file(device));
    }

    fs::create_directory(data.file("folder"));
    try {
        engine::files::writeWhole(data.file("folder"), "x");
        ADD_FAILURE() << "a folder was written";
    } catch (const engine::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("folder"), std::string::npos) << e.what();
    }

    const std::string longName = data.file(std::string(250, 'n'));
    engine::files::writeWhole(longName, "long");
    EXPECT_EQ(engine::files::readWhole(longName), "long");
    for (const auto& e : fs::directory_iterator(data.path()))
        EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();
}

// Written in pieces, the target changes only at commit; a writer dropped before it (what an
// error part way does) leaves the old file, or none, and no temporary; a FIFO gets nothing either.
TEST(Files, WholeFileWriterReplacesOnlyAtCommit) {
    TestDataFolder data;
    const std::string file = data.file("out.bin");
    engine::files::writeWhole(file, "old");
    const std::string big(3u << 20, 'b');  // past the point where the writer starts writing back
    {
        engine::files::WholeFileWriter writer(file);
        writer.write("new ");
        writer.write(big);
        EXPECT_EQ(engine::files::readWhole(file), "old");
        writer.commit();
    }
    EXPECT_EQ(engine::files::readWhole(file), "new " + big);
    for (const std::string& target : {file, data.file("fresh.bin")}) {
        engine::files::WholeFileWriter writer(target);
        writer.write("half");
    }
    EXPECT_EQ(engine::files::readWhole(file), "new " + big);
    EXPECT_FALSE(engine::files::exists(data.file("fresh.bin")));

    const std::string fifo = data.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    char buf[16] = {};
    {
        engine::files::WholeFileWriter writer(fifo);
        writer.write("dropped");
    }
    EXPECT_EQ(::read(reader, buf, sizeof buf), 0);  // no writer ever opened it
    {
        engine::files::WholeFileWriter writer(fifo);
        writer.write("pi");
        writer.write("ped");
        writer.commit();
    }
    EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "piped");
    {
        // Held whole until commit, so what a FIFO may be given in pieces is bounded.
        engine::files::WholeFileWriter writer(fifo, 8);
        writer.write("12345678");
        try {
            writer.write("9");
            ADD_FAILURE() << "a ninth byte was held";
        } catch (const engine::FileError& e) {
            EXPECT_NE(std::string(e.what()).find("more than"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(fifo), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(::read(reader, buf, sizeof buf), 0);
    ::close(reader);
    for (const auto& e : fs::directory_iterator(data.path()))
        EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();
}

// A reader fills each request until the end of the file, where it returns what is left, then 0.
TEST(Files, FileReaderReadsInPiecesToTheEnd) {
    TestDataFolder data;
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    engine::files::writeWhole(data.file("in.bin"), bytes);
    auto reader = engine::files::FileReader::open(data.file("in.bin"));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->size(), bytes.size());
    std::string back;
    char piece[65536];
    std::vector<size_t> sizes;
    while (size_t n = reader->read(piece, sizeof piece)) {
        sizes.push_back(n);
        back.append(piece, n);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{65536, 70000 - 65536}));
    EXPECT_EQ(back, bytes);
    EXPECT_FALSE(engine::files::FileReader::open(data.file("none")));
    EXPECT_THROW(engine::files::FileReader::open(data.path().string()), engine::FileError);
}

// Reads are capped and take regular files only, naming the file.
TEST(Files, ReadWholeRefusesDevicesFifosAndFilesOverTheCap) {
    TestDataFolder data;
    engine::files::writeWhole(data.file("big"), std::string(1000, 'x'));
    ASSERT_EQ(::mkfifo(data.file("pipe").c_str(), 0600), 0);
    for (std::string path : {std::string("/dev/zero"), data.file("pipe"), data.file("big")}) {
        try {
            engine::files::readWhole(path, 999);
            ADD_FAILURE() << path << " was read";
        } catch (const engine::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(engine::files::readWhole(data.file("big"), 1000)->size(), 1000u);
}
