// `beatsling track`: builds one road as the level scene does (the same builder object, run for
// one headless frame) and streams it as JSON on stdout.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>

#include "app/AuthorFiles.h"
#include "app/Command.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "scenes/LevelRoad.h"
#include "scenes/RoadTemplates.h"
#include "track/CheckPoint.h"
#include "track/CircleWay.h"
#include "track/Coin.h"
#include "track/Curve.h"
#include "track/DriftPoint.h"
#include "track/FinishLine.h"
#include "track/Way.h"
#include "track/WayGeometry.h"
#include "track/RoadBuilder.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::OStreamWrapper>;

// The two files come together or not at all, as the registration below makes each option need the
// other. An empty speedUpPieces keeps the number from the template set.
struct TrackOptions {
    std::string layoutFile;
    std::string beatsFile;
    int level = 1;
    std::optional<int> speedUpPieces;
};

// Nine significant digits are enough to read the same float back: 0.1f is written as 0.100000001.
// JSON has no NaN or infinity, so those become null. Adding 0.0 keeps a negative zero from showing
// as "-0".
void number(Writer& w, float v) {
    if (!std::isfinite(v)) {
        w.Null();
        return;
    }
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v) + 0.0);
    // The text goes out exactly as formatted, so the writer's own formatting of doubles does not
    // apply. The length n leaves out the closing null character.
    w.RawValue(buf, static_cast<size_t>(n), rapidjson::kNumberType);
}

void key(Writer& w, const char* k) { w.Key(k); }

// Adds its keys to the object the caller has already opened, so it must be called between
// StartObject and EndObject.
void position(Writer& w, engine::Vector3 p, bool withZ = true) {
    key(w, "x");
    number(w, p.x);
    key(w, "y");
    number(w, p.y);
    if (withZ) {
        key(w, "z");
        number(w, p.z);
    }
}

void direction(Writer& w, const char* name, engine::Vector2 d) {
    key(w, name);
    w.StartArray();
    number(w, d.x);
    number(w, d.y);
    w.EndArray();
}

// The result is also the index into the "pieces" array, since runTrack writes the root's children
// in this same order. It is -1 for a null object or one that is not a direct child of the root.
int childIndex(engine::Transform& root, engine::GameObject* object) {
    if (!object) return -1;
    for (int i = 0; i < root.childCount(); ++i)
        if (&root.child(i)->gameObject() == object) return i;
    return -1;
}

// The first match wins, so the order counts: a piece tagged "star" that also has a Way is reported
// as "straight". The tag is looked at only after the component tests have failed.
const char* kindOf(engine::GameObject& piece) {
    if (piece.getComponent<Way>()) return "straight";
    if (piece.getComponent<Curve>()) return "curve";
    if (piece.getComponent<CheckPoint>()) return "flag";
    if (piece.getComponent<FinishLine>()) return "finishLine";
    if (piece.compareTag("star")) return "star";  // a star laid before any piece
    return "other";
}

