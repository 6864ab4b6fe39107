// README.md is held to the program: every command the program has is shown in an example with each
// of its options, no example names a command the program lacks, and the settings table lists
// exactly the keys of the settings definitions with the defaults they give. The commands come from
// the program's own --help, the settings from the definitions table, so a new command, option or
// setting fails here until the README tells of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/SettingDefinition.h"

namespace {

std::string readme() {
    const auto path = std::filesystem::path(BEATSLING_SOURCE_ASSETS).parent_path() / "README.md";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The lines of the code blocks: indented by four spaces, or between ``` fences.
std::vector<std::string> codeLines(const std::string& text) {
    std::vector<std::string> out;
    bool fenced = false;
    for (const std::string& line : lines(text)) {
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            continue;
        }
        if (fenced || line.rfind("    ", 0) == 0) out.push_back(line);
    }
    return out;
}

std::string helpOf(const std::string& args) {
    const std::string cmd = std::string("'") + BEATSLING_EXE + "' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run " + cmd);
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

// The first word of each line of a help text's section ("Subcommands:", "Options:").
std::vector<std::string> sectionWords(const std::string& help, const std::string& section) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : lines(help)) {
        if (line == section) {
            in = true;
            continue;
        }
        if (in && (line.empty() || line[0] != ' ')) in = false;
        static const std::regex word(R"(^\s+(\S+))");
        std::smatch m;
        if (in && std::regex_search(line, m, word)) out.push_back(m[1]);
    }
    return out;
}

std::vector<std::string> commands() { return sectionWords(helpOf("--help"), "Subcommands:"); }

// A command's long options, as its help lists them ("-h,--help" and positionals left out).
std::vector<std::string> optionsOf(const std::string& command) {
    std::vector<std::string> out;
    for (const std::string& w : sectionWords(helpOf(command + " --help"), "Options:"))
        if (w.rfind("--", 0) == 0 && w != "--help") out.push_back(w);
    return out;
}

// The example lines of a command: code lines where "beatsling COMMAND" is followed by an option,
// an argument or nothing.
std::string examplesOf(const std::string& command, const std::vector<std::string>& code) {
    const std::regex use("(^|[ /])beatsling " + command + "( |$)");
    std::string out;
    for (const std::string& line : code)
        if (std::regex_search(line, use)) out += line + "\n";
    return out;
}

bool mentionsOption(const std::string& text, const std::string& option) {
    return std::regex_search(text, std::regex(option + "([^a-z0-9-]|$)"));
}

// `ads.sim.{a,b,c}.fill` stands for three keys.
std::vector<std::string> expandBraces(const std::string& key) {
    const size_t open = key.find('{'), close = key.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return {key};
    std::vector<std::string> out;
    std::istringstream choices(key.substr(open + 1, close - open - 1));
    for (std::string choice; std::getline(choices, choice, ',');)
        for (const std::string& rest : expandBraces(key.substr(close + 1)))
            out.push_back(key.substr(0, open) + choice + rest);
    return out;
}

// The rows of the table under "## Settings": each key of a row's first cell, with the row's
// default cell.
std::map<std::string, std::string> settingsTable(const std::string& text) {
    std::map<std::string, std::string> out;
    bool in = false;
    for (const std::string& line : lines(text)) {
        if (line.rfind("## ", 0) == 0) in = line == "## Settings";
        if (!in || line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
        if (cells.size() < 3) continue;
        static const std::regex quoted("`([^`]+)`");
        for (std::sregex_iterator it(cells[0].begin(), cells[0].end(), quoted), end; it != end; ++it)
            for (const std::string& key : expandBraces((*it)[1])) out[key] = cells[1];
    }
    return out;
}

TEST(Readme, ShowsEveryCommandWithEachOfItsOptions) {
    const std::vector<std::string> code = codeLines(readme());
    const std::vector<std::string> all = commands();
    ASSERT_GE(all.size(), 5u) << "the program's --help lists too few commands: " << helpOf("--help");
    for (const std::string& command : all) {
        const std::string examples = examplesOf(command, code);
        EXPECT_FALSE(examples.empty()) << "README.md has no example of `beatsling " << command << "`";
        for (const std::string& option : optionsOf(command))
            EXPECT_TRUE(mentionsOption(examples, option))
                << "README.md's examples of `beatsling " << command << "` leave out " << option << ":\n"
                << examples;
    }
}

TEST(Readme, NamesNoCommandTheProgramLacks) {
    const std::vector<std::string> all = commands();
    const std::set<std::string> known(all.begin(), all.end());
    static const std::regex use(R"((^|[ /])beatsling ([a-z][a-z-]*))");
    for (const std::string& line : codeLines(readme())) {
        std::smatch m;
        if (std::regex_search(line, m, use)) {
            EXPECT_TRUE(known.count(m[2])) << "README.md shows a command the program does not have: " << line;
        }
    }
}

TEST(Readme, SettingsTableHoldsEveryDefinitionAndItsDefault) {
    const auto table = settingsTable(readme());
    ASSERT_FALSE(table.empty()) << "README.md has no settings table under \"## Settings\"";
    for (const engine::SettingDefinition& def : engine::settingDefinitions()) {
        const std::string key(def.key);
        auto row = table.find(key);
        if (row == table.end()) {
            ADD_FAILURE() << "README.md's settings table lacks `" << key << "`";
            continue;
        }
        if (!def.defaultValue.empty()) {
            EXPECT_NE(row->second.find(std::string(def.defaultValue)), std::string::npos)
                << "README.md gives `" << key << "` the default \"" << row->second << "\"; the definitions say "
                << def.defaultValue;
        }
    }
    for (const auto& [key, defaultCell] : table)
        EXPECT_NE(engine::findSetting(key), nullptr) << "README.md lists `" << key << "`, which is no setting";
}

// The parsing above finds what it looks for, and misses what is not there.
TEST(Readme, CheckerSeesKeysOptionsAndExamples) {
    EXPECT_EQ(expandBraces("ads.sim.{a,b}.fill"), (std::vector<std::string>{"ads.sim.a.fill", "ads.sim.b.fill"}));
    const auto table = settingsTable("## Settings\n\n| key | default | what |\n|---|---|---|\n"
                                     "| `a.b`, `c.{x,y}` | 1, 2 | t |\n## Files\n| `not.this` | 0 | t |\n");
    EXPECT_EQ(table.size(), 3u);
    EXPECT_TRUE(table.count("c.y"));
    EXPECT_FALSE(table.count("not.this"));
    const auto code = codeLines("beatsling play --headless\n    beatsling play --level 2\n    beatsling player\n");
    EXPECT_EQ(examplesOf("play", code), "    beatsling play --level 2\n");
    EXPECT_TRUE(mentionsOption("x --level 2", "--level"));
    EXPECT_FALSE(mentionsOption("x --levels", "--level"));
}

}  // namespace
