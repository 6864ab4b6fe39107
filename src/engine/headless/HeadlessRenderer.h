// The renderer without a window: it paints nothing and keeps the last list it was given, so a test
// sees what a person would (what is drawn, where, in which colour and order).
#pragma once
#include <cstdint>
#include <memory>

#include "engine/Renderer.h"

namespace engine::headless {

class HeadlessRenderer : public Renderer {
public:
    void paint(const std::shared_ptr<const DrawList>& list) override {
        last_ = list;
        ++painted_;
    }
    const char* name() const override { return "headless"; }
    // Asked to, it takes each scene's first list as it loads, as a window does to make its pictures.
    void setPreparesScenes(bool on) { preparesScenes_ = on; }
    bool preparesScenes() const override { return preparesScenes_; }
    void prepare(const DrawList& first) override {
        prepared_ = first;
        preparedAfterFrames_ = painted_;
    }
    // The last list handed over as a scene loaded, and how many frames had been painted then.
    const DrawList& prepared() const { return prepared_; }
    uint64_t preparedAfterFrames() const { return preparedAfterFrames_; }

    // The last frame's list (empty before the first frame).
    const DrawList& last() const { return last_ ? *last_ : empty_; }
    uint64_t framesPainted() const { return painted_; }

private:
    std::shared_ptr<const DrawList> last_;
    DrawList empty_;
    uint64_t painted_ = 0;
    bool preparesScenes_ = false;
    DrawList prepared_;
    uint64_t preparedAfterFrames_ = 0;
};

}  // namespace engine::headless
