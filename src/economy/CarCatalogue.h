// The car catalogue: the cars in shop order (car id i is carSprites[i]; each sprite's name gives
// its price and its effect), the three effect templates and the price table. Read from the data
// asset "Cars"; the effect templates are named there and supplied by the scene that uses them.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/CarPrice.h"
#include <nlohmann/json.hpp>

#include "engine/Sprite.h"
#include "engine/World.h"

struct CarCatalogue {
    std::vector<engine::Sprite> carSprites;
    engine::Template firstCarEfx;  // on car 0
    engine::Template sixCarEfx;    // on every car whose sprite name begins with "car6"
    engine::Template sevenCarEfx;  // on every car whose sprite name begins with "car7"
    std::vector<CarPrice> carPrices;

    // The price of the first table row whose carType is a prefix of the name; none when no row is.
    std::optional<int> PriceOf(std::string_view spriteName) const;

    // The template of an effect by the name the asset gives it; none for an unknown name.
    using TemplateByName = std::function<engine::Template(const std::string& name)>;

    // Reads the data asset at `path` ("Cars": <assets>/Cars.json); none when there is no such asset.
    // A catalogue that is there but wrong (no cars, a field of the wrong kind, a car no price row
    // covers, a duplicate car) throws engine::ResourceError naming the file and the fault.
    static std::optional<CarCatalogue> Load(std::string_view path, const TemplateByName& templates);
    // The same from parsed JSON; `origin` names it in errors.
    static CarCatalogue FromJson(const nlohmann::json& json, const std::string& origin,
                                         const TemplateByName& templates);
};
