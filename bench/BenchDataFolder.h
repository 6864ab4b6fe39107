// A fresh data folder for one benchmark, with the preference store opened in it, so a bench never
// reads or writes the player's progress; removed when the bench ends.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/PreferenceStore.h"
#include "engine/Settings.h"

namespace bench {

struct TempDataFolder {
    std::filesystem::path folder;
    TempDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "beatsling-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        folder = pattern;
        engine::Settings::get().set("data.folder", folder.string());
        engine::PreferenceStore::get().open((folder / engine::PreferenceStore::kFileName).string());
    }
    ~TempDataFolder() {
        engine::PreferenceStore::get().close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;
};

}  // namespace bench
