/*
 * Builds interface objects in a world and hands back references to them, so a scene lays out its
 * screen by nesting calls. A canvas comes first as a root; rectangles are created under a parent
 * transform, and a picture or label goes onto an object that already exists. The larger pieces are
 * put together from the smaller ones, so a change to the picture or label defaults reaches
 * captions and progress bars too. No state is kept here between calls.
 */
#include "scenes/UiParts.h"

#include "engine/RectTransform.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "music/SoundManager.h"

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

namespace scenes::ui_parts {

engine::Canvas& canvasRoot(engine::World& world, const std::string& name, int sortingOrder) {
    GameObject& go = world.createObject(name);
    go.addComponent<engine::RectTransform>();
    auto& canvas = go.addComponent<engine::Canvas>();
    canvas.referenceSize = kReference;
    canvas.matchHeight = 0.5f;
    canvas.sortingOrder = sortingOrder;
    // Read once, as the canvas is built; nothing here follows a later change of the setting.
    canvas.textScale = static_cast<float>(world.settings().getNumber("ui.textScale"));
    return canvas;
}

GameObject& rectObject(engine::World& world, const std::string& name, engine::Transform& parent, Vector2 anchor,
                       Vector2 position, Vector2 size) {
    GameObject& go = world.createObject(name, &parent);
    auto& rect = go.addComponent<engine::RectTransform>();
    // With both anchors on one point the rectangle does not stretch with its parent, so sizeDelta
    // is its whole size.
    rect.anchorMin = rect.anchorMax = anchor;
    rect.sizeDelta = size;
    rect.setAnchoredPosition(position);
    return go;
}

GameObject& fullScreen(engine::World& world, const std::string& name, engine::Transform& parent) {
    GameObject& go = world.createObject(name, &parent);
    auto& rect = go.addComponent<engine::RectTransform>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    // The anchors already sit on the parent's corners, so a zero delta means exactly the parent's
    // size.
    rect.sizeDelta = {0, 0};
    rect.setAnchoredPosition({0, 0});
    return go;
}

ui::Image& picture(GameObject& go, const std::string& sprite, engine::Color colour) {
    auto& image = go.addComponent<ui::Image>();
    image.sprite = engine::Sprite(sprite);
    image.color = colour;
    image.raycastTarget = false;
    return image;
}

ui::TextLabel& label(GameObject& go, const std::string& text, int fontSize) {
    auto& l = go.addComponent<ui::TextLabel>();
    l.text = text;
    l.fontSize = fontSize;
    l.alignment = ui::TextAlignment::Center;
    l.raycastTarget = false;
    return l;
}

ui::Button& button(engine::World& world, const std::string& name, engine::Transform& parent, Vector2 anchor,
                   Vector2 position, Vector2 size, const std::string& sprite) {
    GameObject& go = rectObject(world, name, parent, anchor, position, size);
    // Not made with picture(), which turns raycastTarget off: this image has to catch the pointer
    // for the button.
    auto& image = go.addComponent<ui::Image>();
    image.sprite = engine::Sprite(sprite);
    return go.addComponent<ui::Button>();
}

ui::Button& captionButton(engine::World& world, const std::string& name, engine::Transform& parent, Vector2 anchor,
                          Vector2 position, Vector2 size, const std::string& sprite, const std::string& caption,
                          int fontSize) {
    ui::Button& b = button(world, name, parent, anchor, position, size, sprite);
    // The label covers the whole button but lets the pointer through, so a press on the text still
    // reaches the picture below it.
    label(fullScreen(world, "Text", b.transform()), caption, fontSize);
    return b;
}

ui::Image& progressFill(engine::World& world, GameObject& bar) {
    picture(bar, "sprites/bar_back");
    GameObject& fill = fullScreen(world, "Fill", bar.transform());
    auto& fillImage = picture(fill, "sprites/bar_fill");
    fillImage.type = ui::ImageType::Filled;
    fillImage.fillMethod = ui::FillMethod::Horizontal;
    fillImage.setFillAmount(0);
    return fillImage;
}

engine::Camera& mainCamera(engine::World& world, engine::Color background) {
    GameObject& go = world.createObject("Main Camera");
    go.setTag("MainCamera");
    go.transform().setPosition({0, 0, -10});
    auto& camera = go.addComponent<engine::Camera>();
    camera.backgroundColor = background;
    return camera;
}

void clickSound(ui::Button& b) {
    // Holds the world by reference, so the handler must not run after the world is gone. The sound
    // manager is looked up at each click: without one the click is silent, and one created later
    // is still found.
    b.onClick += [&world = b.gameObject().world()] {
        if (SoundManager* s = SoundManager::of(world)) s->ButtonSound();
    };
}

}  // namespace scenes::ui_parts
