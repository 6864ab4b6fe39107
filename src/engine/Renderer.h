// Paints a frame's draw list: the window's renderer draws it, the headless one keeps it. The World
// hands it the list at the drawing place of each frame when the program's platform has a renderer.
// The list is shared so a renderer may keep it past the frame without a copy.
#pragma once
#include <memory>

#include "engine/DrawList.h"

namespace engine {

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void paint(const std::shared_ptr<const DrawList>& list) = 0;
    // A renderer that answers true is handed each scene's first draw list as the scene finishes
    // loading (with its scenePictures), to make what it will show then rather than in a frame.
    virtual bool preparesScenes() const { return false; }
    virtual void prepare(const DrawList& first) { (void)first; }
    virtual const char* name() const = 0;
};

}  // namespace engine
