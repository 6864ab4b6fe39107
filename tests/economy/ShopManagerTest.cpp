// The car shop through its cards and buttons: first use, buying, selecting, the random car, the
// price table's prefix rule, and stored records that grew or cannot be read.
#include "ShopTestWorld.h"

#include "common/TagsAndKeys.h"
#include "engine/PreferenceStore.h"
#include "engine/Resources.h"
#include "common/ProgressKeys.h"

namespace {

using CarShopScreen = ShopTestWorld;

// The record as stored for three cars with car 0 owned and in use. It is compared as text, so key
// order and the lack of spaces count as well as the values.
constexpr const char* kFirstUse =
    R"({"listCarData":[{"id":0,"isOwn":true,"isActive":true},{"id":1,"isOwn":false,"isActive":false},)"
    R"({"id":2,"isOwn":false,"isActive":false}]})";

// Nothing is stored beforehand: opening the shop itself makes the record, gives car 0 to the
// player and writes it back.
TEST_F(CarShopScreen, FirstUseOwnsAndUsesCarZero) {
    ShopManager& shop = open(3);
    ASSERT_EQ(shop.l_carShop.size(), 3u);
    CarShop& first = card(0);
    // The card of the car in use offers nothing to press: it is owned, so no buy button or lock,
    // and already chosen, so no select button.
    EXPECT_FALSE(shown(first.b_buy.get()));
    EXPECT_FALSE(shown(first.b_select.get()));
    EXPECT_FALSE(shown(first.lockImage.get()));
    EXPECT_FLOAT_EQ(first._image->transform().localScale().x, 1.25f);
    // The ring and the triangle are single objects moved under the card of the car in use, so
    // their parent tells which car that is.
    EXPECT_EQ(shop.ringPickedCar->transform().parent(), &first.transform());
    EXPECT_TRUE(shop.ringPickedCar->activeSelf());
    EXPECT_EQ(shop.triangleSelect->transform().parent(), &first.transform());
    for (int i : {1, 2}) {
        EXPECT_TRUE(shown(card(i).b_buy.get()));
        EXPECT_TRUE(shown(card(i).lockImage.get()));
        EXPECT_FALSE(shown(card(i).b_select.get()));
        // The test catalogue asks 150 times the index: 150 for car 1, 300 for car 2.
        EXPECT_EQ(card(i).carPriceText->text, std::to_string(150 * i));
        EXPECT_FLOAT_EQ(card(i)._image->transform().localScale().x, 1);
    }
    EXPECT_EQ(data.store().getInt(ProgressKeys::CAR_ID), 0);
    EXPECT_EQ(data.store().getString(TagsAndKeys::CAR_DATA), kFirstUse);
    // Car 0 carries its effect; the others none.
    EXPECT_NE(first.transform().find("firstCarEfx"), nullptr);
    EXPECT_EQ(card(1).transform().find("firstCarEfx"), nullptr);
}

// The price comes off the balance as stored when the car is bought: coins another copy of the
// game saved since the shop opened are kept.
TEST_F(CarShopScreen, BuyingKeepsCoinsSavedMeanwhile) {
    data.store().setInt(TagsAndKeys::COIN_SAVE, 350);
    ShopManager& shop = open(3);
    {
        // A second store on the same file stands for the other copy of the game. Its block ends
        // before the purchase, so it is closed by then.
        engine::PreferenceStore other;
        other.open(data.store().filePath());
        other.setInt(TagsAndKeys::COIN_SAVE, other.getInt(TagsAndKeys::COIN_SAVE) + 100);
    }
    card(2).b_buy->click();
    // 350 and the 100 added meanwhile make 450, less 300 for car 2 leaves 150. Taking the price
    // off the 350 the shop opened with would give 50 and lose the added coins.
    EXPECT_EQ(data.store().getInt(TagsAndKeys::COIN_SAVE), 150);
    EXPECT_EQ(shop.goldText->text, "150");
}

TEST_F(CarShopScreen, BuyingCarTwoSpendsStoresAndScrollsToIt) {
    data.store().setInt(TagsAndKeys::COIN_SAVE, 350);
    ShopManager& shop = open(3);
    auto& content = *shop.scrollSnap->_scrollRect->content;
    // Lets the row settle at car 0 first, as the scroll checks below measure from this position.
    driver.runFrames(2);
    const float before = content.anchoredPosition().x;
    EXPECT_NEAR(before, ScrollSnapRect::kFirstCardX, 0.1f);  // the row stands at car 0
    card(2).b_buy->click();
    // 350 less the 300 for car 2. The shop's balance, the stored one and the text must show the
    // same 50.
    EXPECT_EQ(shop.coinHave, 50);
    EXPECT_EQ(data.store().getInt(TagsAndKeys::COIN_SAVE), 50);
    EXPECT_EQ(shop.goldText->text, "50");
    EXPECT_EQ(data.store().getInt(ProgressKeys::CAR_ID), 2);
    // Car 0 is still owned but no longer in use, so its card now offers select and not buy.
    EXPECT_TRUE(shown(card(0).b_select.get()));
    EXPECT_FALSE(shown(card(0).b_buy.get()));
    EXPECT_FALSE(shown(card(2).b_buy.get()) || shown(card(2).b_select.get()) || shown(card(2).lockImage.get()));
    EXPECT_EQ(shop.carIsActive.get(), &card(2));
    EXPECT_FLOAT_EQ(card(0)._image->transform().localScale().x, 1);
    EXPECT_FLOAT_EQ(card(2)._image->transform().localScale().x, 1.25f);
    EXPECT_EQ(shop.ringPickedCar->transform().parent(), &card(2).transform());
    EXPECT_NE(card(2).transform().find("SmokeBuyingCar"), nullptr);
    // Buying also puts the car in use: isActive moves from car 0 to car 2, so one entry carries
    // it, and car 0 stays owned.
    EXPECT_EQ(data.store().getString(TagsAndKeys::CAR_DATA),
              R"({"listCarData":[{"id":0,"isOwn":true,"isActive":false},{"id":1,"isOwn":false,"isActive":false},)"
              R"({"id":2,"isOwn":true,"isActive":true}]})");
    driver.runFrame();
    // One frame of a sixtieth of a second moves the row about 33.3 units to the left, so it slides
    // to the bought car and does not jump there.
    EXPECT_NEAR(content.anchoredPosition().x, before - 2000.0f / 60, 0.5f);  // 2000 units a second
    driver.runSeconds(1);
    // Car 2 stands two card pitches to the right of car 0, so the row ends that far to the left of
    // its start and stays there.
    EXPECT_NEAR(content.anchoredPosition().x, ScrollSnapRect::kFirstCardX - 2 * ScrollSnapRect::kCardPitch, 0.1f);

    // Too few coins: nothing changes. Selecting an owned car makes it the car in use again.
    card(1).b_buy->click();
    EXPECT_EQ(shop.coinHave, 50);
    EXPECT_FALSE(card(1).isOwn());
    card(0).b_select->click();
    EXPECT_EQ(data.store().getInt(ProgressKeys::CAR_ID), 0);
    EXPECT_TRUE(shown(card(2).b_select.get()));
    EXPECT_EQ(shop.coinHave, 50);
}

TEST_F(CarShopScreen, RandomCarCostsItsPriceOnlyWhenACarIsLeft) {
    struct Case {
        int coins;
        int owned;  // cars owned before (0 .. owned-1)
        int coinsAfter;
        bool newCar;
    };
    // The random car costs 100: 99 coins fall just short, exactly 100 are enough and leave 0, and
    // 500 are kept when all three cars are owned.
    for (Case c : {Case{99, 1, 99, false}, Case{100, 1, 0, true}, Case{500, 3, 500, false}}) {
        SCOPED_TRACE(c.coins);
        data.store().setInt(TagsAndKeys::COIN_SAVE, c.coins);
        // Builds the stored record by hand, with a comma before each entry but the first. The
        // first c.owned cars are owned and car 0 is in use, so another car in use afterwards must
        // come from the draw.
        std::string record = R"({"listCarData":[)";
        for (int i = 0; i < 3; ++i)
            record += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"isOwn":)" +
                      (i < c.owned ? "true" : "false") + R"(,"isActive":)" + (i == 0 ? "true" : "false") + "}";
        data.store().setString(TagsAndKeys::CAR_DATA, record + "]}");
        ShopManager& shop = open(3);
        world.find("RandomCarButton")->getComponent<engine::ui::Button>()->click();
        EXPECT_EQ(shop.coinHave, c.coinsAfter);
        EXPECT_EQ(data.store().getInt(TagsAndKeys::COIN_SAVE), c.coinsAfter);
        const int inUse = static_cast<int>(data.store().getInt(ProgressKeys::CAR_ID));
        // The draw may give car 1 or car 2, so the test reads which one it was and does not expect
        // a fixed id.
        EXPECT_EQ(inUse != 0, c.newCar);
        if (c.newCar) {
            EXPECT_TRUE(card(inUse).isOwn());
            EXPECT_TRUE(card(inUse).isActive());
            EXPECT_FALSE(card(0).isActive());
        }
    }
    // Relies on the last case of the loop having left a shop in which nothing can be drawn;
    // reordering the cases would break this check.
    EXPECT_FALSE(ShopManager::of(world)->RandomCars(nullptr));  // all three owned
}

