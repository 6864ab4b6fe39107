#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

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
    setenv("BEATSLING_CONTENT_SALT", "fromenv", 1);
    EXPECT_EQ(s.getString("content.salt", "x"), "fromenv");
    s.set("content.salt", "override");
    EXPECT_EQ(s.getString("content.salt", "x"), "override");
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
