// The car shop's controller: builds a card per car of the catalogue, keeps the ownership record
// ("CarData") and the car in use ("CarId"), spends coins on cars, and gives away random cars.
// With renderCarShop off it builds nothing and only serves the catalogue to the car's look.
#pragma once
#include <string>
#include <memory>
#include <vector>

#include "economy/CarData.h"
#include "economy/CarShop.h"
#include "economy/CarCatalogue.h"
#include "economy/ScrollSnapRect.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"
#include "engine/World.h"

class ShopManager : public engine::Behaviour {
public:
    // Where an unreadable stored record is kept, so it is never lost.
    static constexpr const char* kCorruptCarData = "CarData.corrupt";

    // The serving one of `world` (the class's `instance`), or none.
    static ShopManager* of(const engine::World& world);

    std::shared_ptr<const CarCatalogue> carsSprite;
    bool renderCarShop = true;
    engine::Ref<engine::ui::TextLabel> goldText;
    engine::Ref<engine::Transform> _content;
    engine::Template carShopTemplate;
    engine::Ref<engine::GameObject> triangleSelect;
    engine::Template particle_smokeBuyingCar;
    engine::Ref<engine::GameObject> ringPickedCar;
    engine::Ref<ScrollSnapRect> scrollSnap;

    std::vector<engine::Ref<CarShop>> l_carShop;
    engine::Ref<CarShop> carIsActive;
    ListCarData listCarData;
    float scaleCarPickedAmount = 1.25f;
    // What a refused press is told (not enough coins, every car owned), with its sound.
    engine::Ref<engine::ui::TextLabel> notice;
    engine::Ref<engine::AudioSource> refusalSound;
    static constexpr float kNoticeSeconds = 1.5f;

    int coinHave = 0;
    int priceRandom = 100;

    void BuyCar(CarShop& car);
    void SelectCar(CarShop& car);
    void ActiveCar(int carID);
    static void ActiveCarImage(engine::PreferenceStore& store, int carID);
    // A random car not owned yet becomes owned and in use; false when every car is owned.
    bool RandomCars(engine::ui::Image* rewardImage);
    void RandomCarsInShop();
    void SetScrollPosAt(int index);
    // Shows coinHave in goldText, if there is one.
    void ShowGold();
    // Shows `why` on the notice for a moment and plays the refusal sound.
    void Refuse(const std::string& why);

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    // Takes `price` off the stored balance when it holds that much; false (nothing taken) otherwise.
    bool spend(int price);
    // The stored record, read and reconciled with the catalogue; false when nothing usable is stored.
    bool LoadRecord();
    void StoreRecord();
    void MarkInUse(CarShop& card);
};
