/*
 * Turns a level's layout tokens and beat list into a road of pieces, coins, flags, stars and a
 * finish line, or starts a streamed road for an endless run. onStart chooses between them, and
 * ArrangeAtLevel resets a shared cursor before the tokens are laid one by one. That cursor is
 * currentPos and direction on the road, musicDist in the song and coinIndex in the beat list;
 * pieces are laid at it and move it on, so the order of calls decides both the road's shape and
 * which beats land on which piece. The TrackSeams hooks that take the finished road are called
 * after a build that succeeded.
 */
#include "track/RoadBuilder.h"

#include <string>

#include "common/PlayAssist.h"
#include "common/WorldInstance.h"
#include "engine/Log.h"
#include "engine/BoxCollider2D.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "track/CheckPoint.h"
#include "track/CircleWay.h"
#include "track/Coin.h"
#include "track/Curve.h"
#include "track/DriftPoint.h"
#include "track/LayoutText.h"
#include "track/RoadGrid.h"
#include "track/RoadStream.h"
#include "engine/Random.h"
#include "track/TrackSeams.h"
#include "track/Way.h"
#include "track/WayGeometry.h"
#include "track/WayRules.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {
// The level scene's opening stretch ends here, travelling up, so the first piece begins at the
// music distance of the car's start from it.
const Vector2 kFirstPiecePos{0, road_grid::kFirstPieceY};
constexpr float kFirstPieceMusicDist = road_grid::kFirstPieceMusicDistance;
constexpr float kAfterFinishMusicDist = 6.083f;
constexpr float kHalfTurnDistance = 7.85f;
// Three bends against the half turn's two: 7.85 / 2 * 3 = 11.775.
constexpr float kLoopBendsDistance = 11.775f;
// While the song moves on 2 units, the car at 3 times its speed covers 2 * 3 = 6 units of road.
constexpr float kFastPieceDistance = 2.0f;   // a fast piece of a speed-up section
constexpr float kSectionSpeedFactor = 3.0f;  // the car crosses fast pieces at 3 times its speed
constexpr float kStarDepth = -1.0f;
constexpr float kMarkDepth = -1.0f;
constexpr float kFlagDepth = -0.9f;
// Road pieces lie at z = 0, and these depths go to the negative side, where mainCamera() stands at
// -10. Coins at -2 are therefore the nearest to it, and arrows at -0.1 lie just off the road.
constexpr float kCoinDepth = -2.0f;
constexpr float kArrowDepth = -0.1f;
constexpr float kArrowOffset = 1.5f;
}  // namespace

RoadBuilder* RoadBuilder::of(const engine::World& world) { return WorldInstance<RoadBuilder>::in(world); }

// Makes this builder the one that of() finds in its world; onDestroy gives the place up again.
void RoadBuilder::onCreate() { WorldInstance<RoadBuilder>::serve(gameObject().world(), this); }

void RoadBuilder::onDestroy() {
    WorldInstance<RoadBuilder>::release(gameObject().world(), this);
}

void RoadBuilder::onStart() {
    auto& seams = TrackSeams::of(gameObject().world());
    // The tutorial has its own hand-laid road, so nothing is built or played from here.
    if (seams.tutorialExists && seams.tutorialExists()) return;
    // A positive levelOverride wins over an endless run as well as over the current level; 0 or
    // less means no override.
    if (levelOverride <= 0 && seams.endless && seams.endless()) {
        StartStreamedRoad();
        return;
    }
    int chosen = levelOverride > 0 ? levelOverride : (seams.currentLevel ? seams.currentLevel() : 1);
    // The song is asked for before the road is arranged, so this call is made even when the build
    // then fails and the hooks below are skipped.
    if (seams.playSongAtLevel) seams.playSongAtLevel(chosen, false);
    if (!ArrangeAtLevel(chosen)) return;
    GameObject* root = parentGo.get();
    if (!root) return;
    // These hooks have to follow ArrangeAtLevel, which fills in the star distances and the flags
    // they are given.
    if (seams.setWaysContain) seams.setWaysContain(root->transform());
    if (seams.setStarsOnPowerBar) seams.setStarsOnPowerBar(*root);
    if (seams.onCheckPoint) seams.onCheckPoint(flagTransforms());
}

