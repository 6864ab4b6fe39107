#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace {
std::string writeTemp(const std::string& name, const std::string& text) {
    // Named per process: two test runs on one machine must not share a file.
    auto path = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name);
    std::ofstream(path) << text;
    return path.string();
}
}  // namespace

TEST(Settings, NestedFlatEnvAndOverrideInThatOrder) {
    engine::Settings s;
    s.load(writeTemp("bs_settings_ok.json", R"({"content": {"salt": "abcd"}, "audio.offsetMs": 12.5})"));
    EXPECT_EQ(s.getString("content.salt", "x"), "abcd");
    EXPECT_DOUBLE_EQ(s.getNumber("audio.offsetMs", 0), 12.5);
    EXPECT_EQ(s.getString("missing.key", "fallback"), "fallback");
    setenv("BEATSLING_CONTENT_SALT", "0e0e", 1);  // from the environment
    EXPECT_EQ(s.getString("content.salt", "x"), "0e0e");
    s.set("content.salt", "0f0f");  // an override
    EXPECT_EQ(s.getString("content.salt", "x"), "0f0f");
    unsetenv("BEATSLING_CONTENT_SALT");
}

TEST(Settings, MalformedFileNamesFileLineAndKey) {
    engine::Settings s;
    std::string path = writeTemp("bs_settings_bad.json", "{\n  \"window\": {\n    \"width\": ,\n  }\n}\n");
    try {
        s.load(path);
        FAIL() << "no error";
    } catch (const engine::SettingsError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find(path), std::string::npos) << m;
        EXPECT_NE(m.find("line 3"), std::string::npos) << m;
        EXPECT_NE(m.find("window.width"), std::string::npos) << m;
    }
}

TEST(Settings, WrongTypeNamesLineAndKey) {
    engine::Settings s;
    s.load(writeTemp("bs_settings_type.json", "{\n\"analytics\": {\n \"logFile\": \"maybe\"\n}}"));
    try {
        (void)s.getBool("analytics.logFile", true);
        FAIL() << "no error";
    } catch (const engine::SettingsError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("line 3"), std::string::npos) << m;
        EXPECT_NE(m.find("analytics.logFile"), std::string::npos) << m;
    }
}

// A value the number readers would clamp or that is not finite is refused, not passed on.
TEST(Settings, OutOfRangeAndNonFiniteNumbersAreRefusedNamingTheKey) {
    engine::Settings s;
    s.load(writeTemp("bs_settings_range.json", "{\n\"big\": 18446744073709551615\n}"));
    struct Case {
        const char* key;
        const char* value;  // as an override; nullptr: from the file
        bool asInt;
    };
    for (Case c : {Case{"big", nullptr, true}, Case{"x.count", "99999999999999999999", true},
                   Case{"x.count", "-99999999999999999999", true}, Case{"x.offset", "1e999", false},
                   Case{"x.offset", "inf", false}, Case{"x.offset", "nan", false}}) {
        if (c.value) s.set(c.key, c.value);
        try {
            if (c.asInt) (void)s.getInt(c.key, 0);
            else (void)s.getNumber(c.key, 0);
            ADD_FAILURE() << c.key << " = " << (c.value ? c.value : "(file)") << " was accepted";
        } catch (const engine::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
        s.clearOverrides();
    }
    s.set("x.count", "-9223372036854775808");  // the ends of the range still read
    EXPECT_EQ(s.getInt("x.count", 0), INT64_MIN);
}

// Keys of the same name in different objects each report their own line.
TEST(Settings, NestedKeysReportTheirOwnLine) {
    engine::Settings s;
    s.load(writeTemp("bs_settings_nested.json",
                     "{\n \"ads\": {\"timeout\": 5},\n \"web\": {\n  \"timeout\": \"soon\"\n },\n \"timeout\": 2\n}\n"));
    try {
        (void)s.getInt("web.timeout", 0);
        FAIL() << "no error";
    } catch (const engine::SettingsError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("line 4"), std::string::npos) << m;
        EXPECT_NE(m.find("\"web.timeout\""), std::string::npos) << m;
    }
    EXPECT_EQ(s.getInt("ads.timeout", 0), 5);
    EXPECT_EQ(s.getInt("timeout", 0), 2);
}

