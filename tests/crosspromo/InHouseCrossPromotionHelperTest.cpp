/*
 * Drives the cross-promotion helper from both ends: what it sends to the native plugin, and what
 * the plugin's messages do to the completions it stores. Initialize() sets up the providers, the
 * first provider's own Initialize routine then makes the opening plugin calls, and a Show call
 * stores a completion and calls the plugin. Messages come back through the bridge, and a matching
 * one runs the stored completion once with true or false. The order matters: a Show before
 * Initialize() finds no provider and throws. The last test checks the blanking of the key on plain
 * strings, without a world.
 */
#include "crosspromo/InHouseCrossPromotionHelper.h"

#include "CrossPromoFixture.h"
#include "crosspromo/LocalAddress.h"
#include "engine/DeviceInfo.h"

namespace {

class HelperTest : public CrossPromoFixture {
protected:
    // Brings the helper to its working state in a fixed order: settings first, then the helper,
    // then two frames, and only then the provider's routine, which gets 15 frames (about 1.5
    // seconds) to finish. Started before the identifier's answer, the routine could run without
    // the identifier.
    InHouseCrossPromotionHelper& initialised(const std::string& adsId) {
        setting("device.sim.advertisingId", adsId);
        setting("crosspromo.androidSecretKey", "k3y-S3cret");
        auto& h = InHouseCrossPromotionHelper::Instance(world);
        h.Initialize();
        frames(2);  // the identifier's answer
        h.startRoutine(h.interstitialProviders.at(0)->Initialize());
        frames(15);
        return h;
    }
};

}  // namespace

TEST_F(HelperTest, IdentifierStepSendsTheParameterStringWithTheKeyBlankedInTheLog) {
    auto& h = initialised("ADS-42");
    const engine::DeviceInfo& d = engine::deviceServices().info();
    const std::string fields = d.bundleIdentifier + ";" + d.version + ";" + d.productName + ";";
    const std::string tail = ";True;" + d.deviceModel + ";" + d.deviceName + ";Desktop;" + d.operatingSystem + ";" +
                             d.systemLanguage + ";192.168.1.5;;;";
    const std::string expected = "ADS-42;" + fields + "k3y-S3cret" + tail;
    const RecordingPlugin::Call* active = plugin->find("ActiveGame");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->args, std::vector<std::string>{expected});
    // The key is blanked, not its field: fields ends with a semicolon and tail starts with one, so
    // the fifth field is empty and those after it keep their places.
    EXPECT_TRUE(log.contains("[CrossPromotion: ] params 2 ADS-42;" + fields + tail));
    for (auto& line : log.texts()) EXPECT_EQ(line.find("k3y-S3cret"), std::string::npos) << line;
    ASSERT_NE(plugin->find("SetAdsId"), nullptr);
    EXPECT_EQ(plugin->find("SetAdsId")->args, std::vector<std::string>{"ADS-42"});
    EXPECT_EQ(plugin->find("InitialAds")->args, std::vector<std::string>{"k3y-S3cret"});
    EXPECT_TRUE(h.IsAdsProviderInitialized("Crosspromotion"));
    EXPECT_FALSE(h.IsAdsProviderInitialized("Other"));
    EXPECT_EQ(h.adsProvidersMap.at("Crosspromotion")->OnRewardedVideoAdEnded.count(), 1u);
}

TEST_F(HelperTest, EmptyIdentifierSendsNothingAndSubscribesNothing) {
    auto& h = initialised("");
    EXPECT_EQ(plugin->find("ActiveGame"), nullptr);
    auto& p = *h.adsProvidersMap.at("Crosspromotion");
    EXPECT_TRUE(p.OnRewardedVideoAdEnded.empty());
    EXPECT_TRUE(p.OnInterstitialClosed.empty());
    // Shows still reach the plugin.
    h.ShowInterstitialAds([](bool) {});
    // The comparison is exact, so this spelling has to stay letter for letter what the helper
    // passes to the bridge.
    EXPECT_EQ(plugin->methods().back(), "ShowIntertitialAds");
}

