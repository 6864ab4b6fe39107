// The practice picker's panel (frontend/PracticePicker), laid out over a canvas: built hidden
// in the menu and in the level scene (for the result panel).
#pragma once

namespace engine {
class Transform;
class World;
}  // namespace engine
class PracticePicker;

namespace scenes {
PracticePicker& buildPracticePicker(engine::World& world, engine::Transform& canvas);
}