// A missing comma after a complete value names the member before it.
TEST(Settings, MissingCommaNamesTheKeyBeforeIt) {
    engine::Settings s;
    std::string path = writeTemp("bs_settings_comma.json", "{\n \"window\": {\n  \"width\": 800\n  \"height\": 600\n }\n}\n");
    try {
        s.load(path);
        FAIL() << "no error";
    } catch (const engine::SettingsError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("line 4"), std::string::npos) << m;
        EXPECT_NE(m.find("window.width"), std::string::npos) << m;
    }
}

namespace {
// What check() says about a settings file and environment: the error, or "" when it passes.
std::string checkError(const std::string& fileText, const char* envName = nullptr, const char* envValue = nullptr) {
    engine::Settings s;
    s.load(writeTemp("bs_settings_check.json", fileText));
    if (envName) setenv(envName, envValue, 1);
    std::string error;
    try {
        s.check();
    } catch (const engine::SettingsError& e) {
        error = e.what();
    }
    if (envName) unsetenv(envName);
    return error;
}
}  // namespace

// Every value given is held to the declared type, range and choices before anything runs; the
// message names where the value came from, the line and the key.
TEST(Settings, CheckRefusesBadValuesNamingWhereAndTheKey) {
    struct Case {
        const char* file;
        const char* envName;
        const char* envValue;
        std::vector<std::string> named;  // each must appear in the message
    };
    const std::vector<Case> cases = {
        {"{\n\"window\": {\n \"width\": \"abc\"}}", nullptr, nullptr, {"line 3", "window.width", "an integer"}},
        {"{}", "BEATSLING_WINDOW_WIDTH", "abc", {"BEATSLING_WINDOW_WIDTH", "window.width", "abc"}},
        {"{}", "BEATSLING_WINDOW_HEIGHT", "0", {"BEATSLING_WINDOW_HEIGHT", "from 1 to 16384"}},
        {"{\"physics\": {\"levelStep\": 1e-9}}", nullptr, nullptr, {"line 1", "physics.levelStep", "from 0.0005"}},
        {"{}", "BEATSLING_PHYSICS_STEP", "nan", {"physics.step", "a finite number"}},
        {"{\"analytics.logFile\": \"maybe\"}", nullptr, nullptr, {"analytics.logFile", "true or false"}},
        {"{}", "BEATSLING_ANALYTICS_LOGFILE", "yes", {"BEATSLING_ANALYTICS_LOGFILE", "true or false"}},
        {"{\"ads\": {\"sim\": {\"a\": {\"outcome\": \"won\"}}}}", nullptr, nullptr,
         {"ads.sim.a.outcome", "finished, skipped, failed or closed"}},
        {"{}", "BEATSLING_CALENDAR_TODAY", "2026-02-30", {"calendar.today", "yyyy-mm-dd"}},
        {"{}", "BEATSLING_PLAY_SPEEDSTEPSBEFORESTART", "-1", {"play.speedStepsBeforeStart", "from 0 to 1000"}},
        {"{}", "BEATSLING_RANDOM_SEED", "1.5", {"random.seed", "an integer"}},
    };
    for (const Case& c : cases) {
        std::string m = checkError(c.file, c.envName, c.envValue);
        ASSERT_FALSE(m.empty()) << c.file << " " << (c.envName ? c.envName : "") << " passed";
        for (const auto& want : c.named) EXPECT_NE(m.find(want), std::string::npos) << "wanted " << want << " in: " << m;
    }
    EXPECT_EQ(checkError("{\"window\": {\"width\": 800}, \"physics.levelStep\": 0.002}", "BEATSLING_WINDOW_HEIGHT", "600"),
              "");
}