// The address lookup failing ends the identifier step before the provider is activated.
TEST_F(HelperTest, NoIPv4AddressEndsTheIdentifierStep) {
    resolver->addresses = {{false, "fe80::1"}};
    try {
        LocalAddress::GetLocalIPAddress();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No network adapters with an IPv4 address in the system!");
    }
    // Inside the provider's routine the same failure does not reach the test as an exception: it
    // shows as an Error line and a missing ActiveGame call.
    initialised("ADS-42");
    EXPECT_EQ(plugin->find("ActiveGame"), nullptr);
    bool logged = false;
    for (auto& l : log.lines())
        if (l.level == engine::LogLevel::Error && l.text.find("No network adapters") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
}

// The plugin's messages, as they arrive through the bridge: one-shot completions in the table's
// order, errors with extra text, and errors with nothing stored.
TEST_F(HelperTest, EventMessagesCompleteOnce) {
    auto& h = initialised("ADS-42");
    std::vector<std::string> results;
    // Makes a completion that adds its kind and outcome to one shared list, "video+" for true and
    // "video-" for false, so the order across kinds can be checked too. It holds results by
    // reference and must not run after this test's locals are gone.
    auto recorder = [&](const char* kind) { return [&results, kind](bool ok) { results.push_back(std::string(kind) + (ok ? "+" : "-")); }; };
    int videoInits = 0, fullInits = 0;
    h.OnRewardVideoInitEvent.add([&] { ++videoInits; });
    h.OnInterstitialInitEvent.add([&] { ++fullInits; });

    h.ShowRewardVideoAds(recorder("video"));
    EXPECT_EQ(plugin->methods().back(), "ShowRewardAds");
    // The end message completes the video with true and empties its slot, so the close that
    // follows finds nothing and adds no second entry.
    send("videoads_end");
    send("videoads_close");
    frames(1);
    EXPECT_EQ(results, std::vector<std::string>{"video+"});

    results.clear();
    log.clear();
    h.ShowInterstitialAds(recorder("full"));
    h.ShowRewardVideoAds(recorder("video"));
    // The message is recognised by its start, since text follows the event name. It completes the
    // video with false, while the interstitial waiting beside it is left alone.
    send("videoads_error: no fill (code 3)");
    frames(1);
    EXPECT_EQ(results, std::vector<std::string>{"video-"});
    EXPECT_EQ(log.count("ad request failed to load: videoads_error: no fill (code 3)"), 1u);
    EXPECT_TRUE(static_cast<bool>(h.OnInterstitialClosedEvent)) << "the interstitial's stays stored";
    // The close completes the interstitial with true; the end and the errors after it find empty
    // slots. The count of one below is still the line from the video's error.
    send("fullads_close");
    send("fullads_end");
    send("fullads_error");
    send("videoads_error");
    frames(1);
    EXPECT_EQ(results, (std::vector<std::string>{"video-", "full+"}));
    EXPECT_EQ(linesWith("ad request failed to load"), 1u) << "errors with nothing stored do nothing";

    send("videoads_init");
    send("fullads_init");
    frames(1);
    EXPECT_EQ(videoInits, 1);
    EXPECT_EQ(fullInits, 1);

    // The provider's own relay reaches the same completions.
    h.ShowRewardBannerAds(recorder("banner"));
    h.ShowRewardVideoAds(recorder("video"));
    // The cast holds because provider 0 is the Android one. LogEvent is called directly here, not
    // through the bridge, and its result is checked without a frame in between.
    auto& android = static_cast<InHouseCrossPromotionAndroid&>(*h.interstitialProviders.at(0));
    android.LogEvent("videoads_close");
    android.LogEvent("bannerads_close");
    EXPECT_EQ(results, (std::vector<std::string>{"video-", "full+", "video+"}));
    EXPECT_TRUE(static_cast<bool>(h.OnBannerClosedEvent)) << "no event completes a banner";
}

TEST_F(HelperTest, ShowsNeedAProviderAndAPluginClass) {
    auto& h = InHouseCrossPromotionHelper::Instance(world);
    EXPECT_THROW(h.ShowRewardVideoAds([](bool) {}), std::out_of_range);
    platform().bridge().unregisterClass(InHouseCrossPromotionAndroid::PackageClassName);
    // The provider is set up even without the plugin class; the class is first missed when a call
    // goes out.
    h.Initialize();
    EXPECT_THROW(h.ShowInterstitialAds([](bool) {}), engine::PluginError);
    // Only the provider's Initialize routine catches the missing class.
    auto& provider = *h.interstitialProviders.at(0);
    h.startRoutine(provider.Initialize());
    EXPECT_TRUE(provider.IsRewardVideoReady());
    EXPECT_EQ(linesWith("no native plugin class \"com.brevik.inhouseads2.InHouseAdsPlugin\""), 1u);
    // A second helper destroys itself.
    auto& second = world.createObject("other").addComponent<InHouseCrossPromotionHelper>();
    EXPECT_EQ(InHouseCrossPromotionHelper::of(world), &h);
    EXPECT_TRUE(second.gameObject().pendingDestroy());
}

// By value wherever it stands: a key holding the separator spans two fields.
TEST(BlankSecret, RemovesEveryOccurrenceOfTheKey) {
    using H = InHouseCrossPromotionHelper;
    EXPECT_EQ(H::BlankSecret("a;b;c;d;KEY;True;m;;;", "KEY"), "a;b;c;d;;True;m;;;");
    EXPECT_EQ(H::BlankSecret("a;b;c;d;K;EY;True;m;;;", "K;EY"), "a;b;c;d;;True;m;;;");
    EXPECT_EQ(H::BlankSecret("KEYxKEYKEY;KEY", "KEY"), "x;");
    // An empty key has to leave the text as it is: a search for an empty string matches at every
    // position.
    EXPECT_EQ(H::BlankSecret("a;b;c;d;;e;", ""), "a;b;c;d;;e;");
    EXPECT_EQ(H::BlankSecret("a;b", "KEY"), "a;b");
}