bool RoadBuilder::loadSources(const std::function<bool(const std::string&)>& notBuilt) {
    // Sources that are already set are kept, so a host can supply its own before the start; the
    // world's are fetched for the empty ones.
    if (!musicData) musicData = MusicDataList::of(gameObject().world());
    if (!roadTemplates) roadTemplates = gameObject().world().service<RoadTemplateSource>().get();
    if (!musicData) return notBuilt("the music list " + engine::resources::assetPath("MusicData") + ".json is missing");
    if (!roadTemplates)
        return notBuilt("the road template set " + engine::resources::assetPath("RoadTemplateSet") + ".json is missing");
    return true;
}

GameObject& RoadBuilder::makeRoot(const std::string& name, float totalTimeLine) {
    GameObject& root = world().createObject(name);
    root.setTag("level");
    auto& marker = root.addComponent<LevelWays>();
    // placeStar writes by index, so the slots must exist beforehand. A slot that is never written
    // stays at distance 0.
    marker.starsPos.assign(static_cast<size_t>(starsDefault), 0.0f);
    marker.totalTimeLine = totalTimeLine;
    parentGo = engine::Ref<GameObject>(&root);
    levelWays = engine::Ref<LevelWays>(&marker);
    return root;
}

bool RoadBuilder::StartStreamedRoad() {
    auto& seams = TrackSeams::of(gameObject().world());
    auto notBuilt = [&](const std::string& why) {
        const std::string what = "The endless road is not built: " + why;
        engine::log::warning(what);
        world().reportSceneFault(what);
        return false;
    };
    if (!loadSources(notBuilt)) return false;
    if (musicData->entries.empty()) return notBuilt("the music list has no songs");
    engine::log::info("Load endless");
    tutorialMarks.clear();
    // An endless road has no early levels to teach on, so the hold and release marks depend on the
    // play assist alone.
    marksShown = play_assist::on(world());
    GameObject& root = makeRoot("endless", 0);
    // The songs' order and roads come from a source of their own, seeded once from the world's
    // (random.seed, or a replay's seed), so they are the run's again when the run is replayed.
    engine::Random& source = world().random();
    // Two draws of 30 bits each are set side by side into a 60-bit seed. They also move the
    // world's source on, so a replay has to make the same draws before and after this point.
    const uint64_t seed = (static_cast<uint64_t>(source.range(1 << 30)) << 30) ^ static_cast<uint64_t>(source.range(1 << 30));
    auto& stream = gameObject().addComponent<RoadStream>();
    // Begin returns the level of the first song, which is then played; 0 or less means no road
    // could be begun.
    const int first = stream.Begin(*this, static_cast<int>(musicData->entries.size()), seed);
    if (first <= 0) return notBuilt("its first song has no beats");
    if (seams.playSongAtLevel) seams.playSongAtLevel(first, false);
    if (seams.setWaysContain) seams.setWaysContain(root.transform());
    if (seams.setStarsOnPowerBar) seams.setStarsOnPowerBar(root);
    // Every endless run starts at the road's start: flags mark a run's way, not a later run's.
    if (seams.onCheckPoint) seams.onCheckPoint({});
    return true;
}

int RoadBuilder::beatCount() const { return timeLines ? static_cast<int>(timeLines->size()) : 0; }

