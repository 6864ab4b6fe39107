// The song download run to its end without a display, for the download command and its benchmark:
// the menu's routine and view in a world of their own, one frame whenever the transfer has
// something to do (or every 50 ms), each frame timed by the real clock since the last. The loop
// ends with the routine, never waiting on a transfer that is already done.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/World.h"
#include "frontend/SongDownload.h"

// `onPercent` sees the view's percentage text each time it changes while nothing has failed.
SongDownloadResult RunSongDownloadHeadless(engine::World& world, const std::string& link, int level, uint64_t maxBytes,
                                           const std::function<void(const std::string&)>& onPercent = {});
