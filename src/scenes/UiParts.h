// The pieces every authored user interface is made of: canvases, laid-out rectangles, pictures,
// labels and buttons, with the defaults the scenes share (pictures and labels let the pointer
// through; buttons catch it and click with the interface sound).
#pragma once
#include <string>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/TextLabel.h"
#include "engine/World.h"

namespace scenes::ui_parts {

inline const engine::Vector2 kReference{1080, 1920};
inline const engine::Vector2 kCentre{0.5f, 0.5f};
inline const engine::Vector2 kTopCentre{0.5f, 1};
inline const engine::Vector2 kBottomCentre{0.5f, 0};
inline const engine::Vector2 kTopLeft{0, 1};
inline const engine::Vector2 kTopRight{1, 1};
inline const engine::Vector2 kBottomLeft{0, 0};

// A root canvas on the reference screen, halfway between width and height deciding its scale.
engine::Canvas& canvasRoot(engine::World& world, const std::string& name, int sortingOrder = 0);

engine::GameObject& rectObject(engine::World& world, const std::string& name, engine::Transform& parent,
                               engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size);
// Fills its parent whatever the screen's shape.
engine::GameObject& fullScreen(engine::World& world, const std::string& name, engine::Transform& parent);

engine::ui::Image& picture(engine::GameObject& go, const std::string& sprite,
                           engine::Color colour = engine::Color::white());
engine::ui::TextLabel& label(engine::GameObject& go, const std::string& text, int fontSize);
engine::ui::Button& button(engine::World& world, const std::string& name, engine::Transform& parent,
                           engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                           const std::string& sprite);
// A button with a centred caption over its picture.
engine::ui::Button& captionButton(engine::World& world, const std::string& name, engine::Transform& parent,
                                  engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                                  const std::string& sprite, const std::string& caption, int fontSize);

// A horizontal progress bar on `bar`: its back picture and a fill child, empty.
engine::ui::Image& progressFill(engine::World& world, engine::GameObject& bar);

// The main camera at z = -10 with its background colour.
engine::Camera& mainCamera(engine::World& world, engine::Color background);

// The click sound of the interface, on the music player that lives across scenes.
void clickSound(engine::ui::Button& b);

// Calls fn on the behaviour when clicked, while the behaviour lives.
template <class T, class Fn>
void bind(engine::ui::Button& b, T& target, Fn fn) {
    engine::Ref<T> ref(&target);
    b.onClick += [ref, fn] {
        if (T* t = ref.get()) (t->*fn)();
    };
}

}  // namespace scenes::ui_parts