// Every check that can fail comes before makeRoot, so a refused level leaves no empty road root
// behind. The checks do not undo the cut of the beat list.
bool RoadBuilder::ArrangeAtLevel(int levelToBuild) {
    level = levelToBuild;
    engine::log::info("Load level " + std::to_string(level));
    auto notBuilt = [&](const std::string& why) {
        const std::string what = "Level " + std::to_string(level) + " is not built: " + why;
        engine::log::warning(what);
        world().reportSceneFault(what);
        return false;
    };

    if (!loadSources(notBuilt)) return false;

    MusicData* entry = musicData->forLevel(level);
    if (!entry) return notBuilt("the music list has no entry for it");
    // The level needs its place in kBeatLimits even when beatLimitOverride supplies the limit.
    if (level < 1 || level > static_cast<int>(road_grid::kBeatLimits.size())) return notBuilt("it has no beat limit");
    // Points into the shared music list rather than at a copy, so musicData must stay alive and
    // its entries unmoved while the road is built.
    timeLines = &entry->musicTimeLines;
    int limit = beatLimitOverride.value_or(road_grid::kBeatLimits[static_cast<size_t>(level - 1)]);
    engine::log::info("before remove = " + std::to_string(timeLines->size()) + " - " + std::to_string(limit));
    // With a limit of 100, a list of 120 beats loses its last 20 and a list of 80 is left alone.
    // The cut is made in the shared list, so building the level again finds it already shortened.
    if (static_cast<int>(timeLines->size()) > limit) timeLines->resize(static_cast<size_t>(limit));
    engine::log::info("affter remove = " + std::to_string(timeLines->size()));
    if (timeLines->empty()) return notBuilt("its beat list is empty");

    direction = way::kUp;
    musicDist = kFirstPieceMusicDist;
    currentPos = kFirstPiecePos;
    coinIndex = 0;
    starsOnLevel = starsDefault;
    flags.clear();
    tutorialMarks.clear();
    marksShown = level <= 3 || play_assist::on(world());
    // Taken after the cut, so the total distance, which the checkpoint flags are placed by, ends
    // at the last beat kept and not at the song's own last beat.
    float lastTimeLine = timeLines->back().timeline;
    totalDistance = road_grid::kUnitsPerSecond * lastTimeLine;

    std::optional<std::string> layout = layoutOverride;
    if (!layout) layout = engine::resources::loadText("WayData/level" + std::to_string(level));
    if (!layout)
        return notBuilt("its layout text " + engine::resources::assetPath("WayData/level" + std::to_string(level)) +
                        ".txt is missing");

    makeRoot("level" + std::to_string(level), lastTimeLine);

    waysData = readLayoutTokens(*layout);
    ContinueCreateWays(level);
    return true;
}

// The beats decide the road's length, not the tokens. Tokens left over once the last beat is
// placed are ignored, and when the tokens run out first, straights are added for the beats that
// remain.
void RoadBuilder::ContinueCreateWays(int) {
    Transform* parent = &parentGo->transform();
    const size_t count = waysData.size();
    for (size_t i = 0; i < count && coinIndex < beatCount(); ++i) {
        LayToken(waysData[i], parent);

        if (i == count - 1 && coinIndex < beatCount()) {
            // Counted once before the loop: 5 beats left add 5 straights, even if one of them
            // holds two beats. Any straight laid after the last beat is plain road before the
            // finish.
            int fillers = beatCount() - coinIndex;
            for (int k = 0; k < fillers; ++k) CreateStraightAndCoin(level, parent);
        }
        if (coinIndex >= beatCount()) {
            CreateStraight(parent);
            CreateFinishLine(parent);
            // Set, not added to. Both straights after the finish take their mark from this value,
            // because CreateStraight reads musicDist without moving it on.
            musicDist = kAfterFinishMusicDist;
            engine::log::info("Create Finish Line");
            CreateStraight(parent);
            CreateStraight(parent);
            break;
        }
    }
}

