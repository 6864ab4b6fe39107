// A picture by name, as the drawing backend loads it (assets/sprites/<name>.svg). The name matters
// to game code (a car's sprite name gives its price and effects); `size` is its natural size in
// world units when drawn unscaled.
#pragma once
#include <string>

#include "engine/Math.h"

namespace engine {

struct Sprite {
    std::string name;
    Vector2 size{1, 1};

    Sprite() = default;
    explicit Sprite(std::string n, Vector2 s = {1, 1}) : name(std::move(n)), size(s) {}

    bool empty() const { return name.empty(); }
    explicit operator bool() const { return !empty(); }
    bool operator==(const Sprite& o) const { return name == o.name; }
    bool operator!=(const Sprite& o) const { return !(*this == o); }
};

}  // namespace engine
