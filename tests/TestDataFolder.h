// A private data folder for one test: a fresh temporary folder that the `data.folder` setting
// points at, with the program's preference store opened inside it. Tests never touch the player's
// real data. Everything is undone (store closed, setting put back, folder deleted) when it goes
// out of scope.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "ScopedSetting.h"
#include "engine/DataFolderLock.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"

class TestDataFolder {
public:
    TestDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "beatsling-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
        path_ = pattern;
        dataFolder_.emplace("data.folder", path_.string());
        engine::PreferenceStore::get().open(file(engine::PreferenceStore::kFileName));
    }
    ~TestDataFolder() {
        engine::PreferenceStore::get().close();
        engine::DataFolderLock::process().release();  // a startup() inside the test took it
        engine::log::setFile("");
        dataFolder_.reset();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    engine::PreferenceStore& store() const { return engine::PreferenceStore::get(); }

private:
    std::filesystem::path path_;
    std::optional<ScopedSetting> dataFolder_;
};
