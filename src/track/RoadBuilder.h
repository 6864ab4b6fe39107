// The track builder: lays a level's whole road when the level scene starts, from its layout text
// and its beat list. Pieces go end to end on a grid of four directions; a coin lies wherever the
// song has a beat, at 7 road units per second of song time from the car's start.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "track/LevelWays.h"
#include "track/MusicDataList.h"
#include "track/RoadTemplateSet.h"

class RoadBuilder : public engine::Behaviour {
public:
    // The serving one of `world` (the class's `instance`), or none.
    static RoadBuilder* of(const engine::World& world);

    // Authored in the scene.
    int levelOverride = 0;
    engine::Template holdTemplate;
    engine::Template releaseTemplate;

    // Build state.
    int level = 1;
    std::shared_ptr<const RoadTemplateSet> roadTemplates;  // loaded when unset
    std::shared_ptr<MusicDataList> musicData;                // the shared music list when unset
    std::vector<MusicTimeLine>* timeLines = nullptr;        // the level's list in musicData, after the cut
    std::vector<std::string> waysData;
    engine::Vector2 direction{0, 1};
    engine::Vector2 currentPos;
    float musicDist = 0;
    int coinIndex = 0;
    float totalDistance = 0;
    int starsDefault = 3;
    int starsOnLevel = 3;
    std::vector<engine::Ref<engine::GameObject>> flags;
    engine::Ref<engine::GameObject> parentGo;
    engine::Ref<LevelWays> levelWays;

    // A layout text given by a host instead of the asset "WayData/level" N (the track command).
    std::optional<std::string> layoutOverride;
    // A host's own beat limit instead of the level's (a benchmark's long road).
    std::optional<int> beatLimitOverride;
    // The road is laid song after song as the car goes (RoadStream): no stars on the road, no
    // tutorial marks, and each coin knows which of the run's songs its beat is in.
    bool streamed = false;
    int song = 0;

    // The tutorial marks placed (not under the road root), in creation order.
    struct TutorialMark {
        bool hold = true;  // hold mark at a bend's entry, else release mark at its exit
        engine::Ref<engine::GameObject> object;
    };
    std::vector<TutorialMark> tutorialMarks;
    // Whether this build places them: the first levels, or every level with assist.
    bool marksShown = false;

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

    // Prepares the build state for `level` and builds its road; false when the level's data is
    // missing (nothing is built, and the log says why).
    bool ArrangeAtLevel(int level);
    void ContinueCreateWays(int level);
    // One token of a layout text laid at the end of the road.
    void LayToken(const std::string& token, engine::Transform* parent);
    engine::GameObject& CreateStraightAndCoin(int level, engine::Transform* parent);
    engine::GameObject& CreateStraight(engine::Transform* parent);
    engine::GameObject& CreateCurve(engine::Vector2 turn, engine::Transform* parent, bool initDrift,
                                    engine::Vector2 vecCome, bool holdTextTutor, bool releaseTextTutor);
    void CreateFinishLine(engine::Transform* parent);
    void CreateCoinAccordingToMusic(const std::vector<MusicTimeLine>& timeLines, engine::Vector2 direct,
                                  engine::Vector2 startPos, float lengthCompare, engine::GameObject& coinParent,
                                  float speedMulti, bool activeCoin);
    void CreateSpeedUpWay(engine::Transform* parent, int level);

    // An endless run's road: laid song after song as the car goes (RoadStream on this object),
    // starting with the first song of a shuffled playlist; false when it cannot be (logged).
    bool StartStreamedRoad();

    // The flags as the car controller takes them.
    std::vector<engine::Transform*> flagTransforms() const;

private:
    // The music list and the road templates, loaded when unset; false (and `notBuilt`'s answer)
    // when one is missing.
    bool loadSources(const std::function<bool(const std::string&)>& notBuilt);
    // The road root: tagged "level", with its LevelWays marker.
    engine::GameObject& makeRoot(const std::string& name, float totalTimeLine);
    int beatCount() const;
    void placeStar();
    void placeMark(const engine::Template& mark, bool hold);
    engine::GameObject& copy(const engine::Template& t, engine::Transform* parent);
};