// Writes one element of "pieces". The first keys are there for any piece, the later ones depend on
// the components found, so a reader must expect them to be absent.
void writePiece(Writer& w, engine::Transform& root, engine::GameObject& piece) {
    w.StartObject();
    key(w, "kind");
    w.String(kindOf(piece));
    key(w, "tag");
    w.String(piece.tag().c_str());
    position(w, piece.transform().position());
    key(w, "rot");
    number(w, way::normalizedDegrees(piece.transform().rotation()) + 0.0f);
    engine::Transform& t = piece.transform();
    if (auto* way = piece.getComponent<Way>()) {
        key(w, "musicCoinMark");
        number(w, way->musicCoinMark);
        key(w, "coins");
        // Opened before any coin is found, so a straight without coins has an empty "coins" array.
        // Stars, further down, are handled the other way: no star, no key.
        w.StartArray();
        for (int i = 0; i < t.childCount(); ++i) {
            engine::GameObject& child = t.child(i)->gameObject();
            auto* coin = child.getComponent<Coin>();
            // A straight's children are not only coins; stars, for one, are picked out of the same
            // children below.
            if (!coin) continue;
            w.StartObject();
            position(w, child.transform().position());
            key(w, "timeLine");
            number(w, coin->timeLine);
            w.EndObject();
        }
        w.EndArray();
    }
    if (auto* flag = piece.getComponent<CheckPoint>()) {
        key(w, "musicDist");
        number(w, flag->musicDist);
    }
    if (piece.getComponent<Curve>()) {
        // A curve without a drift point gets no "anchor" key at all. The anchor's position is
        // written without z.
        if (auto* anchor = piece.getComponentInChildren<DriftPoint>(true)) {
            key(w, "anchor");
            w.StartObject();
            position(w, anchor->transform().position(), false);
            direction(w, "direction", anchor->direction);
            direction(w, "directionCome", anchor->directionCome);
            key(w, "clockwise");
            w.Bool(anchor->clockwise);
            w.EndObject();
        }
        // Looked for only on curves. The two ways are given as indexes into "pieces", so a reader
        // can follow the loop without object names; -1 means the way is not there.
        if (auto* loop = piece.getComponent<CircleWay>()) {
            key(w, "circleWay");
            w.StartObject();
            key(w, "firstWay");
            w.Int(childIndex(root, loop->firstWay.get()));
            key(w, "endWay");
            w.Int(childIndex(root, loop->endWay.get()));
            w.EndObject();
        }
    }
    // Tells whether the "stars" array has been opened. The key is written at the first star, and
    // the same flag decides whether there is an array to close after the loop.
    bool anyStar = false;
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject& child = t.child(i)->gameObject();
        if (!child.compareTag("star")) continue;
        if (!anyStar) {
            key(w, "stars");
            w.StartArray();
            anyStar = true;
        }
        w.StartObject();
        position(w, child.transform().position());
        w.EndObject();
    }
    if (anyStar) w.EndArray();
    w.EndObject();
}

