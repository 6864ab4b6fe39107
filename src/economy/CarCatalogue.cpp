/*
 * Turns the catalogue's JSON into a checked CarCatalogue and answers price queries on it. Load
 * finds the asset and hands it to FromJson, which reads sprites, then prices, then effects, and
 * throws at the first fault, so a caller never receives a half-filled catalogue. PriceOf serves
 * both the finished catalogue and FromJson's own check that each car has a price.
 */
#include "economy/CarCatalogue.h"

#include <set>

#include "engine/Resources.h"

std::optional<int> CarCatalogue::PriceOf(std::string_view spriteName) const {
    // Table order decides: with rows "car1" then "car12", the name "car12" gets the price of
    // "car1", so longer prefixes must stand first. substr stops at the end of a short name, so
    // "car" is compared whole with "car6" and does not match.
    for (const CarPrice& p : carPrices)
        if (spriteName.substr(0, p.carType.size()) == p.carType) return p.price;
    return std::nullopt;
}

namespace {

[[noreturn]] void fault(const std::string& origin, const std::string& what) {
    throw engine::ResourceError(origin + ": " + what);
}

std::string text(const nlohmann::json& j, const char* key, const std::string& where, const std::string& origin) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) fault(origin, where + "." + key + " must be a text");
    return it->get<std::string>();
}

}  // namespace

CarCatalogue CarCatalogue::FromJson(const nlohmann::json& j, const std::string& origin,
                                                    const TemplateByName& templates) {
    if (!j.is_object()) fault(origin, "the car catalogue must be an object");
    CarCatalogue out;
    auto sprites = j.find("carSprites");
    if (sprites == j.end() || !sprites->is_array() || sprites->empty())
        fault(origin, "carSprites must be a list of at least one sprite name");
    std::set<std::string> seen;
    for (size_t i = 0; i < sprites->size(); ++i) {
        const auto& s = (*sprites)[i];
        if (!s.is_string() || s.get<std::string>().empty())
            fault(origin, "carSprites[" + std::to_string(i) + "] must be a sprite name");
        // insert reports false when the name is already in the set, which is how a repeated sprite
        // is caught.
        if (!seen.insert(s.get<std::string>()).second)
            fault(origin, "carSprites[" + std::to_string(i) + "] repeats " + s.get<std::string>());
        out.carSprites.emplace_back(s.get<std::string>());
    }
    auto prices = j.find("carPrices");
    if (prices == j.end() || !prices->is_array()) fault(origin, "carPrices must be a list");
    for (size_t i = 0; i < prices->size(); ++i) {
        const auto& p = (*prices)[i];
        const std::string where = "carPrices[" + std::to_string(i) + "]";
        if (!p.is_object()) fault(origin, where + " must be an object");
        CarPrice row;
        row.carType = text(p, "carType", where, origin);
        auto price = p.find("price");
        // The type test comes first because get would convert or throw on other kinds; 5.0 is
        // refused as it is not stored as an integer. The upper bound of 1000000000 keeps the later
        // conversion to int from overflowing.
        if (price == p.end() || !price->is_number_integer() || price->get<int64_t>() < 0 ||
            price->get<int64_t>() > 1000000000)
            fault(origin, where + ".price must be a whole number of coins from 0");
        row.price = price->get<int>();
        out.carPrices.push_back(row);
    }
    // Has to follow the price loop, since PriceOf searches out.carPrices.
    for (size_t i = 0; i < out.carSprites.size(); ++i)
        if (!out.PriceOf(out.carSprites[i].name))
            fault(origin, "no carPrices row covers carSprites[" + std::to_string(i) + "] " + out.carSprites[i].name);
    // An empty templates function gives an empty template, which is reported as a fault just like
    // an unknown name.
    auto effect = [&](const char* key) -> engine::Template {
        std::string name = text(j, key, "catalogue", origin);
        engine::Template t = templates ? templates(name) : engine::Template();
        if (!t) fault(origin, std::string(key) + " names no effect template: " + name);
        return t;
    };
    out.firstCarEfx = effect("firstCarEfx");
    out.sixCarEfx = effect("sixCarEfx");
    out.sevenCarEfx = effect("sevenCarEfx");
    return out;
}

std::optional<CarCatalogue> CarCatalogue::Load(std::string_view path, const TemplateByName& templates) {
    auto json = engine::resources::loadJson(path);
    // A missing asset is the one case that returns none here; once the JSON is loaded, faults in
    // it leave as exceptions from FromJson.
    if (!json) return std::nullopt;
    return FromJson(*json, engine::resources::assetPath(std::string(path) + ".json"), templates);
}
