// Bad input to every command, as a user or a hostile file would give it: each ends at once with
// its exit status and a message naming what was wrong, within a time and memory bound, and prints
// nothing on stdout.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Paths.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kMemoryLimit = "";  // the sanitizer reserves far more address space than it uses
// The video driver the screenshot command loads keeps allocations the leak checker cannot see
// freed (in a module it cannot name); they are no fault of the command.
constexpr const char* kVideoDriverEnv = "ASAN_OPTIONS=detect_leaks=0";
#else
// Ends in "; " because run() puts it directly in front of exec in the inner shell's text; the
// empty variant leaves exec standing alone.
constexpr const char* kMemoryLimit = "ulimit -v 8000000; ";  // 8 GB of address space (a GL driver maps much)
constexpr const char* kVideoDriverEnv = "";
#endif

// Gives each test a temporary folder of its own and runs the built program in it through the
// shell. Inputs, the player's data folder and the captured output all lie in that folder, so tests
// neither see each other's files nor touch real progress.
class BadInputTest : public ::testing::Test {
protected:
    BadInputTest() {
        std::string pattern = (fs::temp_directory_path() / "beatsling-bad-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder, so it needs the string's own
        // writable buffer; afterwards pattern holds the real name.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        dir_ = pattern;
    }
    ~BadInputTest() override {
        std::error_code ec;
        // The error_code form does not throw for a file system error, which matters in a
        // destructor; a folder that cannot be removed is simply left behind.
        fs::remove_all(dir_, ec);
    }
    // Writes the text unchanged, zero and control bytes included, replaces a file of the same
    // name, and returns the full path ready for a command line.
    std::string file(const std::string& name, const std::string& text) const {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Only builds the name. Nothing is created, so it also serves for files that must not exist,
    // such as none.json.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    struct Outcome {
        int status = -1;
        std::string out, err;
    };
    // The outer shell enters the folder, sets the variables and sends both streams to files; the
    // inner one sets the memory limit and is then replaced by the program. The arguments stand
    // inside double quotes there, so paths in them take single quotes, and a double quote, a
    // dollar sign or a backtick in args would be read by the shell. A command that hangs is ended
    // after 60 seconds, and timeout's status 124 then fails the comparison with the expected one.
    Outcome run(const std::string& args, const std::string& env = "") const {
        std::string cmd = "cd '" + dir_.string() + "' && BEATSLING_DATA_FOLDER='" + path("data") + "' " + env +
                          " timeout 60 sh -c \"" + kMemoryLimit + "exec '" + BEATSLING_EXE + "' " + args +
                          "\" >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        Outcome o;
        // std::system returns a wait status, not the exit status, so it has to be unpacked; -1
        // marks a shell that did not exit normally.
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        // Reads a whole file; one that cannot be opened gives an empty string.
        auto slurp = [](const fs::path& p) {
            std::ifstream in(p);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        };
        o.out = slurp(dir_ / "out.txt");
        o.err = slurp(dir_ / "err.txt");
        return o;
    }

    fs::path dir_;
};

TEST_F(BadInputTest, EveryCommandRefusesBadInputByName) {
    const std::string layout = file("road.txt", "line, line\n");
    const std::string beats = file("beats.txt", "1.0\n2.0\n");
    const std::string plain = file("plain.bin", "MThd plain bytes");
    // Makes a properly encrypted file, so the decrypt rows below can fail only for the setting or
    // the target they name.
    ASSERT_EQ(run("encrypt '" + plain + "' '" + path("song.bin") + "'").status, 0);
    fs::create_directory(path("folder"));
    // Nothing opens the other end of this pipe. A command that simply opened it would block until
    // the time limit, so each row using it also checks that the command looks first.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // An escape byte followed by 5000 digits. The message must show the byte as the visible text
    // \x1b and quote only the beginning, which the size check in the loop enforces.
    const std::string controlLine = file("control.txt", "1.0\n\x1b[31m" + std::string(5000, '9') + "x\n");
    // The pass phrase is a number where a string belongs. The refusal must name the key without
    // repeating the value, and the row's last field checks that.
    const std::string settingsNumber = file("secret.json", "{\"content\": {\"passPhrase\": 918273645}}");
    // A header counting 40000 tracks, with one there.
    std::string header("MThd\0\0\0\x06\0\x01\x9c\x40\x01\xe0", 14);
    // Both byte strings are built with explicit lengths, 14 and 12, because they contain zero
    // bytes at which a C string would end. The track count is the byte pair 9c 40, which is 40000.
    const std::string midiShort = file("short.mid", header + std::string("MTrk\0\0\0\x04\0\xff\x2f\0", 12));

    // One command line with its expected end. In the table, status 2 goes with a refused setting
    // or option and status 1 with a file or folder that cannot be used.
    struct Case {
        std::string args;
        std::string env;
        int status;
        std::string says;  // in stderr
        std::string never = "";  // never in stderr
    };
    // Building the table also writes its input files, all before the first command runs. That is
    // why the --autoplay row can name level1.txt through path(): the row above it created the
    // file. A new row that reuses a file name replaces the content for every row.
    const Case cases[] = {
        // Settings, checked before any command runs.
        {"play --headless", "BEATSLING_WINDOW_WIDTH=abc", 2, "BEATSLING_WINDOW_WIDTH"},
        {"play --headless", "BEATSLING_PHYSICS_LEVELSTEP=1e-9", 2, "physics.levelStep"},
        {"midi '" + plain + "'", "BEATSLING_SETTINGS=/dev/zero", 2, "/dev/zero: not a regular file"},
        {"track --level 1", "BEATSLING_SETTINGS='" + path("none.json") + "'", 2, "no such file"},
        {"decrypt '" + path("song.bin") + "' '" + path("x.mid") + "'", "BEATSLING_SETTINGS='" + settingsNumber + "'",
         2, "content.passPhrase", "918273645"},
        {"decrypt '" + path("song.bin") + "' '" + path("x.mid") + "'", "BEATSLING_CONTENT_SALT=Zq9secret", 2,
         "content.salt", "Zq9secret"},
        // play
        {"play --headless --level 1000000", "", 2, "the game has"},
        {"play --headless --seconds 1e39", "", 2, "--seconds must be"},
        {"play --headless --layout '" + layout + "' --beats '" + file("far.txt", "1\n100000\n") + "'", "", 1,
         "past the longest song"},
        {"play --headless --layout '" + layout + "' --beats '" + file("huge.txt", "1e30\n") + "'", "", 1,
         "past the longest song"},
        {"play --headless --layout '" + layout + "' --beats '" + controlLine + "'", "", 1, "\\x1b[31m999"},
        {"play --headless --layout /dev/zero --beats '" + beats + "'", "", 1, "/dev/zero: not a regular file"},
        {"play --headless --layout '" + path("fifo") + "' --beats '" + beats + "'", "", 1, "not a regular file"},
        {"play --headless --layout '" + file("big.txt", std::string(5u << 20, 'l')) + "' --beats '" + beats + "'", "",
         1, "larger than"},
        // track
        {"track --level 20000", "", 2, "--level"},
        {"track --layout /dev/zero --beats '" + beats + "'", "", 1, "not a regular file"},
        {"track --layout '" + layout + "' --beats '" + file("far2.txt", "3e9\n") + "'", "", 1, "past the longest song"},
        // midi
        {"midi '" + path("folder") + "'", "", 1, "a folder"},
        {"midi /dev/zero", "", 1, "not a regular file"},
        {"midi '" + midiShort + "'", "", 1, "Midi Failed to Load!: Invalid track!"},
        // notes
        {"notes '" + path("folder") + "' --difficulty Easy", "", 1, "a folder"},
        {"notes '" + plain + "' --difficulty Easy --plain", "", 1, plain},
        // screenshot, download, progress, serve-songs, crosspromo
        {"screenshot --scene Main --layout /dev/zero --beats '" + beats + "' --out '" + path("s.png") + "'",
         kVideoDriverEnv, 1, "not a regular file"},
        {"screenshot --scene Main --frames 2 --out '" + path("folder") + "'", kVideoDriverEnv, 1, path("folder")},
        {"screenshot --scene Nope --out '" + path("s.png") + "'", kVideoDriverEnv, 2, "no scene named"},
        {"screenshot --scene Main --frames 2 --out '" + path("fifo") + "'", kVideoDriverEnv, 1, "nothing reads from it"},
        {"screenshot --scene Main --input '" + file("moves.txt", "beatsling-input 1\nlevel 1\nrelease 2\npress 1\n") +
             "' --out '" + path("s.png") + "'",
         kVideoDriverEnv, 1, "line 3"},
        {"screenshot --scene Main --level 2 --input '" + file("level1.txt", "beatsling-input 1\nlevel 1\n") +
             "' --out '" + path("s.png") + "'",
         kVideoDriverEnv, 2, "plays level 1, not 2"},
        {"screenshot --scene Main --autoplay --input '" + path("level1.txt") + "' --out '" + path("s.png") + "'",
         kVideoDriverEnv, 2, "leave --autoplay"},
        {"download --level 1000000", "", 2, "no level 1000000"},
        {"progress --reset", "", 2, "--yes"},
        {"serve-songs --dir /dev/zero", "", 1, "not a folder"},
        {"crosspromo", "BEATSLING_SETTINGS='" + path("none.json") + "'", 2, "no such file"},
        // encrypt, decrypt
        {"encrypt /dev/zero '" + path("out.bin") + "'", "", 1, "not a regular file"},
        {"decrypt '" + path("song.bin") + "' '" + path("folder") + "'", "", 1, "is a folder"},
        {"decrypt '" + path("song.bin") + "' '" + path("fifo") + "'", "", 1, "nothing reads from it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env + " " + c.args);
        Outcome o = run(c.args, c.env);
        // The exact status is compared, so a crash or a timeout does not pass for a refusal.
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        // The empty default has to be skipped: find("") succeeds at position 0 of any text, so the
        // check would fail for every row without a forbidden word.
        if (!c.never.empty()) EXPECT_EQ(o.err.find(c.never), std::string::npos) << o.err;
        EXPECT_LT(o.err.size(), 2000u) << o.err;  // no echo of a huge input
        EXPECT_TRUE(o.out.empty()) << o.out;
    }
    // Rows above named the pipe and the folder as output targets; a refusal must leave them what
    // they were and not put a file in their place.
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
    EXPECT_TRUE(fs::is_directory(path("folder")));
    // A picture written through a link lands in the link's target, as every file of ours does.
    fs::create_symlink("shot-target.png", path("shot-link.png"));
    // The link's target is a relative name, so it is looked up in the folder that holds the link.
    // The target does not exist yet, and the command has to create it.
    const Outcome linked = run("screenshot --scene Main --frames 2 --out '" + path("shot-link.png") + "'", kVideoDriverEnv);
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(path("shot-link.png")));
    EXPECT_TRUE(fs::is_regular_file(path("shot-target.png")));
}

// `beatsling` alone, without the program it hands the game's commands to: those fail saying what
// is missing, while the content commands it runs itself still work.
TEST_F(BadInputTest, AFrontWithoutTheGameProgramSaysSo) {
    const std::string front = path("beatsling");
    // Only this one program is copied. The message checked below names beatsling-game in the same
    // folder, where there is none.
    fs::copy_file(BEATSLING_EXE, front);
    // Stands in for run(), which starts the program from its built place and not this copy. It
    // returns the exit status with the text of stderr.
    auto runFront = [&](const std::string& args) {
        std::string cmd = "cd '" + dir_.string() + "' && '" + front + "' " + args + " >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        std::ifstream in(dir_ / "err.txt");
        std::stringstream err;
        err << in.rdbuf();
        return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err.str());
    };
    auto [status, err] = runFront("play --headless");
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot start " + path("beatsling-game")), std::string::npos) << err;
    const std::string plain = file("plain.bin", "plain bytes");
    EXPECT_EQ(runFront("encrypt '" + plain + "' '" + path("sealed.bin") + "'").first, 0);
    EXPECT_EQ(runFront("decrypt '" + path("sealed.bin") + "' '" + path("back.bin") + "'").first, 0);
    std::ifstream back(path("back.bin"));
    std::stringstream text;
    text << back.rdbuf();
    // Encrypting and then decrypting must give back the same bytes, which shows that both commands
    // did their work and did not merely exit with 0.
    EXPECT_EQ(text.str(), "plain bytes");
}