// Lays one token at the cursor and adds the music distance of its bends, which CreateCurve leaves
// to its caller. A token that matches no branch, such as an empty one, lays nothing.
void RoadBuilder::LayToken(const std::string& token, Transform* parent) {
    // Saved before any bend changes direction: the anchor of a half turn or loop sits on its last
    // bend but needs the direction travelled before its first.
    const Vector2 come = direction;
    if (token == "line") {
        CreateStraightAndCoin(level, parent);
    } else if (token == "left" || token == "right") {
        Vector2 turn = token == "left" ? way::kLeft : way::kRight;
        CreateCurve(turn, parent, true, come, true, true);
        musicDist += road_grid::kCurveMusicDistance;
    } else if (token == "lOpsitive" || token == "rOpsitive") {
        Vector2 turn = token == "lOpsitive" ? way::kLeft : way::kRight;
        // Two bends make one drift: the first carries the hold mark, the second the anchor and the
        // release mark. Going up, a left half turn runs up, left, down, so its anchor comes from
        // up and leaves down.
        CreateCurve(turn, parent, false, Vector2{0, 0}, true, false);
        CreateCurve(turn, parent, true, come, false, true);
        musicDist += kHalfTurnDistance;
    } else if (token == "rCircle" || token == "lCircle") {
        // The token names the side the loop leaves by, not the way it bends. For rCircle, three
        // left bends from up give left, down, right, so the exit runs to the right across the
        // entry straight.
        Vector2 turn = token == "rCircle" ? way::kLeft : way::kRight;
        GameObject& first = CreateStraightAndCoin(level, parent);
        CreateCurve(turn, parent, false, Vector2{0, 0}, true, false);
        CreateCurve(turn, parent, false, Vector2{0, 0}, false, false);
        GameObject& third = CreateCurve(turn, parent, true, come, false, true);
        // The three bends' distance goes in before the exit straight is built, so that
        // straight takes the coins, the revive mark and the flag of where it really lies.
        musicDist += kLoopBendsDistance;
        GameObject& last = CreateStraightAndCoin(level, parent);
        // Sits on the third bend because that bend holds the loop's one anchor, whose hooks switch
        // the crossing over.
        auto& crossing = third.addComponent<CircleWay>();
        crossing.firstWay = engine::Ref<GameObject>(&first);
        crossing.endWay = engine::Ref<GameObject>(&last);
        crossing.driftPoint = engine::Ref<DriftPoint>(third.getComponentInChildren<DriftPoint>(true));
    } else if (token == "star") {
        if (!streamed) placeStar();
    } else if (token == "speedup") {
        CreateSpeedUpWay(parent, level);
    }
}

void RoadBuilder::placeStar() {
    if (starsOnLevel <= 0) return;
    Transform& root = parentGo->transform();
    // With no piece yet the star waits at the road's start under the root itself; the root's
    // only children then are such stars, and a later one must not nest under an earlier one (it
    // would go with it when that one is collected).
    Transform* last = root.childCount() > 0 ? root.child(root.childCount() - 1) : nullptr;
    // The star hangs under the newest piece, so it goes when that piece goes.
    Transform* holder = last && !last->gameObject().compareTag("star") ? last : &root;
    GameObject& star = copy(roadTemplates->star, holder);
    star.transform().setPosition(Vector3(currentPos, kStarDepth));
    star.transform().setRotation(0);
    auto& stars = levelWays->starsPos;
    // The slot counts up as starsOnLevel counts down: with starsDefault 3, the values 3, 2, 1
    // write slots 0, 1, 2.
    stars[static_cast<size_t>(starsDefault - starsOnLevel)] = musicDist;
    --starsOnLevel;
    // With one star still to come, its slot takes this star's distance for now. A layout with one
    // star too few then ends on a real distance instead of 0, and a last star overwrites the
    // value.
    if (starsOnLevel == 1) stars[static_cast<size_t>(starsDefault - 1)] = musicDist;
}

GameObject& RoadBuilder::CreateStraightAndCoin(int, Transform* parent) {
    // Asked before the piece is laid, while currentPos and musicDist still describe its start. The
    // number of flags so far tells which flag is due.
    if (auto place = way::checkpointFlag(static_cast<int>(flags.size()), musicDist, totalDistance, currentPos,
                                         direction)) {
        GameObject& flag = copy(roadTemplates->flag, parent);
        flag.transform().setPosition(Vector3(place->position, kFlagDepth));
        if (auto* cp = flag.getComponent<CheckPoint>()) cp->musicDist = place->musicDist;
        flags.emplace_back(&flag);
    }
    // CreateStraight moves currentPos to the far end, but the coins are measured from the near
    // one.
    Vector2 start = currentPos;
    GameObject& piece = CreateStraight(parent);
    CreateCoinAccordingToMusic(*timeLines, direction, start, road_grid::kStraightLength, piece, 1, true);
    // Comes last: the flag, the piece's mark and the coins all read musicDist as the distance at
    // the start of this straight.
    musicDist += road_grid::kStraightLength;
    return piece;
}

