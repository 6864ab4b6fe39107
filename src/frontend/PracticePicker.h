// The practice picker: over the level list (a card's PRACTICE button) or the result panel, the
// player chooses where in the level to start (its start or one of its flags) and the speed (50, 75
// or 100%), and GO loads the level scene as a practice run of that choice.
#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"

class PracticePicker : public engine::Behaviour {
public:
    static constexpr float kSpeeds[] = {0.5f, 0.75f, 1.0f};

    engine::Ref<engine::GameObject> panel;  // shown while choosing; dims and takes the presses behind
    engine::Ref<engine::ui::TextLabel> title;
    std::vector<engine::Ref<engine::ui::Button>> flagButtons;   // the start, then flag 1, 2, ...
    std::vector<engine::Ref<engine::ui::Button>> speedButtons;  // as kSpeeds

    int level = 1;
    int fromFlag = 0;
    float speed = 0.75f;

    void Open(int level);
    void ChooseFlag(int flag);
    void ChooseSpeed(float speed);
    void Go();
    void Close();
    bool isOpen() const;

    void onCreate() override;
    void onDestroy() override;

    // The serving picker of the world's scene, or none.
    static PracticePicker* of(const engine::World& world);

private:
    void ShowChoice();
};
