// The device's country: the location service's position, sent to the reverse-geocoding service,
// whose XML answer names the country; its two-letter code is stored in the preference store.
// Nothing in the game starts the lookup; a host runs getGeographicalCoordinatesRoutine().
//
// Setting crosspromo.geocodeUrl: the service's base URL (an https:// URL, or an http:// one on a
// loopback address for tests and local services). An answer over kMaxAnswerBytes, or not whole
// within kLookupDeadlineSeconds, is refused.
// A failed request or an answer that does not name a country stores nothing and logs one line.
#pragma once
#include <optional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace engine {
class World;
}  // namespace engine

class CountryLookup : public engine::Behaviour {
public:
    // The serving one of `world` (the class's `instance`), or none.
    static CountryLookup* of(const engine::World& world);
    static CountryLookup& Instance(engine::World& world);

    static constexpr const char* kDefaultGeocodeUrl = "https://maps.googleapis.com";
    static constexpr uint64_t kMaxAnswerBytes = 1u << 20;
    // The whole lookup, however slowly the answer trickles in.
    static constexpr double kLookupDeadlineSeconds = 20;

    std::string CountryOfDevice = "CountryOfDevice";

    void onCreate() override;

    void GeographicalCoordinates();
    engine::Routine getGeographicalCoordinatesRoutine();

    int waitsLeft() const { return waitsLeft_; }

    // The country code an answer names, or nullopt with the reason in `why`.
    static std::optional<std::string> CountryOf(const std::string& xml, std::string& why);

private:
    int waitsLeft_ = 20;
};