// Gathers the inputs, lets the level scene's builder run for one frame, then walks the finished
// objects and writes them out. A road that was not built still gives a whole JSON object and
// status 0; the reader has to look at "built".
int runTrack(const TrackOptions& options) {
    std::shared_ptr<MusicDataList> music;
    std::optional<std::string> layout;
    // Testing the layout alone is enough, because the command line does not accept one file
    // without the other.
    if (!options.layoutFile.empty()) {
        layout = app::readAuthorFile("beatsling track", options.layoutFile, "layout");
        music = std::make_shared<MusicDataList>();
        // The list is made just long enough for the author's beats to sit at index level - 1.
        // Level 7 gives seven entries, of which the first six are placeholders and the last holds
        // the beats.
        music->entries.resize(static_cast<size_t>(options.level));
        music->entries.back() = MusicData::ofBeats("level" + std::to_string(options.level),
                                                      app::readBeatTimes("beatsling track", options.beatsFile));
    }

    // A game asset that is there but broken or unreadable is a fault of that file, not a level
    // without data: the command stops naming it rather than printing an unbuilt road (the level
    // scene's builder only logs it). The builder then takes the very objects it would load itself;
    // a missing asset is left to the builder, which reports the level as not built.
    std::shared_ptr<const RoadTemplateSet> authored;
    try {
        // Only what the author did not supply is loaded: with a layout and beats given, the music
        // list and the layout text are both set already, and just the road templates are read.
        if (!music) music = MusicDataList::load();
        authored = RoadTemplateSet::load(scenes::roadTemplateSet);
        if (!layout) layout = engine::resources::loadText("WayData/level" + std::to_string(options.level));
    } catch (const engine::ResourceError& e) {
        throw app::CommandFailure(1, std::string("beatsling track: ") + e.what());
    }

    engine::World world;
    RoadBuilder& builder = scenes::addTrackBuilder(world, options.level);
    // These fields have to be filled in before the world takes its step below, as that step is
    // what runs the builder.
    if (music) builder.musicData = music;
    builder.layoutOverride = layout;
    builder.roadTemplates = authored;
    if (options.speedUpPieces) {
        // The loaded set is shared and const, so the changed number goes into a copy. Without a
        // loaded set the copy starts from the scene's own one, and the builder gets a complete set
        // either way.
        auto set = std::make_shared<RoadTemplateSet>(authored ? *authored : scenes::roadTemplateSet(0));
        set->speedUpWaysNumber = *options.speedUpPieces;
        builder.roadTemplates = set;
    }
    world.step(1.0f / 60.0f);

    // Null when no road was built. The fields below test it and fall back to 0, false or an empty
    // array, so the keys stay the same in both cases.
    engine::GameObject* root = builder.parentGo.get();
    rapidjson::OStreamWrapper out(std::cout);
    Writer w(out);
    w.StartObject();
    key(w, "level");
    w.Int(options.level);
    key(w, "built");
    w.Bool(root != nullptr);
    key(w, "beatsUsed");
    w.Int(root && builder.timeLines ? static_cast<int>(builder.timeLines->size()) : 0);
    key(w, "totalTimeLine");
    number(w, root && builder.levelWays ? builder.levelWays->totalTimeLine : 0.0f);
    key(w, "starsPos");
    w.StartArray();
    // Three numbers are written whatever the builder holds: with two star positions the third
    // comes out as 0.
    for (int i = 0; i < 3; ++i) {
        float v = 0;
        if (root && builder.levelWays && static_cast<size_t>(i) < builder.levelWays->starsPos.size())
            v = builder.levelWays->starsPos[static_cast<size_t>(i)];
        number(w, v);
    }
    w.EndArray();
    // The output is streamed, so nothing can be added to an earlier place later. The finish line
    // is therefore searched for in a pass of its own, ahead of the pieces.
    bool finish = false;
    if (root)
        for (engine::Transform* piece : root->transform().children())
            finish = finish || piece->gameObject().getComponent<FinishLine>() != nullptr;
    key(w, "hasFinishLine");
    w.Bool(finish);
    key(w, "pieces");
    w.StartArray();
    if (root) {
        engine::Transform& r = root->transform();
        for (int i = 0; i < r.childCount(); ++i) writePiece(w, r, r.child(i)->gameObject());
    }
    w.EndArray();
    key(w, "marks");
    w.StartArray();
    for (const auto& mark : builder.tutorialMarks) {
        engine::GameObject* object = mark.object.get();
        // A mark may outlive its object; such a mark is left out instead of being written without
        // a position.
        if (!object) continue;
        w.StartObject();
        key(w, "kind");
        w.String(mark.hold ? "hold" : "release");
        position(w, object->transform().position());
        key(w, "rot");
        number(w, way::normalizedDegrees(object->transform().rotation()) + 0.0f);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    std::cout << '\n';
    std::cout.flush();
    return 0;
}

app::CommandRegistration registration([](CLI::App& root) {
    auto options = std::make_shared<TrackOptions>();
    CLI::App* cmd = root.add_subcommand("track", "Build one road as the level scene does and print it as JSON");
    auto* layout = cmd->add_option("--layout", options->layoutFile, "level layout text");
    auto* beats = cmd->add_option("--beats", options->beatsFile, "beat list: one beat time in seconds per line");
    // Needed in both directions: either option alone is a usage error, and runTrack relies on
    // that.
    layout->needs(beats);
    beats->needs(layout);
    // The author's beats go into a list as long as the level number: keep it small.
    cmd->add_option("--level", options->level, "level number (limit table, tutorial marks; default 1)")
        ->check(CLI::Range(1, 10000));
    cmd->add_option("--speedup-pieces", options->speedUpPieces, "straights per speed-up section")
        ->check(CLI::Range(0, 1000));
    cmd->callback([options] { app::commandStatus() = runTrack(*options); });
});

}  // namespace
