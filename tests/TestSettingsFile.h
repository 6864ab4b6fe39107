// A settings file of one test, in a folder of its own, loaded as the program's settings; the
// settings read before come back after.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/Settings.h"

struct TestSettingsFile {
    std::filesystem::path dir;
    std::string before = engine::Settings::get().filePath();
    TestSettingsFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "beatsling-menu-settings-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        dir = pattern;
        std::ofstream(file()) << R"({"window": {"width": 600}})";
        engine::Settings::get().load(file().string());
    }
    ~TestSettingsFile() {
        if (!before.empty() && std::filesystem::exists(before))
            engine::Settings::get().load(before);
        else
            engine::Settings::get().load();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path file() const { return dir / "settings.json"; }
    std::string text() const {
        std::ifstream in(file());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

