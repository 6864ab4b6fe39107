// A user-interface picture: a sprite tinted by its colour. A Filled image shows only the share
// `fillAmount` (0..1, clamped) of itself along its fill direction, as a progress bar does.
#pragma once
#include "engine/Sprite.h"
#include "engine/UiGraphic.h"

namespace engine::ui {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial };

class Image : public Graphic {
public:
    Sprite sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Values outside 0..1 are clamped; NaN is refused (kept as it was) with an error.
    void setFillAmount(float f);

private:
    float fillAmount_ = 1;
};

}  // namespace engine::ui