// BUY or RANDOM CAR without the coins (or with every car owned) says why, with a sound, and the
// notice fades after a moment; nothing is spent.
TEST_F(CarShopScreen, ARefusedPressSaysWhyWithASound) {
    struct Case {
        int coins;
        int owned;
        const char* press;  // "buy" (car 2, 300) or "random" (100)
        const char* says;
    };
    // The notice names the shortfall, not the price: 300 less 120 is 180, and 100 less 40 is 60.
    // The last case has coins enough, so the full collection is the reason given.
    for (Case c : {Case{120, 1, "buy", "NOT ENOUGH COINS: 180 MORE NEEDED"},
                   Case{40, 1, "random", "NOT ENOUGH COINS: 60 MORE NEEDED"},
                   Case{500, 3, "random", "YOU HAVE EVERY CAR"}}) {
        SCOPED_TRACE(c.says);
        data.store().setInt(TagsAndKeys::COIN_SAVE, c.coins);
        std::string record = R"({"listCarData":[)";
        for (int i = 0; i < 3; ++i)
            record += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"isOwn":)" +
                      (i < c.owned ? "true" : "false") + R"(,"isActive":)" + (i == 0 ? "true" : "false") + "}";
        data.store().setString(TagsAndKeys::CAR_DATA, record + "]}");
        ShopManager& shop = open(3);
        if (std::string(c.press) == "buy") shop.BuyCar(card(2));
        else world.find("RandomCarButton")->getComponent<engine::ui::Button>()->click();
        EXPECT_EQ(shop.notice->text, c.says);
        // The notice is at full opacity right after the press; its alpha is what fades later,
        // while the text is not checked again.
        EXPECT_NEAR(shop.notice->color.a, 1, 1e-4f);
        EXPECT_TRUE(shop.refusalSound->isPlaying());
        EXPECT_EQ(data.store().getInt(TagsAndKeys::COIN_SAVE), c.coins);
        // Runs past the notice's time with 0.6 seconds to spare for the fade.
        driver.runSeconds(ShopManager::kNoticeSeconds + 0.6f);
        EXPECT_NEAR(shop.notice->color.a, 0, 1e-3f);
    }
}