// Moves currentPos by one straight but leaves musicDist alone, so callers that want the song to
// move on add the length themselves.
GameObject& RoadBuilder::CreateStraight(Transform* parent) {
    Vector2 centre = currentPos + direction * (road_grid::kStraightLength / 2);
    GameObject& piece = copy(roadTemplates->straight, parent);
    piece.transform().setPosition(Vector3(centre, 0));
    if (way::isHorizontal(direction)) piece.transform().setLocalRotation(90);
    currentPos = centre + direction * (road_grid::kStraightLength / 2);
    if (auto* w = piece.getComponent<Way>()) w->musicCoinMark = musicDist + road_grid::kStraightLength / 2;
    return piece;
}

void RoadBuilder::placeMark(const engine::Template& mark, bool hold) {
    if (!mark) return;
    // Created without a parent, so it does not belong to the road root and does not go with it;
    // tutorialMarks is the way back to it.
    GameObject& object = world().instantiate(mark);
    object.transform().setPosition(Vector3(currentPos, kMarkDepth));
    float rotation = 0;
    if (way::markRotation(direction, rotation)) object.transform().setRotation(rotation);
    tutorialMarks.push_back({hold, engine::Ref<GameObject>(&object)});
}

GameObject& RoadBuilder::CreateCurve(Vector2 turn, Transform* parent, bool initDrift, Vector2 vecCome,
                                           bool holdTextTutor, bool releaseTextTutor) {
    // The hold mark goes down before the cursor moves, at the bend's entry and in the old
    // direction. The release mark is placed after both have changed, at the exit and in the new
    // direction.
    if (holdTextTutor && marksShown) placeMark(holdTemplate, true);
    Vector2 centre = currentPos + direction * road_grid::kHalfCurve;
    GameObject& bend = copy(roadTemplates->curve, parent);
    bend.transform().setPosition(Vector3(centre, 0));
    way::CurveTurn next = way::curveTurn(turn, direction);
    // An unknown combination leaves the rotation and direction as they were, so the road runs
    // straight on through this piece.
    if (next.known) {
        bend.transform().setLocalRotation(next.rotation);
        direction = next.direction;
    }
    if (initDrift) {
        GameObject& anchor = copy(roadTemplates->drift, &bend.transform());
        auto* curve = bend.getComponent<Curve>();
        Transform* pivot = curve ? curve->driftPos.get() : nullptr;
        // The pivot belongs to the bend, so its position is right only after the bend has been
        // placed and turned above. Without a pivot the anchor falls back to the bend's centre.
        anchor.transform().setPosition(pivot ? pivot->position() : Vector3(centre, 0));
        if (auto* point = anchor.getComponent<DriftPoint>()) {
            point->directionCome = vecCome;
            point->direction = direction;
            point->clockwise = turn == way::kRight;
        }
    }
    // The first half was walked in the old direction, this one in the new. With half length h, a
    // left bend entered at (0, 0) going up has its centre at (0, h) and ends at (-h, h).
    currentPos = centre + direction * road_grid::kHalfCurve;
    if (releaseTextTutor && marksShown) placeMark(releaseTemplate, false);
    return bend;
}

// Takes up one straight's length of road, so what follows begins behind it; musicDist does not
// change.
void RoadBuilder::CreateFinishLine(Transform* parent) {
    Vector2 centre = currentPos + direction * (road_grid::kStraightLength / 2);
    GameObject& finish = copy(roadTemplates->finishLine, parent);
    finish.transform().setPosition(Vector3(centre, 0));
    finish.transform().setLocalRotation(way::finishRotation(direction));
    currentPos = centre + direction * (road_grid::kStraightLength / 2);
}

