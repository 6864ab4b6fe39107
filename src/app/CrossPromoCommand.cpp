// `beatsling crosspromo [--country]`: runs the cross-promotion client headless as a host would:
// initialise, show each kind of advert once, and with --country the country lookup. The desktop
// has no cross-promotion plugin, so a stand-in class answers the calls the way the plugin's
// events are documented; the output is what it received and what the client stored.
#include <iostream>
#include <memory>
#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/writer.h>
#include <string>
#include <vector>

#include "app/Command.h"
#include "crosspromo/InHouseCrossPromotionAndroid.h"
#include "crosspromo/CountryLookup.h"
#include "crosspromo/InHouseCrossPromotionHelper.h"
#include "crosspromo/InHouseEventCallback.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Startup.h"
#include "engine/World.h"
#include "engine/sim/DevicePlatformSimulation.h"

namespace {

using E = InHouseEventCallback;

// Plays the plugin's part on the simulated bridge: it notes every static call with its arguments
// and answers the initialise and show calls with a fixed run of events.
struct StandInPlugin : engine::sim::NativePluginClass {
    struct Call {
        std::string method;
        std::vector<std::string> args;
    };
    // Not owned, and null until runCrossPromo sets it; send uses it unchecked, so it must be set
    // before the class is registered.
    engine::sim::SimPluginBridge* bridge = nullptr;
    std::vector<Call> calls;

    void send(std::initializer_list<const char*> events) {
        // Events go out under the package class name, the same name the receiver in runCrossPromo
        // listens on.
        for (auto* e : events) bridge->send(InHouseCrossPromotionAndroid::PackageClassName, e);
    }
    std::string callStatic(const std::string& method, const std::vector<std::string>& args) override {
        calls.push_back({method, args});
        if (method == "InitialAds") send({E::Cpro_loaded, E::fullads_init, E::videoads_init});
        if (method == "ShowIntertitialAds") send({E::fullads_show, E::fullads_end, E::fullads_close});
        if (method == "ShowRewardAds") send({E::videoads_show, E::videoads_end, E::videoads_close});
        if (method == "ShowBannerAds") send({E::bannerads_show, E::bannerads_close});
        // ActiveGame is the one call answered with a value; the others get an empty string.
        return method == "ActiveGame" ? "0" : "";
    }
};

// Sets up the bridge first, then drives the client step by step on a fixed 1/60 s clock, and
// prints everything at the end as one JSON object.
void runCrossPromo(bool country) {
    engine::startup();
    engine::log::setStderrEnabled(false);
    engine::World world;
    auto& platform = world.service<engine::sim::DevicePlatformSimulation>();
    auto plugin = std::make_shared<StandInPlugin>();
    plugin->bridge = &platform.bridge();
    platform.bridge().registerClass(InHouseCrossPromotionAndroid::PackageClassName, plugin);
    std::vector<std::string> events;
    // Collects the raw events for the output, separately from what the client makes of them.
    platform.bridge().addReceiver(InHouseCrossPromotionAndroid::PackageClassName, nullptr,
                                  [&](const std::string& m) { events.push_back(m); });
    auto& http = world.service<engine::HttpClient>();
    const float dt = 1.0f / 60;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) world.step(dt);
    };

    auto& helper = InHouseCrossPromotionHelper::Instance(world);
    helper.Initialize();
    frames(2);  // the advertising identifier's answer
    // The routine is started on the helper and advances as the world steps. at(0) throws if
    // Initialize left no interstitial provider.
    engine::RoutineHandle init = helper.startRoutine(helper.interstitialProviders.at(0)->Initialize());
    // At most 600 steps, 10 s of game time, so an initialisation that never ends cannot hang the
    // command.
    for (int i = 0; i < 600 && init.running(); ++i) world.step(dt);
    // The completions are left empty because the output is built from the recorded calls and
    // events. The two frames after each show give its answers time to be handled before the next
    // kind is asked for.
    helper.ShowInterstitialAds([](bool) {});
    frames(2);
    helper.ShowRewardVideoAds([](bool) {});
    frames(2);
    helper.ShowRewardBannerAds([](bool) {});
    frames(2);

    std::string stored;
    if (country) {
        auto& lookup = CountryLookup::Instance(world);
        engine::RoutineHandle r = lookup.startRoutine(lookup.getGeographicalCoordinatesRoutine());
        // The waits are game time; the request is real time, bounded by the client's own limits.
        while (r.running()) {
            // While a request is open, this waits for the network between steps; otherwise the
            // loop would race through game time long before a real answer could arrive.
            if (http.activeCount() > 0) http.waitForActivity(10);
            world.step(dt);
        }
    }
    // Read even without --country, so a country already in the store is printed too.
    stored = engine::PreferenceStore::get().getString(CountryLookup::Instance(world).CountryOfDevice);

    const std::string key = helper.GetSecretKey();
    rapidjson::OStreamWrapper out(std::cout);
    rapidjson::Writer<rapidjson::OStreamWrapper> w(out);
    w.StartObject();
    w.Key("calls");
    w.StartArray();
    for (auto& c : plugin->calls) {
        w.StartObject();
        w.Key("method");
        w.String(c.method.c_str(), static_cast<rapidjson::SizeType>(c.method.size()));
        w.Key("args");
        w.StartArray();
        for (auto& a : c.args) {
            // Arguments are passed through BlankSecret with the client's key, not printed as
            // recorded; keep this for any new output of them.
            std::string shown = InHouseCrossPromotionHelper::BlankSecret(a, key);
            w.String(shown.c_str(), static_cast<rapidjson::SizeType>(shown.size()));
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("events");
    w.StartArray();
    for (auto& e : events) w.String(e.c_str(), static_cast<rapidjson::SizeType>(e.size()));
    w.EndArray();
    w.Key("country");
    // An empty string means no country is stored, which the output shows as null.
    if (stored.empty())
        w.Null();
    else
        w.String(stored.c_str(), static_cast<rapidjson::SizeType>(stored.size()));
    w.EndObject();
    std::cout << "\n";
}

app::CommandRegistration registration([](CLI::App& root) {
    auto* cmd = root.add_subcommand("crosspromo", "Run the cross-promotion client as a host would and print what it did");
    // Shared with the callback because the parser sets the flag after this function has returned.
    auto country = std::make_shared<bool>(false);
    cmd->add_flag("--country", *country, "also run the country lookup");
    // Leaves commandStatus alone, so the command ends with 0 unless something throws.
    cmd->callback([country] { runCrossPromo(*country); });
});

}  // namespace