TEST_F(CarShopScreen, StoredRecordsThatGrewOrCannotBeRead) {
    // A record cut short and one with a wrong type, an id that is text, are treated alike: the
    // stored text is kept whole under a second key and the shop starts from the first-use record.
    struct Case {
        std::string stored;
        std::string after;       // CarData once the shop opened
        const char* corrupt;     // what CarData.corrupt holds, or nullptr
        int inUse;
    } cases[] = {
        // The catalogue grew: what was stored stays, the new car comes not owned.
        {R"({"listCarData":[{"id":0,"isOwn":true,"isActive":false},{"id":1,"isOwn":true,"isActive":true}]})",
         R"({"listCarData":[{"id":0,"isOwn":true,"isActive":false},{"id":1,"isOwn":true,"isActive":true},)"
         R"({"id":2,"isOwn":false,"isActive":false}]})",
         nullptr, 1},
        {"{\"listCarData\":[{\"id\":0,", kFirstUse, "{\"listCarData\":[{\"id\":0,", 0},
        {R"({"listCarData":[{"id":"zero","isOwn":true,"isActive":true}]})", kFirstUse,
         R"({"listCarData":[{"id":"zero","isOwn":true,"isActive":true}]})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        log.clear();
        data.store().setString(TagsAndKeys::CAR_DATA, c.stored);
        // Clears what an earlier case set aside, so the copy checked below belongs to this case.
        data.store().setString(ShopManager::kCorruptCarData, "");
        ShopManager& shop = open(3);
        EXPECT_EQ(data.store().getString(TagsAndKeys::CAR_DATA), c.after);
        EXPECT_EQ(data.store().getString(ShopManager::kCorruptCarData), c.corrupt ? c.corrupt : "");
        bool error = false;
        for (auto& line : log.lines()) error |= line.level == engine::LogLevel::Error;
        // An error is logged exactly when a record had to be set aside; growing the catalogue logs
        // none.
        EXPECT_EQ(error, c.corrupt != nullptr);
        // In the first case this is car 1, read back from the stored isActive flag; after an
        // unreadable record it is car 0 again.
        EXPECT_EQ(shop.carIsActive.get(), &card(c.inUse));
    }
}

TEST(CarCatalogue, PriceIsTheFirstRowWhosePrefixFits) {
    CarCatalogue c;
    // Row order decides, not the closest match: "car10" starts with "car1", so it gets 100 and its
    // own row of 900 is not reached. "car6_flame" fits "car6" and costs 600, and "car2" fits no
    // row.
    c.carPrices = {{"car1", 100}, {"car10", 900}, {"car6", 600}};
    EXPECT_EQ(c.PriceOf("car10"), 100);
    EXPECT_EQ(c.PriceOf("car1"), 100);
    EXPECT_EQ(c.PriceOf("car6_flame"), 600);
    EXPECT_EQ(c.PriceOf("car2"), std::nullopt);
}

TEST(CarCatalogue, ShippedCatalogueReadsAndBadOnesAreNamed) {
    auto shipped = CarCatalogue::Load("Cars", scenes::carEffectTemplate);
    // Ends the test if loading gave nothing, since the lines below read through the result.
    ASSERT_TRUE(shipped);
    ASSERT_GE(shipped->carSprites.size(), 8u);
    int six = 0, seven = 0;
    for (auto& s : shipped->carSprites) {
        EXPECT_TRUE(shipped->PriceOf(s.name)) << s.name;
        // rfind with position 0 tests whether the name starts with the prefix. The plain name is
        // left out, so what counts is a longer name that still finds its price by prefix.
        six += s.name.rfind("car6", 0) == 0 && s.name != "car6";
        seven += s.name.rfind("car7", 0) == 0 && s.name != "car7";
    }
    EXPECT_EQ(six, 1) << "car6's sprite name is longer than its price row's prefix";
    EXPECT_EQ(seven, 1);

    const nlohmann::json good = {{"carSprites", {"car0", "car1"}},
                                 {"firstCarEfx", "firstCarEfx"},
                                 {"sixCarEfx", "sixCarEfx"},
                                 {"sevenCarEfx", "sevenCarEfx"},
                                 {"carPrices", {{{"carType", "car"}, {"price", 5}}}}};
    // Shows that the base catalogue passes, its one row "car" pricing both car0 and car1. A
    // refusal below is then due to the one key that was changed.
    EXPECT_NO_THROW(CarCatalogue::FromJson(good, "Cars.json", scenes::carEffectTemplate));
    struct Case {
        const char* key;
        nlohmann::json value;
        const char* message;
    } cases[] = {
        {"carSprites", nlohmann::json::array(), "carSprites"},
        {"carSprites", {"car0", "car0"}, "repeats"},
        {"carPrices", {{{"carType", "x"}, {"price", 5}}}, "no carPrices row covers"},
        {"carPrices", {{{"carType", "car"}, {"price", -1}}}, "price"},
        {"sixCarEfx", "fireworks", "names no effect template"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so the changes do not add up. With the row "x" in
        // place of "car", for example, no row fits car0.
        nlohmann::json bad = good;
        bad[c.key] = c.value;
        try {
            CarCatalogue::FromJson(bad, "Cars.json", scenes::carEffectTemplate);
            ADD_FAILURE() << c.key << " was accepted";
        } catch (const engine::ResourceError& e) {
            // The message has to say what is wrong and also carry the source name passed in, so
            // that a bad catalogue can be found from the error alone.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Cars.json"), std::string::npos);
        }
    }
}

}  // namespace
