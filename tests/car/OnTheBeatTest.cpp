// The car meets its coins on their beats: at a loop's exit only the exit
// straight paces it (and the entry straight is back after a revive before the
// loop), a sling exit with no coin left drives on at the run speed, with the
// song's pitch raised by the speed ramp the pace is taken in game seconds over
// the distance along the road, a pace ends at its coin, and a coin or a
// speed-up run met within a physics step counts from the moment the car's
// centre got there.
#include <cmath>
#include <memory>

#include "ScopedPlatform.h"
#include "car/CarCollider.h"
#include "car/CarRig.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/openal/OpenALAudio.h"
#include "engine/Physics2D.h"
#include "music/SoundManager.h"
#include "track/CircleWay.h"
#include "track/Coin.h"

using car_test::CarRig;
using engine::Vector2;

class OnTheBeatTest : public car_test::CarTest {};

namespace {
// The level's song, playing at `time` with `pitch`, as the music player holds
// it.
engine::AudioSource &playSong(CarRig &rig, float time, float pitch = 1) {
  engine::GameObject &player = rig.world().createObject("Music");
  auto &song = player.addComponent<engine::AudioSource>();
  song.setClip(std::make_shared<engine::AudioClip>("song", 10.0f));
  player.addComponent<SoundManager>().music = &song;
  rig.frames(1); // the player's start hook stops the song: play it after that
  song.setPitch(pitch);
  song.setTime(time);
  song.play();
  return song;
}
// Puts the song at `time` where the car's body stands (the latest physics
// step), which is when the pacing reads it.
void setSongAtTheCar(engine::AudioSource &song, float time) {
  engine::AtPhysicsMoment atBody;
  song.setTime(time);
}
} // namespace

TEST_F(OnTheBeatTest, AtALoopsExitOnlyTheExitStraightIsFoundUntilARevive) {
  CarRig rig("line,rCircle,line,line");
  CircleWay *loop = rig.road.root()->getComponentInChildren<CircleWay>(true);
  ASSERT_TRUE(loop && loop->firstWay && loop->endWay && loop->driftPoint);
  engine::Transform &entry = loop->firstWay->transform();
  engine::Transform &exit = loop->endWay->transform();
  // On the exit straight, 1.3 units before its centre, next to the crossing:
  // the entry straight's centre is the nearer one here.
  const Vector2 exitDir = loop->driftPoint->direction;
  const Vector2 at = exit.position().xy() - exitDir * 1.3f;
  ASSERT_LT((entry.position().xy() - at).magnitude(),
            (exit.position().xy() - at).magnitude());

  struct Step {
    const char *what;
    void (*act)(CircleWay &);
    engine::Transform *expected;
  } steps[] = {
      {"on the entry side", [](CircleWay &) {}, &entry},
      {"after the first tie to the last anchor",
       [](CircleWay &c) { c.driftPoint->firstTouchAction.invoke(); }, &exit},
      {"after a revive before the loop",
       [](CircleWay &c) { c.driftPoint->reviveAction.invoke(); }, &entry},
      {"tied again after the revive",
       [](CircleWay &c) { c.driftPoint->firstTouchAction.invoke(); }, &exit},
  };
  for (const Step &s : steps) {
    s.act(*loop);
    rig.place(at, exitDir * 7);
    rig.car->wayPass = entry.siblingIndex();
    EXPECT_EQ(rig.car->SearchingStraight(), s.expected) << s.what;
  }
}

