// Which colliders meet which. The car's full body meets the road's walls only; a small probe at
// the car's centre alone meets the road's triggers, so a coin counts when the car's centre reaches
// it, not when its nose first brushes it (a nose-first pickup reads every coin early by half the
// car's length over its speed, over 100 ms).
#pragma once
#include <cstdint>

namespace scenes {

constexpr uint16_t kLayerRoadWall = 0x0001;  // the engine's default category: walls need no setting
constexpr uint16_t kLayerCarBody = 0x0002;
constexpr uint16_t kLayerRoadTrigger = 0x0004;
constexpr uint16_t kLayerCarProbe = 0x0008;

}  // namespace scenes
