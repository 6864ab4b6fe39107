// Where a sound starts, to a fraction of a millisecond: the audible attack nearest a moment. The
// measure is the short-time energy of the signal's change (a first difference, so an attack
// stands out from a held note); an attack is where that energy climbs well above what came just
// before, and its moment is where the climb first passes a quarter of the way to its peak.
#pragma once
#include <optional>
#include <vector>

namespace import {

struct Attack {
    double seconds = 0;   // its start
    double strength = 0;  // peak change energy over what came before (>= kMinRise)
    double level = 0;     // its peak change energy
};

class AttackFinder {
public:
    // A rise of less than this over what came before is not heard as an attack.
    static constexpr double kMinRise = 4.0;

    AttackFinder(const std::vector<float>& samples, int rate);

    // The attack that best answers `near`: among those starting within `reach` seconds either side,
    // the strongest, nearer ones preferred; none when nothing there rises enough or is loud enough
    // to hear against the song.
    std::optional<Attack> nearest(double near, double reach = 0.030) const;

    // How strongly the sound swells at each millisecond of the song (0 where it does not), by its
    // energy's rise and loudness: for lining a beat grid up with the song.
    std::vector<float> strengthPerMs() const;

    // The song's typical loud change energy (a high percentile), what "loud enough" is against.
    double songLevel() const { return songLevel_; }

private:
    double energy(long start, long window) const;
    double strength(double rise, double level) const;  // how an attack ranks: its rise, by loudness  // mean change energy over [start, start + window)

    const std::vector<float>& samples_;
    double rate_;
    double songLevel_ = 0;
};

}  // namespace import