TEST_F(OnTheBeatTest, ASlingExitWithNoCoinLeftDrivesOnAtTheRunSpeed) {
  // The only beat falls on the first straight: nothing is left to pace by after
  // the bend.
  for (float exitSpeed : {10.0f, 4.0f}) {
    CarRig rig("line,left,line,line", {road_test::beat(2.0f)});
    for (Coin *coin : rig.road.root()->getComponentsInChildren<Coin>(true))
      rig.world().destroy(coin->gameObject());
    rig.frames(1);
    // Leaving the bend travelling left, on the straight after it (centre line y
    // = 14.557).
    rig.place({-4, 14.557f}, {-exitSpeed, 0});
    rig.car->carDirection = {-1, 0};
    rig.car->AfterDrift({-1, 0}, {-1, 0}, false);
    rig.frames(12); // inside the 20 exit steps, before the centring takes over
    EXPECT_NEAR(rig.body().velocity().x, -rig.speed(), 1e-3f)
        << "released at " << exitSpeed;
  }
}

TEST_F(OnTheBeatTest, ThePaceMeetsTheBeatInSongTimeAtARaisedPitch) {
  // Off the centre line the car still has only the 3 units along the road to
  // cover: the coin's bar spans the road.
  struct Case {
    float pitch, offCentre;
  } cases[] = {{1.0f, 0}, {1.27f, 0}, {1.27f, 0.4f}};
  for (const Case &c : cases) {
    const float pitch = c.pitch;
    // A coin on the first straight at song time 2.4 s, the car 3 units before
    // it.
    CarRig rig("line,line", {road_test::beat(2.4f)});
    engine::AudioSource &song = playSong(rig, 1.9f, pitch);
    rig.speed() = PlayerMovement::speedDefault * pitch;
    Coin *coin = rig.road.root()->getComponentInChildren<Coin>(true);
    ASSERT_TRUE(coin);
    const float coinY = coin->transform().position().y;
    rig.place({c.offCentre, coinY - 3}, {0, rig.speed()});
    rig.car->wayPass = 0;
    auto state = std::make_shared<DriftVelocityState>();
    state->direct = {0, 1};
    rig.car->CenterStepForTest(state);
    // When the car got to the coin: the song where the body last stood, less
    // the time it took from the coin to there.
    float reached = -1;
    for (int f = 0; f < 120 && reached < 0; ++f) {
      rig.frames(1);
      const float past = rig.carTransform().position().y - coinY;
      if (past >= 0) {
        engine::AtPhysicsMoment atBody;
        reached = song.time() - past / rig.body().velocity().y * pitch;
      }
    }
    ASSERT_GE(reached, 0) << "pitch " << pitch;
    EXPECT_NEAR(reached, 2.4f, 1e-3f) << "pitch " << pitch << ", "
                                      << c.offCentre << " off the centre line";
  }
}

// The centring step paces once per coin: again when the coin it paced toward is
// gone, and at the run speed where the next coin cannot pace the car (the
// straight's centre is behind it).
TEST_F(OnTheBeatTest, TheCentringPacesAgainForEachNextCoin) {
  // Coins at 2.0 s and 2.3 s on the first straight (centre y = 8.853), one each
  // side of it.
  {
    CarRig rig("line,line", {road_test::beat(2.0f), road_test::beat(2.3f)});
    engine::AudioSource &song = playSong(rig, 1.7f);
    auto coins = rig.road.root()->getComponentsInChildren<Coin>(true);
    ASSERT_EQ(coins.size(), 2u);
    const float y0 = coins[0]->transform().position().y,
                y1 = coins[1]->transform().position().y;
    auto state = std::make_shared<DriftVelocityState>();
    state->direct = {0, 1};
    struct Step {
      const char *what;
      float carY, songTime, velocityBefore;
      bool eatFirst;
      float expected;
    } steps[] = {
        {"first step: paced to the first coin", y0 - 2.1f, 1.7f, 5, false,
         2.1f / 0.3f},
        {"same coin later: nothing changes", y0 - 1.5f, 1.8f, 5, false, 5},
        {"next coin, centre ahead: paced to it", y0 - 0.2f, 2.0f, 5, true,
         (y1 - y0 + 0.2f) / 0.3f},
    };
    for (const Step &s : steps) {
      if (s.eatFirst) {
        rig.world().destroy(coins[0]->gameObject());
        rig.frames(1);
      }
      rig.place({0, s.carY}, {0, s.velocityBefore});
      setSongAtTheCar(song, s.songTime);
      rig.car->wayPass = 0;
      rig.car->CenterStepForTest(state);
      EXPECT_NEAR(rig.body().velocity().y, s.expected, 1e-2f) << s.what;
      state->timer2 = 1; // past the first step
    }
  } // one music player at a time
  // Past the straight's centre the next coin cannot pace the car: it drives at
  // the run speed.
  CarRig late("line,line", {road_test::beat(2.0f), road_test::beat(2.3f)});
  engine::AudioSource &lateSong = playSong(late, 2.2f);
  auto lateCoins = late.road.root()->getComponentsInChildren<Coin>(true);
  late.world().destroy(lateCoins[0]->gameObject());
  late.frames(1);
  late.place({0, 9.5f}, {0, 10.5f});
  setSongAtTheCar(lateSong, 2.2f);
  auto lateState = std::make_shared<DriftVelocityState>();
  lateState->direct = {0, 1};
  lateState->timer2 = 1;
  late.car->wayPass = 0;
  late.car->CenterStepForTest(lateState);
  EXPECT_NEAR(late.body().velocity().y, late.speed(), 1e-3f);
}

