// The controller of one run in the level scene, in level or endless mode: the run's flow. It
// listens to the car's events, leads the run's status, feeds the progress bar, changes the
// background colour, ends the run with its result panel, allows one revive per run, and answers
// the pause, home, retry and next buttons. The score and what is stored of it (RunScore) and the
// speed ramp (SpeedRamp) are its parts.
#pragma once
#include <optional>
#include <vector>

#include "engine/Action.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "frontend/RunChoice.h"
#include "run/ResumeCountIn.h"
#include "run/RunScore.h"
#include "run/SpeedRamp.h"

namespace engine {
class AudioSource;
class World;
class Camera;
class GameObject;
}  // namespace engine
class CameraFollow;
class LosePanel;

class GameManager : public engine::Behaviour {
public:
    // The serving one of `world` (the class's `instance`), or none.
    static GameManager* of(const engine::World& world);

    // Authored by the scene.
    engine::Ref<CameraFollow> cameraFollow;
    std::vector<engine::Color> colorsBackground;
    bool DoChangeColorBg = false;
    engine::Ref<engine::Camera> _camera;
    engine::Ref<LosePanel> losePanel;
    // Clicks the resume count-in's beats.
    engine::Ref<engine::AudioSource> countInClick;
    // After the car was revived / sent home.
    engine::Action<> revivedAction;
    engine::Action<> goBackHomeAction;

    // The run's coins, points, stars and what is stored of them.
    RunScore& score() { return score_; }
    const RunScore& score() const { return score_; }
    SpeedRamp& ramp() { return ramp_; }
    const SpeedRamp& ramp() const { return ramp_; }
    // The share of the road the latest ended run covered, as its result panel shows it (100 once
    // the level is finished).
    int percentAtEnd() const { return percentAtEnd_; }

    // The level this run plays (the world's choice when the scene started).
    int currentLevel() const { return currentLevel_; }
    // The run's one revive was used.
    bool revived() const { return revived_; }
    // The car crossed the finish line.
    bool finishedLevel() const { return finishedLevel_; }
    // The progress bar follows the song (the car is under way and the game not paused).
    bool countingProgress() const { return countingProgress_; }
    // The run is over (won or lost; a revive opens it again): the scene's RunStatus.
    bool endGame() const;
    // An endless run: its road never ends, and a star comes with every kCoinsPerStar coins.
    bool endless() const;
    static constexpr int kCoinsPerStar = 20;
    // The progress bar's share in an endless run: coins toward the stars the bar shows.
    float endlessProgress() const;

    void SetStarsOnPowerBar(engine::GameObject& roadRoot);
    void OnFinishOneStar(float time, bool endsRun, bool sendAnalytics);
    void SwitchingColorChangeSection();
    void EndGame(bool isFinishLevel);
    void FinishedLevel();
    void PauseGame();
    // Resumes a paused run through the count-in (ResumeCountIn); a run whose song was not under
    // way (the car still waiting) goes on at once.
    void ResumeGame();
    const ResumeCountIn& countIn() const { return countIn_; }
    void OnButtonHome();
    void OnButtonRetry();
    void OnButtonNext();
    void ContinueGame();
    void OnClickRewardAds();
    void OnCompleteRewardAds(bool isSuccess);
    void ReplayScene();

protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void listenToTheCar();
    void OnCarStartRunning();
    void OnLoseGame(bool isFinishLevel);
    int starsDefault() const;
    int starSlots() const;
    void showEndlessLine();
    // How much of the run there was, 0..1, as the revive rule reads it: the bar's share of the
    // road in a level; in an endless run the coins toward the bar's first stars.
    float runShare() const;
    engine::Routine ChangeColorRoutine();
    engine::Routine ShowLosePanelRoutine();
    // The song and the car go on (the count-in's end, or a resume with nothing to count).
    void GoOn();
    void carryOut(const ResumeCountIn::Step& step);
    // Holds the run while the song starts again after a pause, then lets the car catch up.
    void FollowSongRestart();

    RunScore score_{*this};
    SpeedRamp ramp_{*this};
    ResumeCountIn countIn_;
    struct SongRestart {
        double heldAt;    // song time it stood at
        double giveUpAt;  // unscaled time: a song that has not moved by then is not waited for
    };
    std::optional<SongRestart> songRestart_;
    bool catchingUp_ = false;
    static constexpr double kSongRestartWait = 0.5;
    int currentLevel_ = 0;
    bool revived_ = false;
    bool finishedLevel_ = false;
    bool practiceSpeedApplied_ = false;
    bool pointsCounting_ = false;
    bool countingProgress_ = false;
    // Time since the progress bar was last set; it is set once a second.
    float sinceProgress_ = 0;
    static constexpr float kProgressEvery = 1;
    int percentAtEnd_ = 0;
};