// A scene that cannot be built stops the command (status 1) naming the file and what is wrong
// with it; no summary is printed and no picture written of a half-built scene.
TEST_F(BadInputTest, ASceneThatCannotBeBuiltStopsNamingTheFile) {
    // The real assets serve only as the source; damage is done to a copy in the temporary folder.
    const std::string given = engine::paths::assetsFolder();
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> damage;
        std::string says;
    };
    // Returns the damage as a function to be run later, in the loop. It captures the file name and
    // text by value, since the arguments given here are gone by then.
    auto overwrite = [](const std::string& file, const std::string& text) {
        return [file, text](const fs::path& assets) { std::ofstream(assets / file, std::ios::trunc) << text; };
    };
    auto remove = [](const std::string& file) { return [file](const fs::path& assets) { fs::remove(assets / file); }; };
    const Case cases[] = {
        {"broken Cars.json", overwrite("Cars.json", "{\"cars\": [\n"), "Cars.json: line 2: "},
        {"broken RoadTemplateSet.json", overwrite("RoadTemplateSet.json", "{\"speedUpWaysNumber\": 3\n"),
         "RoadTemplateSet.json: line 2: "},
        {"no MusicData.json", remove("MusicData.json"), "the music list " + path("assets") + "/MusicData.json is missing"},
        {"no WayData/level1.txt", remove("WayData/level1.txt"),
         "its layout text " + path("assets") + "/WayData/level1.txt is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a whole copy, so the damage of the one before cannot cause the
        // error. On the first pass there is nothing to remove, which is no error.
        fs::remove_all(path("assets"));
        fs::copy(given, path("assets"), fs::copy_options::recursive);
        c.damage(path("assets"));
        const std::string env = "BEATSLING_ASSETS='" + path("assets") + "' " + kVideoDriverEnv;
        // The first element is spelled out as a std::string because a braced list in a range-for
        // needs elements of one type, and the second is already a string.
        for (const std::string& args : {std::string("play --headless --level 1 --seconds 5"),
                                        "screenshot --scene Main --frames 30 --out '" + path("shot.png") + "'"}) {
            Outcome o = run(args, env);
            EXPECT_EQ(o.status, 1) << args << ": " << o.err;
            EXPECT_NE(o.err.find("beatsling: scene \"Main\" cannot be built: "), std::string::npos) << o.err;
            EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
            EXPECT_TRUE(o.out.empty()) << o.out;
            // The same picture name serves for all cases and is never deleted between them, so a
            // picture written by any run would be noticed.
            EXPECT_FALSE(fs::exists(path("shot.png")));
        }
    }
}