// A secret of the wrong type, or one that cannot be parsed, is reported without its value.
TEST(Settings, SecretsAreNeverShownWhateverIsWrong) {
    const std::string secret = "Zq9topSecret";
    struct Case {
        std::string file;
        const char* envName;
    };
    const std::vector<Case> cases = {
        {"{\"content\": {\"passPhrase\": [\"" + secret + "\"]}}", nullptr},
        {"{\"content\": {\"salt\": {\"x\": 1}, \"passPhrase\": 7}}", nullptr},
        {"{\"content.salt\": \"" + secret + "\"}", nullptr},
        {"{}", "BEATSLING_CONTENT_SALT"},
        {"{\"ads\": {\"gameId\": false}}", nullptr},
        {"{\"content\": {\"passPhrase\": \"" + secret + "\n}}", nullptr},  // unterminated: a parse error
    };
    for (const Case& c : cases) {
        std::string m;
        try {
            m = checkError(c.file, c.envName, secret.c_str());
        } catch (const engine::SettingsError& e) {
            m = e.what();  // from load
        }
        ASSERT_FALSE(m.empty()) << c.file;
        EXPECT_EQ(m.find(secret), std::string::npos) << m;
        EXPECT_EQ(m.find("[\""), std::string::npos) << m;
    }
}

// A typo gets one warning naming the nearest known key; the run goes on.
TEST(Settings, UnknownKeysWarnOnceNamingTheNearestKnownOne) {
    engine::LogCapture log;
    EXPECT_EQ(checkError("{\n\"window\": {\"widht\": 800}}", "BEATSLING_PHYSICS_LEVELSTPE", "0.01"), "");
    auto texts = log.texts();
    ASSERT_EQ(texts.size(), 2u) << testing::PrintToString(texts);
    EXPECT_NE(texts[0].find("\"window.widht\""), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("line 2"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("\"window.width\""), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("BEATSLING_PHYSICS_LEVELSTPE"), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find("physics.levelStep"), std::string::npos) << texts[1];
}

// The settings file must be a readable regular text file of sane size; a file named by
// BEATSLING_SETTINGS must exist.
TEST(Settings, FileThatIsMissingADeviceAFolderOrHugeIsRefusedByName) {
    const std::string big = writeTemp("bs_settings_big.json", "{\"a\": \"" + std::string(2u << 20, 'x') + "\"}");
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string missing = folder + "/" + std::to_string(getpid()) + "-no-such-settings.json";
    struct Case {
        std::string path;
        const char* want;
    };
    // The JSON reader would stop at the NUL and never see the keys after it.
    const std::string nul = writeTemp("bs_settings_nul.json", std::string("{\"a\": 3}\n\0{\"window\": 1}", 23));
    for (const Case& c : {Case{"/dev/zero", "not a regular file"}, Case{folder, "a folder"},
                          Case{big, "larger than"}, Case{missing, "no such file"}, Case{nul, "line 2: a NUL byte"}}) {
        setenv("BEATSLING_SETTINGS", c.path.c_str(), 1);
        engine::Settings s;
        try {
            s.load();
            ADD_FAILURE() << c.path << " was accepted";
        } catch (const engine::SettingsError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find(c.path), std::string::npos) << m;
            EXPECT_NE(m.find(c.want), std::string::npos) << m;
        }
    }
    unsetenv("BEATSLING_SETTINGS");
}

// Every declared default fits its own declaration, and a reader can rely on it.
TEST(Settings, DeclaredDefaultsFitTheirDeclarations) {
    for (const engine::SettingDefinition& d : engine::settingDefinitions()) {
        EXPECT_EQ(engine::findSetting(d.key), &d) << d.key << " is declared twice";
        if (d.defaultValue.empty()) continue;
        EXPECT_FALSE(engine::settingProblem(d, std::string(d.defaultValue), d.type == engine::SettingType::String, true))
            << d.key << " = " << d.defaultValue;
    }
    engine::Settings s;
    EXPECT_EQ(s.getInt("window.width"), 540);
    EXPECT_THROW((void)s.getInt("no.such.key"), std::logic_error);
}

