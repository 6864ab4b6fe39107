/*
 * On start the images and buttons that are set pop in through hud::popIn, with a value rising by
 * 0.1 from one to the next; SetStars separately colours the earned stars yellow, from the first
 * on.
 */
#include "hud/WinPanel.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "hud/PanelAppear.h"

void WinPanel::onStart() {
    if (auto* t = victoryImage.get()) hud::popIn(t->transform(), 0);
    if (auto* t = crowImage.get()) hud::popIn(t->transform(), 0.1f);
    if (auto* t = homeBtn.get()) hud::popIn(t->transform(), 0.2f);
    if (auto* t = nextBtn.get()) hud::popIn(t->transform(), 0.3f);
}

void WinPanel::SetStars(int number) {
    // With three images a number of 5 is logged and cut to 3, which keeps the index in range.
    if (number > static_cast<int>(stars.size())) {
        engine::log::error("WinPanel.SetStars: " + std::to_string(number) + " stars but " +
                           std::to_string(stars.size()) + " star images");
        number = static_cast<int>(stars.size());
    }
    const engine::Color yellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    for (int i = 0; i < number; ++i) {
        if (auto* image = stars[i].get()) image->color = yellow;
    }
}