// A speed-up run takes effect where the car met its triggers, wherever within a
// physics step that was: past the run the car is as far on as a car that sped
// up and slowed down exactly at the run's edges.
TEST_F(OnTheBeatTest, ASpeedUpRunMetWithinAStepCountsFromWhereTheCarMetIt) {
  // Starts a little further back each time, so the edges are met at different
  // shares of a step (one step is 0.14 units at 7 units per second).
  for (float back : {0.0f, 0.035f, 0.07f, 0.105f}) {
    CarRig rig("line,speedup,line,line");
    engine::Transform *fast = nullptr, *slow = nullptr;
    for (engine::Transform *piece : rig.road.root()->transform().children()) {
      if (piece->gameObject().compareTag("endSection")) fast = piece;
      if (piece->gameObject().compareTag("beginSection")) slow = piece;
    }
    ASSERT_TRUE(fast && slow && fast != slow);
    // Each trigger covers its whole piece, 6 long.
    const float fastFrom = fast->position().y - 3,
                slowFrom = slow->position().y - 3;
    const float startY = fastFrom - 1 - back;
    rig.place({0, startY}, {0, rig.speed()});
    rig.car->carDirection = {0, 1};
    const int steps0 = engine::Physics2D::of(rig.world()).stepCount();
    rig.frames(150);
    const float y = rig.carTransform().position().y;
    ASSERT_GT(y, slowFrom + 1) << "back " << back;
    const float moved =
        (engine::Physics2D::of(rig.world()).stepCount() - steps0) * 0.02f *
        rig.speed();
    // The run's stretch is crossed at 3x: it costs a third of the time.
    const float expected = startY + moved + (slowFrom - fastFrom) * 2 / 3;
    EXPECT_NEAR(y, expected, 0.01f) << "back " << back;
  }
}

// The song's time a coin is picked up at is when the car's centre got to the
// coin, wherever within a physics step that was.
TEST_F(OnTheBeatTest, ACoinIsPickedUpAtTheMomentTheCarsCentreIsAtIt) {
  for (float before : {2.0f, 2.05f, 2.1f}) {
    CarRig rig("line,line", {road_test::beat(2.4f)});
    engine::AudioSource &song = playSong(rig, 1.0f);
    Coin *coin = rig.road.root()->getComponentInChildren<Coin>(true);
    ASSERT_TRUE(coin);
    const float coinY = coin->transform().position().y;
    float pickedAt = -1;
    CarEvents::of(rig.world()).coinEaten.add(
        [&](const CoinPickup &p) { pickedAt = p.songTime; });
    rig.place({0, coinY - before}, {0, 7});
    setSongAtTheCar(song, 1.0f);
    rig.frames(30);
    EXPECT_NEAR(pickedAt, 1.0f + before / 7, 5e-4f) << before << " before";
  }
}

