// One card of the car shop: the car's picture and price, and by its state a lock with a buy
// button (not owned), a select button (owned) or nothing (the car in use). Setting isOwn or
// isActive refreshes the card.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"
#include "engine/Transform.h"

class CarShop : public engine::Behaviour {
public:
    engine::Ref<engine::ui::Image> _image;
    engine::Ref<engine::ui::Image> lockImage;
    engine::Ref<engine::ui::TextLabel> carPriceText;
    engine::Ref<engine::ui::Button> b_buy;
    engine::Ref<engine::ui::Button> b_select;
    engine::Ref<engine::Transform> trianglePos;

    int id = 0;
    int price = 0;

    bool isOwn() const { return isOwn_; }
    bool isActive() const { return isActive_; }
    void setIsOwn(bool v);
    void setIsActive(bool v);

    void BuyCar();
    void SelectCar();
    // Marks this card in use and stores it as the car in use; the record and the other cards stay.
    void ButtonActiveCar();

private:
    void Refresh();
    bool isOwn_ = false;
    bool isActive_ = false;
};
