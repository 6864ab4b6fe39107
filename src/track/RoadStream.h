// The endless run's road: song after song, laid a few seconds ahead of the car and taken away well
// behind it, so a run of any length holds about the same amount of road (pieces, coins, bodies).
// Each song's road is proposed from its beats when the song before it has been laid, turned and
// mirrored so that it keeps clear of what is still standing; a join of plain straights leads from
// one song to the next, and the next song's start (its music distance 0) lies on it: when the car
// passes that point the next song takes over, at the song time where the car stands, so its coins
// are met on its beats.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "track/EndlessPlaylist.h"
#include "track/MusicDataList.h"

class RoadBuilder;

class RoadStream : public engine::Behaviour {
public:
    // How far ahead of the car the road is laid, and how far behind it is kept (road units:
    // seven to a second of song at the base speed).
    static constexpr float kLayAhead = 7 * 8;
    static constexpr float kKeepBehind = 7 * 12;
    // Song time at least between one song's last beat and the next song's start.
    static constexpr float kMinGapSeconds = 1.0f;

    // The world's stream (while an endless road is laid), or none.
    static RoadStream* of(const engine::World& world);

    // Starts the road on `builder`'s root with the first of `songs` songs (levels 1..songs) in
    // the order `seed` shuffles them; the level of that song. The seed picks the roads too.
    int Begin(RoadBuilder& builder, int songs, uint64_t seed);

    // The run's songs so far: how many have started to play (the first counts once laid).
    int songsStarted() const { return playing_ + 1; }
    // The level of the run's n-th song.
    int songLevel(int n);
    // The run's song time: the seconds of song played before the current one took over, plus
    // `songTime` (the current song's clock).
    double runSeconds(double songTime) const;
    // The beats of the songs played, up to `songTime` in the current one: the coins the car has
    // had the chance to take.
    int beatsPassed(double songTime) const;
    int piecesLaid() const { return laidTotal_; }
    int piecesRemoved() const { return removedTotal_; }
    // Pieces standing now.
    int piecesStanding() const { return static_cast<int>(laid_.size()); }
    // Songs whose road kept clear of the road still standing only after a retry (another seed or
    // the mirrored road), and songs for which no try did.
    int retriedSongs() const { return retried_; }
    int crowdedSongs() const { return crowded_; }

protected:
    void onCreate() override;
    void onDestroy() override;
    void onUpdate() override;

private:
    struct Song {
        int level = 0;
        std::vector<MusicTimeLine> beats;
        int beatCount = 0;  // kept when the beats are let go
        std::vector<std::string> tokens;
        size_t nextToken = 0;
        // Road units from the run's start to this song's start (its music distance 0).
        float runBase = 0;
        // Its start on the join before it (none for the first song: the car starts there).
        engine::Vector2 origin, direction;
        size_t originPiece = 0;  // laid_ index the start lies on, counted from the run's first piece
    };
    struct Laid {
        engine::Ref<engine::Transform> piece;
        float runDist = 0;  // road units from the run's start to the piece's end
    };

    Song& current() { return *songs_[static_cast<size_t>(laying_)]; }
    void prepareSong(int n, engine::Vector2 at, engine::Vector2 direction, float runBase);
    // Lays the next token of the song being laid, or its join and the next song: false when
    // nothing was laid.
    bool layMore();
    void layJoin();
    void noteLaid(int childrenBefore);
    void trimBehind();
    void followCar();
    void startSongsReached();

    RoadBuilder* builder_ = nullptr;
    std::shared_ptr<MusicDataList> music_;
    std::unique_ptr<EndlessPlaylist> playlist_;
    uint64_t seed_ = 0;
    std::vector<std::unique_ptr<Song>> songs_;  // by index in the run (played ones keep no beats)
    int laying_ = 0;                            // the song being laid
    int playing_ = 0;                           // the song playing
    std::deque<Laid> laid_;
    size_t removed_ = 0;  // pieces taken away from the front of laid_ so far
    size_t carAt_ = 0;    // run index (removed_ + laid_ index) of the piece the car is on
    engine::Ref<engine::Transform> car_;
    int laidTotal_ = 0, removedTotal_ = 0, retried_ = 0, crowded_ = 0;
};
