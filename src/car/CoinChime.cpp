#include "car/CoinChime.h"

#include <algorithm>
#include <cmath>

#include "car/CarEvents.h"
#include "car/PlayerMovement.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider2D.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "music/SoundManager.h"
#include "track/Coin.h"
#include "track/LevelWays.h"

void CoinChime::onStart() {
    on_ = world().settings().getBool("audio.coinSound");
    CarEvents& events = CarEvents::of(gameObject().world());
    events.coinEaten.add(*this, [this](const CoinPickup& p) { eaten(p); });
    // At once, not at the frame's end: the next coin's chime may be only a few ms off.
    events.crashed.add(*this, [this] { takeBack(song()); });
}

engine::AudioSource* CoinChime::song() const {
    SoundManager* player = SoundManager::of(gameObject().world());
    return player ? player->GetMusic() : nullptr;
}

LevelWays* CoinChime::road() const {
    PlayerMovement* car = movement.get();
    engine::Transform* root = car ? car->waysContain.get() : nullptr;
    return root ? root->gameObject().getComponent<LevelWays>() : nullptr;
}

void CoinChime::gather() {
    gathered_ = true;
    LevelWays* ways = road();
    // A road laid as the car goes: its coins change, and only those of the song playing are on
    // the clock (the next song's beats count from its own start).
    seenRevision_ = ways ? ways->revision : 0;
    seenSong_ = ways ? ways->songPlaying : 0;
    std::vector<Beat> before;
    before.swap(beats_);
    const std::vector<Coin*> coins = ways ? ways->gameObject().getComponentsInChildren<Coin>(true)
                                          : gameObject().world().findObjectsOfType<Coin>(true);
    for (Coin* coin : coins) {
        if (coin->song != seenSong_) continue;
        // A coin without a live trigger is never eaten.
        auto* box = coin->gameObject().getComponent<engine::BoxCollider2D>();
        if (!box || !box->enabled) continue;
        Beat b;
        b.coin = engine::Ref<Coin>(coin);
        b.time = coin->timeLine;
        // One timed already keeps its chime.
        for (const Beat& old : before)
            if (old.coin.get() == coin) {
                b.id = old.id;
                b.timed = old.timed;
            }
        beats_.push_back(b);
    }
    std::sort(beats_.begin(), beats_.end(), [](const Beat& a, const Beat& b) { return a.time < b.time; });
}

void CoinChime::takeBack(engine::AudioSource* music) {
    if (!anyTimed_) return;
    anyTimed_ = false;
    for (Beat& b : beats_) {
        if (b.timed && music) music->cancelOneShot(b.id);  // one already sounding plays on
        b.timed = false;
        b.id = 0;
    }
}

void CoinChime::onUpdate() {
    if (!on_ || !chime) return;
    engine::AudioSource* music = song();
    PlayerMovement* car = movement.get();
    const bool driving = music && music->isPlaying() && car && car->isStarted && !car->endGame();
    if (!driving) {
        takeBack(music);
        return;
    }
    if (LevelWays* ways = road(); !gathered_ || (ways && (ways->revision != seenRevision_ || ways->songPlaying != seenSong_)))
        gather();
    const double now = music->timeAsDouble();
    auto from = std::upper_bound(beats_.begin(), beats_.end(), now, [](double t, const Beat& b) { return t < b.time; });
    for (auto it = from; it != beats_.end() && it->time <= now + kAheadSeconds; ++it) {
        if (it->timed || !it->coin) continue;  // timed already, or eaten
        it->id = music->playOneShotAt(chime, it->time, volume);
        it->timed = true;
        anyTimed_ = true;
    }
}

void CoinChime::eaten(const CoinPickup& pickup) {
    if (!on_ || !chime) return;
    engine::AudioSource* music = song();
    if (!music) return;
    auto it = std::find_if(beats_.begin(), beats_.end(), [&](const Beat& b) { return b.time == pickup.timeLine; });
    if (it != beats_.end() && it->timed) return;
    // Not timed: on its beat if that is still ahead (the voice plays a passed moment at once).
    int id = music->playOneShotAt(chime, pickup.timeLine, volume);
    if (it != beats_.end()) {
        it->id = id;
        it->timed = true;
        anyTimed_ = true;
    }
}

int CoinChime::timedCount() const {
    return static_cast<int>(std::count_if(beats_.begin(), beats_.end(), [](const Beat& b) { return b.timed; }));
}
