// The root of a user interface, drawn over the world. It is laid out for a reference screen of
// 1080 x 1920 and scaled to the real screen: the scale factor mixes the width and height ratios in
// log space by `matchHeight` (0: the width decides, 1: the height decides). A root canvas sits with
// its centre at the screen's centre, scaled by the factor, so the world units of everything under
// it are screen pixels and its rectangle measures screen / factor.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Drawn.h"
#include "engine/Math.h"
#include "engine/Screen.h"

namespace engine {

class Canvas : public Behaviour, public Drawn {
public:
    Vector2 referenceSize{1080, 1920};
    float matchHeight = 0;
    bool scaleWithScreenSize = true;  // off: one canvas unit is one pixel
    // Every text under a root canvas is drawn this much larger (a text wider than its box still
    // shrinks into it).
    float textScale = 1;
    // sortingOrder (from Drawn): a higher order is drawn over (and hit before) a lower one.

    float scaleFactor(Vector2 screenSize) const;
    float scaleFactor() const { return scaleFactor(Screen::size()); }
    // The canvas rectangle's size in canvas units.
    Vector2 size(Vector2 screenSize) const { return screenSize / scaleFactor(screenSize); }
    Vector2 size() const { return size(Screen::size()); }
    // A canvas inside another one is laid out by its parent like any rectangle.
    bool isRoot() const;
    // Puts a root canvas over the current screen: when it is created, whenever its layout is
    // read, and in every late step (the window may have changed size).
    void refresh();

    // A root canvas draws its user interface over the world; one inside another is drawn by it.
    bool drawnOverWorld() const override { return true; }
    void addDrawItems(DrawList& list) const override;

    void onCreate() override { refresh(); }
    void onLateUpdate() override { refresh(); }
};

}  // namespace engine
