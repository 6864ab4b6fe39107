#include "crosspromo/CountryLookup.h"

#include "CrossPromoFixture.h"
#include "LoopbackHttpServer.h"
#include "TestDataFolder.h"
#include "engine/HttpClient.h"
#include "engine/PreferenceStore.h"

namespace {

std::string answer(const std::string& status, const std::string& components) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse>\n <status>" + status + "</status>\n <result>\n" +
           components + " </result>\n</GeocodeResponse>\n";
}

std::string component(const std::string& longName, const std::string& shortName, const std::string& type) {
    return "  <address_component><long_name>" + longName + "</long_name><short_name>" + shortName +
           "</short_name><type>" + type + "</type><type>political</type></address_component>\n";
}

const std::string kVietnam = answer("OK", "  <formatted_address>Hanoi</formatted_address>\n" +
                                              component("Hanoi", "Hanoi", "locality") +
                                              component("Vietnam", "VN", "country"));

LoopbackHttpServer::Route trickled(const std::string& body) {
    LoopbackHttpServer::Route r{200, body};
    r.trickleMs = 5;
    return r;
}

class GetCountryTest : public CrossPromoFixture {
protected:
    GetCountryTest() {
        setting("crosspromo.geocodeUrl", server.url(""));
        setting("location.sim.position", "21.0285,105.8542");
        setting("location.sim.startSeconds", "2.5");
    }
    // Runs the lookup to its end, frame by frame (0.1 s each), waiting on the request's socket.
    void runLookup() {
        auto& g = CountryLookup::Instance(world);
        auto& http = world.service<engine::HttpClient>();
        engine::RoutineHandle r = g.startRoutine(g.getGeographicalCoordinatesRoutine());
        for (int i = 0; i < 5000 && r.running(); ++i) {
            if (http.activeCount() > 0) http.waitForActivity(20);
            world.step(0.1f);
        }
        ASSERT_FALSE(r.running());
    }
    std::string stored() { return data.store().getString("CountryOfDevice"); }

    TestDataFolder data;
    LoopbackHttpServer server;
};

}  // namespace

TEST_F(GetCountryTest, StoresTheCountryTheAnswerNames) {
    server.route("/maps/api/geocode/xml", {200, kVietnam});
    runLookup();
    EXPECT_EQ(stored(), "VN");
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/maps/api/geocode/xml?latlng=21.0285,105.8542&sensor=true"});
    EXPECT_EQ(platform().location().status(), engine::LocationStatus::Stopped);
    for (auto* line : {"[CrossPromotion: ] Location 0 : ", "[CrossPromotion: ] Location 1 : ",
                       "[CrossPromotion: ] Location 2 : ", "[CrossPromotion: ] Location 3 : "})
        EXPECT_EQ(log.count(line), 1u) << line;
}

// Each answer that does not name a country: nothing stored, one line in the log saying why.
TEST_F(GetCountryTest, BadAnswersStoreNothingAndLogOneLine) {
    struct Case {
        std::string name;
        LoopbackHttpServer::Route route;
        std::string why;
    } cases[] = {
        {"not xml", {200, "{\"status\": \"OK\"}"}, "not XML"},
        {"no status", {200, "<GeocodeResponse><result>" + component("Vietnam", "VN", "country") + "</result></GeocodeResponse>"}, "no status"},
        {"status not OK", {200, answer("ZERO_RESULTS", "")}, "status is \"ZERO_RESULTS\""},
        {"no result", {200, "<GeocodeResponse><status>OK</status></GeocodeResponse>"}, "no result"},
        {"no country", {200, answer("OK", component("Hanoi", "Hanoi", "locality"))}, "names no country"},
        {"country without short name", {200, answer("OK", component("Hanoi", "HN", "locality") +
                                                           "<address_component><type>country</type></address_component>")},
         "names no country"},
        {"over 1 MiB", {200, answer("OK", component("Vietnam", "VN", "country") + std::string(1 << 20, ' '))}, "limit"},
        // A country code is two capital letters; anything else would be stored and shown raw.
        {"three letters", {200, answer("OK", component("Vietnam", "VNM", "country"))}, "\"VNM\" is not two letters A-Z"},
        {"lower case", {200, answer("OK", component("Vietnam", "vn", "country"))}, "not two letters A-Z"},
        {"an entity", {200, answer("OK", component("Vietnam", "&amp;x", "country"))}, "\"&x\" is not two letters"},
        {"terminal escapes", {200, answer("OK", component("Vietnam", "\x1b[2J", "country"))}, "\"\\x1b[2J\""},
        {"long text", {200, answer("OK", component("Vietnam", std::string(300000, 'A'), "country"))}, "(300000 bytes)"},
        {"server error", {503, "busy"}, "HTTP 503"},
        // Last: the test server answers one connection at a time. A byte every few milliseconds
        // never stalls; the lookup's deadline (frame time) ends it.
        {"trickled past 20 s", trickled(kVietnam + std::string(20000, ' ')), "not finished within 20 s"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/maps/api/geocode/xml", c.route);
        log.clear();
        runLookup();
        EXPECT_EQ(stored(), "");
        size_t lines = 0;
        for (auto& l : log.lines())
            if (l.level != engine::LogLevel::Info) {
                ++lines;
                EXPECT_NE(l.text.find(c.why), std::string::npos) << l.text;
            }
        EXPECT_EQ(lines, 1u);
    }
}

// The service gets twenty one-second waits; ready during the twentieth is too late.
TEST_F(GetCountryTest, LocationServiceGetsTwentyWaits) {
    server.route("/maps/api/geocode/xml", {200, kVietnam});
    setting("location.sim.startSeconds", "19.5");
    runLookup();
    EXPECT_EQ(CountryLookup::Instance(world).waitsLeft(), 0);
    EXPECT_TRUE(server.targets().empty());
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(log.count("[CrossPromotion: ] Location 3 : "), 0u);

    setting("location.sim.startSeconds", "18.5");
    runLookup();
    EXPECT_EQ(CountryLookup::Instance(world).waitsLeft(), 1);
    EXPECT_EQ(stored(), "VN");
}

TEST_F(GetCountryTest, NoPositionOrUnsafeServiceMakesNoRequest) {
    server.route("/maps/api/geocode/xml", {200, kVietnam});
    struct Case {
        const char* position;
        const char* url;
    } cases[] = {
        {"", nullptr},                              // no position: the service fails
        {"95,10", nullptr},                         // malformed: fails, with a warning
        {"21,105", "http://geocode.example.test"},  // plain http off loopback
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.position);
        setting("location.sim.position", c.position);
        if (c.url) setting("crosspromo.geocodeUrl", c.url);
        runLookup();
        EXPECT_TRUE(server.targets().empty());
        EXPECT_EQ(stored(), "");
    }
}
