// A picture by name, as the renderer loads it (the window's renderer: assets/sprites/<name>.svg).
// The name matters to game code (a car's sprite name gives its price and effects); `size` is its
// natural size in world units when drawn unscaled. `image()` is the picture's handle: one id per
// name for the whole program, never reused, which the renderer resolves to what it loaded. Make a
// new Sprite to show another picture (the handle is taken from the name when it is made).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

using ImageId = uint32_t;  // 0: no picture
// The handle of a picture name ("" gives 0), and back ("" for an unknown id).
ImageId imageIdOf(std::string_view name);
const std::string& imageName(ImageId id);

struct Sprite {
    std::string name;
    Vector2 size{1, 1};

    Sprite() = default;
    explicit Sprite(std::string n, Vector2 s = {1, 1}) : name(std::move(n)), size(s), image_(imageIdOf(name)) {}

    ImageId image() const { return image_; }
    bool empty() const { return name.empty(); }
    explicit operator bool() const { return !empty(); }
    bool operator==(const Sprite& o) const { return name == o.name; }
    bool operator!=(const Sprite& o) const { return !(*this == o); }

private:
    ImageId image_ = 0;
};

}  // namespace engine
