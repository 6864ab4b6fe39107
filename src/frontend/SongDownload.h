// The song download routine, one step a frame: fetch the link, show the progress on the view, and
// land the song whole in the song folder (song_download_folder) under the link's file name, once
// it decodes as sound; or reset the view and show the failure notice for 5 s. The whole transfer
// has the deadline of the setting songs.timeoutSeconds. The menu runs it behind its download view;
// the download command runs the same routine headless.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "frontend/DownloadView.h"

struct SongDownloadResult {
    bool ok = false;
    std::string fileName;  // in the song folder
    uint64_t bytes = 0;
    std::string error;     // why it failed
};

struct SongDownloadHooks {
    // After the file is written (raise OnFinishDownload, clear the handle).
    std::function<void(const SongDownloadResult&)> written;
    // After a failure has been shown.
    std::function<void(const SongDownloadResult&)> failed;
};

// Runs as a routine of `owner` (the failure notice's 5 s hiding is a timed routine of it too).
// Stopping the routine stops the transfer; nothing is written before the whole body is in.
engine::Routine DownloadSong(engine::Behaviour& owner, engine::Ref<DownloadView> view, std::string link, int level,
                             uint64_t maxBytes, SongDownloadHooks hooks);
