// `beatsling crosspromo --country` as a host script runs it, against a loopback geocoding
// service of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "LoopbackHttpServer.h"
#include "TestDataFolder.h"

namespace {
// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// check on its text.
std::string slurp(const std::string& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(CrossPromoCommand, PrintsWhatThePluginGotAndTheStoredCountry) {
    TestDataFolder data;
    LoopbackHttpServer server;
    server.route("/maps/api/geocode/xml",
                 {200, "<GeocodeResponse><status>OK</status><result><address_component><long_name>Vietnam</long_name>"
                       "<short_name>VN</short_name><type>country</type></address_component></result></GeocodeResponse>"});
    const std::string dir = data.path().string();
    std::string cmd = "cd '" + dir + "' && BEATSLING_DATA_FOLDER='" + dir + "/run' BEATSLING_DEVICE_SIM_ADVERTISINGID=ADS-9 " +
                      "BEATSLING_CROSSPROMO_ANDROIDSECRETKEY='t0p;s3cret' BEATSLING_CROSSPROMO_GEOCODEURL='" + server.url("") +
                      "' BEATSLING_LOCATION_SIM_POSITION=21.0285,105.8542 BEATSLING_LOCATION_SIM_STARTSECONDS=0.5 '" +
                      BEATSLING_EXE + "' crosspromo --country >out.txt 2>err.txt";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << slurp(dir + "/err.txt");
    const std::string out = slurp(dir + "/out.txt");
    auto j = nlohmann::json::parse(out);
    std::vector<std::string> methods;
    for (auto& c : j["calls"]) methods.push_back(c["method"]);
    EXPECT_EQ(methods, (std::vector<std::string>{"ActiveGame", "SetAdsId", "InitialAds", "ShowIntertitialAds",
                                                 "ShowRewardAds", "ShowBannerAds"}));
    std::string params = j["calls"][0]["args"][0];
    EXPECT_EQ(params.rfind("ADS-9;", 0), 0u) << params;
    EXPECT_NE(params.find(";;True;"), std::string::npos) << "key field blanked: " << params;
    EXPECT_EQ(params.substr(params.size() - 3), ";;;");
    EXPECT_EQ(j["calls"][2]["args"], nlohmann::json::array({""}));
    EXPECT_EQ(j["events"].front(), "Cpro_loaded");
    EXPECT_EQ(j["country"], "VN");
    EXPECT_EQ(server.targets().size(), 1u);
    std::string log;
    for (auto& e : std::filesystem::directory_iterator(dir + "/run"))
        if (e.path().extension() == ".log") log += slurp(e.path().string());
    EXPECT_NE(log.find("[CrossPromotion: ] params 2 ADS-9;"), std::string::npos);
    for (const std::string& text : {out, log, slurp(dir + "/err.txt")})
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;  // the key holds the field separator
}
