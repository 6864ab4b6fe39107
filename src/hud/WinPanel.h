// A victory layout with a next-level button. The game ends every run on the lose panel; this one
// is kept for scenes that want it.
#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Button.h"
#include "engine/Image.h"

class WinPanel : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Image> victoryImage;
    engine::Ref<engine::ui::Image> crowImage;
    engine::Ref<engine::ui::Button> nextBtn;
    engine::Ref<engine::ui::Button> homeBtn;
    std::vector<engine::Ref<engine::ui::Image>> stars;

    void SetStars(int number);

protected:
    void onStart() override;
};
