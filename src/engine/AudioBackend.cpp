#include "engine/AudioBackend.h"

#include "engine/headless/HeadlessAudio.h"

namespace engine {
namespace {
std::unique_ptr<AudioBackend>& slot() {
    static std::unique_ptr<AudioBackend> backend;
    return backend;
}
}  // namespace

AudioBackend& audioBackend() {
    auto& b = slot();
    if (!b) b = std::make_unique<headless::HeadlessAudio>();
    return *b;
}

void setAudioBackend(std::unique_ptr<AudioBackend> backend) { slot() = std::move(backend); }

}  // namespace engine