void RoadBuilder::CreateCoinAccordingToMusic(const std::vector<MusicTimeLine>& beats, Vector2 direct,
                                                 Vector2 startPos, float lengthCompare, GameObject& coinParent,
                                                 float speedMulti, bool activeCoin) {
    std::vector<way::CoinPlace> places;
    // Starts at the first beat not yet placed and stores where it stopped, so the next piece
    // carries on from there and no beat gets two coins.
    coinIndex = static_cast<int>(way::placeCoins(beats, static_cast<size_t>(coinIndex), musicDist, lengthCompare,
                                                 startPos, direct, speedMulti, places));
    for (const auto& place : places) {
        GameObject& coin = copy(roadTemplates->coin, &coinParent.transform());
        coin.transform().setPosition(Vector3(place.position, kCoinDepth));
        // Switches just the collider; the coin object is there either way.
        if (auto* box = coin.getComponent<engine::BoxCollider2D>()) box->enabled = activeCoin;
        if (auto* c = coin.getComponent<Coin>()) {
            c->timeLine = place.timeLine;
            // Tells the beats of different songs apart on a streamed road, where song times start
            // again with each song.
            c->song = song;
        }
    }
}

// Lays a run of straights in which all but the last are fast. With 3 pieces the road grows by
// three straights, but musicDist by 2 + 2 + one straight length.
void RoadBuilder::CreateSpeedUpWay(Transform* parent, int) {
    const int n = roadTemplates->speedUpWaysNumber;
    if (n < 1) return;
    for (int k = 0; k < n; ++k) {
        const bool last = k == n - 1;
        Vector2 start = currentPos;
        Vector2 centre = currentPos + direction * (road_grid::kStraightLength / 2);
        GameObject& piece = copy(roadTemplates->straight, parent);
        Vector2 axis = direction;
        if (way::isHorizontal(direction)) {
            piece.transform().setRotation(90);
            // Arrow places are local to the piece, which has been turned by 90 degrees, so the
            // road's axis becomes its local y: direction (1, 0) gives (0, 1) and arrows at y = 1.5
            // and -1.5. The sign does not matter, as both sides get one.
            axis = Vector2{direction.y, direction.x};
        }
        piece.transform().setPosition(Vector3(centre, 0));
        currentPos = centre + direction * (road_grid::kStraightLength / 2);
        for (float side : {1.0f, -1.0f}) {
            GameObject& arrow = copy(roadTemplates->arrow, &piece.transform());
            arrow.transform().setLocalPosition(Vector3(axis * (kArrowOffset * side), kArrowDepth));
            // Set in world terms after the arrow is under its piece, so the piece's own turn is
            // not added to it.
            arrow.transform().setRotation(way::arrowRotation(direction));
        }
        const float width = roadTemplates->straightWidth;
        auto addTrigger = [&](const char* tag) {
            auto& box = piece.addComponent<engine::BoxCollider2D>();
            box.setTrigger(true);
            box.setSize(Vector2{width, road_grid::kStraightLength});
            box.setCategoryBits(roadTemplates->triggerCategoryBits);
            piece.setTag(tag);
        };
        // The first piece laid is tagged endSection and the last beginSection; pieces between them
        // get no trigger.
        if (k == 0) addTrigger("endSection");
        if (last) addTrigger("beginSection");
        const float length = last ? road_grid::kStraightLength : kFastPieceDistance;
        const float spacing = last ? 1.0f : kSectionSpeedFactor;
        // Each piece is marked with the music distance at its centre, so a revive before a bend
        // that follows a section resumes the song where the car stands.
        if (auto* w = piece.getComponent<Way>()) w->musicCoinMark = musicDist + length / 2;
        CreateCoinAccordingToMusic(*timeLines, direction, start, length, piece, spacing, true);
        musicDist += length;
    }
}

// Flags whose object is gone are left out, so the result can be shorter than flags and its indexes
// need not match.
std::vector<Transform*> RoadBuilder::flagTransforms() const {
    std::vector<Transform*> out;
    for (const auto& f : flags)
        if (auto* object = f.get()) out.push_back(&object->transform());
    return out;
}

GameObject& RoadBuilder::copy(const engine::Template& t, Transform* parent) {
    return world().instantiate(t, parent);
}
