/*
 * Turns the device's position into a stored two-letter country code. The coroutine starts the
 * location service, polls it until it leaves its initialising state or the waits run out, puts the
 * position into a geocoding URL and polls the transfer once a frame. CountryOf then picks the code
 * out of the XML body. A step that fails ends the coroutine early, so the preference write is
 * reached just when the steps before it succeeded.
 */
#include "crosspromo/CountryLookup.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <pugixml.hpp>

#include "common/WorldInstance.h"
#include "engine/HttpClient.h"
#include "engine/LocationService.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/QuotedText.h"
#include "engine/Settings.h"
#include "engine/World.h"

namespace {

// The shortest text that reads back as the same number ("21.0285", "105.8542").
std::string decimal(double v) {
    // The shortest form of a double takes at most 24 characters, so 64 leave room and the error
    // code in r is not tested. to_chars writes no terminating zero, hence the length taken from
    // r.ptr. It also ignores the locale, so the decimal sign in the URL stays a point.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool named(const pugi::xml_node& n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// The text of every text node under `n`, in document order.
std::string innerText(const pugi::xml_node& n) {
    std::string out;
    for (auto d : n.select_nodes(".//text()")) out += d.node().value();
    return out;
}

// Searches depth-first below `root`, not `root` itself, and returns a null node, which tests
// false, when no element matches.
pugi::xml_node firstElement(const pugi::xml_node& root, const char* name) {
    return root.find_node([name](const pugi::xml_node& n) { return named(n, name); });
}

const char* kPrefix = "[CrossPromotion: ] ";

}  // namespace

CountryLookup& CountryLookup::Instance(engine::World& world) {
    if (auto* g = of(world)) return *g;
    auto& o = world.createObject("InHouseCrossPromotionGetCountry");
    return o.addComponent<CountryLookup>();
}

CountryLookup* CountryLookup::of(const engine::World& world) { return WorldInstance<CountryLookup>::in(world); }

void CountryLookup::onCreate() {
    engine::World& world = gameObject().world();
    // A second component gives up its whole game object and returns before serving, so the first
    // one stays the world's instance.
    if (auto* serving = of(world); serving && serving != this) {
        world.destroy(gameObject());
        return;
    }
    WorldInstance<CountryLookup>::serve(world, this);
}

void CountryLookup::GeographicalCoordinates() {
    engine::log::info("[CrossPromotion: ] Location -3 : ");
}

std::optional<std::string> CountryLookup::CountryOf(const std::string& xml, std::string& why) {
    pugi::xml_document doc;
    auto parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed || !doc.document_element()) {
        why = std::string("the answer is not XML (") + parsed.description() + " at byte " +
              std::to_string(parsed.offset) + ")";
        return std::nullopt;
    }
    pugi::xml_node status = firstElement(doc, "status");
    if (!status) {
        why = "the answer has no status";
        return std::nullopt;
    }
    std::string statusText = innerText(status);
    if (statusText != "OK") {
        // The status comes from the network, so the excerpt is cut to 64 bytes to bound the log
        // line.
        why = "the answer's status is \"" + statusText.substr(0, 64) + "\"";
        return std::nullopt;
    }
    pugi::xml_node result = firstElement(doc, "result");
    if (!result) {
        why = "the answer has no result";
        return std::nullopt;
    }
    // Looks at the direct children of the first result. Name and type are gathered over the whole
    // component before either is judged, so their order does not matter: short_name "VN" with
    // types "country" and "political" yields "VN", while a component with no "country" type is
    // skipped.
    for (auto component : result.children()) {
        if (!named(component, "address_component")) continue;
        std::optional<std::string> shortName;
        bool isCountry = false;
        for (auto c : component.children()) {
            if (named(c, "short_name")) shortName = innerText(c);
            if (named(c, "type") && innerText(c) == "country") isCountry = true;
        }
        if (!isCountry) continue;
        // A country component without a short name ends the search and is reported as naming no
        // country.
        if (!shortName || shortName->empty()) break;
        // The code is stored and shown later: anything but two capital letters is no country code.
        const std::string& code = *shortName;
        if (code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z') return code;
        why = "the answer's country code " + engine::quotedExcerpt(code) + " is not two letters A-Z";
        return std::nullopt;
    }
    why = "the answer names no country";
    return std::nullopt;
}

engine::Routine CountryLookup::getGeographicalCoordinatesRoutine() {
    engine::LocationService& location = engine::locationService();
    engine::log::info("[CrossPromotion: ] Location 0 : ");
    location.start();
    // Each turn of the loop waits one second, so a service that stays in its initialising state is
    // given up after about 20 seconds.
    waitsLeft_ = 20;
    engine::log::info("[CrossPromotion: ] Location 1 : ");
    while (location.status() == engine::LocationStatus::Initializing && waitsLeft_ > 0) {
        co_await engine::Wait(1.0f);
        --waitsLeft_;
    }
    engine::log::info("[CrossPromotion: ] Location 2 : ");
    // A service that is not running (failed, or stopped under us) has no position to give.
    if (waitsLeft_ <= 0 || location.status() != engine::LocationStatus::Running) {
        location.stop();
        co_return;
    }
    engine::log::info("[CrossPromotion: ] Location 3 : ");
    // The reading is taken before the service is stopped; the log line and the URL below both use
    // this one reading.
    const engine::LocationData d = location.lastData();
    engine::log::info("[CrossPromotion: ] Location: " + decimal(d.latitude) + " " + decimal(d.longitude) + " " +
                      decimal(d.altitude) + " " + decimal(d.horizontalAccuracy) + " " + decimal(d.timestamp));
    location.stop();

    std::string base = world().settings().getString("crosspromo.geocodeUrl", kDefaultGeocodeUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.rfind("https://", 0) != 0 && !engine::HttpClient::isLoopbackHttp(base + "/")) {
        engine::log::warning(std::string(kPrefix) + "setting crosspromo.geocodeUrl: \"" + base +
                             "\" is neither an https:// URL nor an http:// one on a loopback address; no lookup");
        co_return;
    }
    // Latitude comes first, as in "latlng=21.0285,105.8542".
    engine::HttpRequest request(base + "/maps/api/geocode/xml?latlng=" + decimal(d.latitude) + "," +
                                decimal(d.longitude) + "&sensor=true");
    request.maxBytes = kMaxAnswerBytes;
    request.deadlineSeconds = kLookupDeadlineSeconds;
    auto& http = gameObject().world().service<engine::HttpClient>();
    engine::HttpTransfer transfer = http.get(std::move(request));
    while (!transfer.done()) co_await engine::NextFrame();
    // The result is read once done() holds; until then the coroutine yields every frame, so the
    // game keeps running.
    engine::HttpResult answer = transfer.result();
    if (!answer.ok) {
        engine::log::warning(std::string(kPrefix) + "country lookup failed: " + answer.error);
        co_return;
    }
    std::string why;
    auto country = CountryOf(answer.body, why);
    if (!country) {
        engine::log::warning(std::string(kPrefix) + "country lookup: " + why);
        co_return;
    }
    world().preferences().setString(CountryOfDevice, *country);
}
