/*
 * Stores an image's fill share after refusing NaN and clamping the rest.
 */
#include "engine/Image.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine::ui {

void Image::setFillAmount(float f) {
    // clamp01 would pass NaN through, since both its comparisons come out false.
    if (std::isnan(f)) {
        log::error("Image " + gameObject().name() + ": fill amount is not a number; kept " + std::to_string(fillAmount_));
        return;
    }
    fillAmount_ = clamp01(f);
}

}  // namespace engine::ui