// A pace is taken for one coin: once the car reaches that coin it drives at the
// run speed, not at a pace meant for a coin now gone. A car that no pace was
// taken for keeps its speed through a coin.
TEST_F(OnTheBeatTest, APaceEndsAtItsCoin) {
  for (bool paced : {true, false}) {
    CarRig rig("line,line", {road_test::beat(2.0f)});  // before the centre
    engine::AudioSource &song = playSong(rig, 1.0f);
    Coin *coin = rig.road.root()->getComponentInChildren<Coin>(true);
    ASSERT_TRUE(coin);
    const float coinY = coin->transform().position().y;
    // 0.2 units before the coin with its beat 10 ms away: the pace (20 units
    // per second) is cut to the highest the band allows.
    rig.place({0, coinY - 0.2f}, {0, 8});
    rig.car->carDirection = {0, 1};
    setSongAtTheCar(song, 1.99f);
    if (paced) {
      rig.car->wayPass = 0;
      auto state = std::make_shared<DriftVelocityState>();
      state->direct = {0, 1};
      rig.car->CenterStepForTest(state);
      ASSERT_NEAR(rig.body().velocity().y, 1.5f * rig.speed(), 1e-3f);
    }
    engine::Ref<Coin> left(coin);
    rig.frames(6);
    ASSERT_FALSE(left) << "the car has reached the coin";
    EXPECT_NEAR(rig.body().velocity().y, paced ? rig.speed() : 8,
                1e-3f)
        << (paced ? "paced" : "not paced");
  }
}

// The car sets off when its song does: a sound device starts a song only when
// it gets to it, and the car then stands where it would be had it set off with
// the song. On the sound device's own mixer (loopback), run frame by frame.
TEST_F(OnTheBeatTest, TheCarSetsOffWithItsSong) {
  engine::openal::OpenALOptions options;
  options.loopback = true;
  options.loopbackFrequency = 48000;
  auto backend = std::make_unique<engine::openal::OpenALAudio>(options);
  engine::openal::OpenALAudio &device = *backend;
  ScopedPlatform withDevice(ScopedPlatform::headlessWithSound(std::move(backend)));
  {
    CarRig rig("line,line");
    std::vector<float> mixed(static_cast<size_t>(48000 / 60 * 2));
    auto frame = [&] {
      device.render(mixed.data(), 48000 / 60);
      rig.frames(1);
    };
    engine::GameObject &player = rig.world().createObject("Music");
    auto &song = player.addComponent<engine::AudioSource>();
    auto clip = std::make_shared<engine::AudioClip>("song", 10.0f, 44100, 1);
    clip->setSamples(std::vector<float>(441000, 0.0f));
    song.setClip(clip);
    player.addComponent<SoundManager>().music = &song;
    frame();
    const float startY = rig.carTransform().position().y;
    rig.press();
    frame();
    rig.release();
    frame();  // asks for the song
    ASSERT_TRUE(rig.car->isStarted);
    ASSERT_TRUE(song.isPlaying());
    EXPECT_EQ(song.time(), 0.0f) << "the device has not got to the song yet";
    EXPECT_EQ(rig.carTransform().position().y, startY) << "waiting for the song";
    for (int f = 0; f < 20; ++f)
      frame();
    float atSong;
    {
      engine::AtPhysicsMoment atBody;
      atSong = song.time();
    }
    ASSERT_GT(atSong, 0.1f);
    EXPECT_NEAR(rig.carTransform().position().y - startY,
                atSong * rig.speed(), 2e-3f);
    EXPECT_NEAR(rig.body().velocity().y, rig.speed(), 1e-4f);
  }
}