// Asset faults that once said nothing, or nothing of where: each names the file and the fault.
TEST_F(BadInputTest, AssetFaultsNameTheFileAndTheFault) {
    const std::string given = engine::paths::assetsFolder();
    const std::string assets = path("assets");
    // Puts the copy back to the undamaged state. It runs before each fault, so every message comes
    // from one fault alone.
    auto fresh = [&] {
        fs::remove_all(assets);
        fs::copy(given, assets, fs::copy_options::recursive);
    };
    // Can be built once, because it holds only the path; fresh() changes what lies there, not the
    // name.
    const std::string env = "BEATSLING_ASSETS='" + assets + "' " + kVideoDriverEnv;

    fresh();
    std::string music;
    {
        // The inner block closes the file before the same path is opened again for writing.
        std::ifstream in(assets + "/MusicData.json");
        std::stringstream text;
        text << in.rdbuf();
        music = text.str();
    }
    const size_t first = music.find("\"timeline\": ");
    ASSERT_NE(first, std::string::npos);
    // The key with its quotes is 10 characters, and the colon and space make 12, so this is the
    // first character of the number.
    const size_t value = first + 12;
    // Replaces everything up to the next closing brace, which works as long as the timeline is the
    // last entry of its object. 1e999 is well-formed JSON but far beyond the largest double, about
    // 1.8e308, so the fault is the range and not the syntax.
    music.replace(value, music.find('}', value) - value, "1e999");
    std::ofstream(assets + "/MusicData.json", std::ios::trunc) << music;
    const int line = 1 + static_cast<int>(std::count(music.begin(), music.begin() + static_cast<std::ptrdiff_t>(value), '\n'));
    Outcome overflow = run("play --headless --level 1 --seconds 2", env);
    EXPECT_EQ(overflow.status, 1);
    EXPECT_NE(overflow.err.find(assets + "/MusicData.json: line " + std::to_string(line) + ": "), std::string::npos)
        << overflow.err;
    EXPECT_NE(overflow.err.find("number overflow parsing '1e999'"), std::string::npos) << overflow.err;

    fresh();
    fs::remove(assets + "/SongInfos.json");
    for (const std::string& args : {"progress", "download --level 1", "validate"}) {
        Outcome o = run(args, env);
        EXPECT_EQ(o.status, 1) << args;
        EXPECT_NE(o.err.find(assets + "/SongInfos.json is missing"), std::string::npos) << args << ": " << o.err;
        // A missing list must not be taken for an empty one, which would blame the level number or
        // the count instead of the file.
        EXPECT_EQ(o.err.find("the song list has 0"), std::string::npos) << o.err;
    }

    // A picture cut short is drawn as nothing, with a warning naming it (the scene still plays).
    fresh();
    const std::string car = assets + "/sprites/car0.svg";
    // Half of the bytes are kept, so the closing tag at the end is lost while the file still
    // exists and opens.
    fs::resize_file(car, fs::file_size(car) / 2);
    Outcome shot = run("screenshot --scene Main --frames 5 --out '" + path("cut.png") + "'", env);
    // Unlike a broken scene file, a damaged picture does not stop the command: it ends with 0, and
    // the fault shows only as the warning on stderr.
    EXPECT_EQ(shot.status, 0) << shot.err;
    EXPECT_NE(shot.err.find("picture " + car + " is cut short (it does not end with </svg>)"), std::string::npos)
        << shot.err;
}

}  // namespace
