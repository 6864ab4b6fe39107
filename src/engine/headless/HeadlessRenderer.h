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

    // The last frame's list (empty before the first frame).
    const DrawList& last() const { return last_ ? *last_ : empty_; }
    uint64_t framesPainted() const { return painted_; }

private:
    std::shared_ptr<const DrawList> last_;
    DrawList empty_;
    uint64_t painted_ = 0;
};

}  // namespace engine::headless
