/*
 * Holds a level, a start flag and a speed while a panel is shown, and turns them into a practice
 * run. Open sets the level, the two Choose methods change one value each and repaint the buttons,
 * and Go copies all three into the world's RunChoice before it asks for the scene change, so they
 * are in place when the next scene loads.
 */
#include "frontend/PracticePicker.h"

#include <cmath>
#include <string>

#include "common/WorldInstance.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "frontend/RunChoice.h"
#include "frontend/TransitionScene.h"
#include "music/SoundManager.h"

namespace {

// The chosen button bright, the others dimmed.
void mark(engine::ui::Button* b, bool chosen) {
    if (!b) return;
    if (engine::ui::Image* image = b->image()) image->color = chosen ? engine::Color{1, 1, 1, 1} : engine::Color{0.45f, 0.45f, 0.5f, 1};
}

}  // namespace

void PracticePicker::onCreate() { WorldInstance<PracticePicker>::serve(gameObject().world(), this); }
void PracticePicker::onDestroy() { WorldInstance<PracticePicker>::release(gameObject().world(), this); }
PracticePicker* PracticePicker::of(const engine::World& world) { return WorldInstance<PracticePicker>::in(world); }

bool PracticePicker::isOpen() const { return panel && panel->activeInHierarchy(); }

void PracticePicker::Open(int levelToPractise) {
    level = levelToPractise;
    // The flag returns to the start on each opening, while the speed keeps the last pick.
    fromFlag = 0;
    if (title) title->text = "PRACTICE LEVEL " + std::to_string(level);
    if (panel) panel->setActive(true);
    ShowChoice();
}

void PracticePicker::ChooseFlag(int flag) {
    fromFlag = flag;
    ShowChoice();
}

void PracticePicker::ChooseSpeed(float chosen) {
    speed = chosen;
    ShowChoice();
}

void PracticePicker::ShowChoice() {
    // Entry 0 is the start, so button i stands for flag i; a flag past the last button leaves them
    // all dimmed.
    for (size_t i = 0; i < flagButtons.size(); ++i) mark(flagButtons[i].get(), static_cast<int>(i) == fromFlag);
    // The exact float comparison works for values that equal an entry of kSpeeds: 0.75f lights
    // button 1, 0.7f would light none.
    for (size_t i = 0; i < speedButtons.size() && i < std::size(kSpeeds); ++i)
        mark(speedButtons[i].get(), kSpeeds[i] == speed);
}

void PracticePicker::Go() {
    RunChoice& choice = RunChoice::of(gameObject().world());
    choice.currentLevel = level;
    choice.playType = PlayType::level;
    choice.practice = true;
    choice.practiceSpeed = speed;
    // Stored for 0 too, so the optional holds "the start" and is not empty.
    choice.practiceFromFlag = fromFlag;
    engine::log::info("practice level " + std::to_string(level) + " from flag " + std::to_string(fromFlag) + " at " +
                      std::to_string(static_cast<int>(std::lround(speed * 100))) + "%");
    Close();
    if (SoundManager* sound = SoundManager::of(gameObject().world())) sound->StopBgMusic();
    TransitionScene::Instance(gameObject().world()).ChangeScene("Main");
}

void PracticePicker::Close() {
    if (panel) panel->setActive(false);
}
