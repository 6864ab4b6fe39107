// The order the world's renderers are drawn in, back to front: the lower sorting order first, and
// within one sorting order the farther z (further from the camera at z = -10) first; renderers
// that tie keep their objects' creation order. Only enabled renderers on active objects take part.
// A drawing backend paints the list as it comes; the user interface is drawn over all of it.
#pragma once
#include <vector>

namespace engine {

class World;
class SpriteRenderer;
class LineRenderer;
class ParticleEmitter;

struct Drawable {
    SpriteRenderer* sprite = nullptr;  // exactly one of the three is set
    LineRenderer* line = nullptr;
    ParticleEmitter* particles = nullptr;
    int sortingOrder = 0;
    float z = 0;  // the object's world z
};

std::vector<Drawable> drawOrder(const World& world);

}  // namespace engine