// A file nested past the limit is refused at the line where it goes too deep, before anything
// else reads it: 50,000 levels once took a gigabyte and crashed.
TEST(Settings, NestingDeeperThanTheLimitIsRefusedNamingTheLine) {
    engine::Settings s;
    std::string deep = "{\n\"a\": {\"b\": [[\n";
    for (int i = 0; i < 50000; ++i) deep += "{\"k\": ";
    try {
        s.load(writeTemp("bs_settings_deep.json", deep));
        FAIL() << "no error";
    } catch (const engine::SettingsError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("bs_settings_deep.json: line 3: nested deeper than 16 levels"), std::string::npos) << m;
    }
    // Sixteen levels, brackets inside strings and escaped quotes are no nesting.
    std::string fine = "{\"s\": \"{{{{{{{{{{{{{{{{{{\\\"[[[[[[[[[[[[[[[[\", \"n\": ";
    for (int i = 0; i < 14; ++i) fine += "{\"k\": ";
    fine += "[1]" + std::string(14, '}') + "}";
    s.load(writeTemp("bs_settings_sixteen.json", fine));
    EXPECT_EQ(s.getString("s", ""), "{{{{{{{{{{{{{{{{{{\"[[[[[[[[[[[[[[[[");
}

// A key given twice means one of the two values is dropped without a word: both lines are named.
TEST(Settings, AKeyGivenTwiceNamesBothLines) {
    struct Case {
        const char* text;
        const char* says;
    };
    for (Case c : {
             Case{"{\n\"window\": {\"width\": 800},\n\"window\": {\"width\": 900}\n}", "lines 2 and 3 both give key \"window\""},
             Case{"{\"audio\": {\n \"offsetMs\": 1,\n \"offsetMs\": 2}}", "lines 2 and 3 both give key \"audio.offsetMs\""},
             Case{"{\"audio\": {\n \"offsetMs\": 1},\n\n\"audio.offsetMs\": 2}", "lines 2 and 4 both give key \"audio.offsetMs\""},
         }) {
        engine::Settings s;
        try {
            s.load(writeTemp("bs_settings_twice.json", c.text));
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const engine::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // The same name in different objects, or in objects inside an array, is no repeat.
    engine::Settings s;
    s.load(writeTemp("bs_settings_once.json", "{\"ads\": {\"timeout\": 5}, \"web\": {\"timeout\": 6}, \"x\": [{\"a\": 1}, {\"a\": 2}]}"));
    EXPECT_EQ(s.getInt("web.timeout", 0), 6);
}

// A truth value is true or false and nothing that might be read as one.
TEST(Settings, BooleansAreOnlyTrueOrFalse) {
    for (const char* text : {"\"false\"", "0", "1", "\"on\"", "null"}) {
        EXPECT_NE(checkError(std::string("{\"analytics\": {\"logFile\": ") + text + "}}").find("true or false"),
                  std::string::npos)
            << text;
    }
    for (const char* value : {"0", "1", "on", "off", "False", ""})
        EXPECT_NE(checkError("{}", "BEATSLING_ANALYTICS_LOGFILE", value).find("true or false"), std::string::npos)
            << value;
    EXPECT_EQ(checkError("{\"analytics\": {\"logFile\": false}}", "BEATSLING_HUD_TIMINGMARKS", "true"), "");
    engine::Settings s;
    s.load(writeTemp("bs_settings_bool.json", "{\"analytics\": {\"logFile\": false}}"));
    EXPECT_FALSE(s.getBool("analytics.logFile", true));
}

// An empty data folder would quietly be the default one, shared with the player's own.
TEST(Settings, AnEmptyDataFolderIsRefused) {
    std::string m = checkError("{}", "BEATSLING_DATA_FOLDER", "");
    EXPECT_NE(m.find("BEATSLING_DATA_FOLDER"), std::string::npos) << m;
    EXPECT_NE(m.find("a folder's path"), std::string::npos) << m;
    m = checkError("{\"data\": {\"folder\": \"\"}}");
    EXPECT_NE(m.find("line 1, key \"data.folder\""), std::string::npos) << m;
}
