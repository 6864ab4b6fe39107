/*
 * Converts the car record to and from JSON text. Reading is all or nothing: each element is
 * checked field by field, and one bad element rejects the whole text with a reason that names it,
 * so a caller never receives a half-read list.
 */
#include "economy/CarData.h"

#include <nlohmann/json.hpp>

std::string ListCarData::ToJson() const {
    // ordered_json keeps insertion order; the plain json type would sort the keys and put isActive
    // before isOwn.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CarData& c : listCarData) {
        nlohmann::ordered_json e;
        e["id"] = c.id;
        e["isOwn"] = c.isOwn;
        e["isActive"] = c.isActive;
        list.push_back(std::move(e));
    }
    nlohmann::ordered_json top;
    top["listCarData"] = std::move(list);
    return top.dump();
}

std::optional<ListCarData> ListCarData::FromJson(std::string_view text, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<ListCarData> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // With exceptions switched off, bad text yields a discarded value instead of a throw.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object() || !j.contains("listCarData") || !j["listCarData"].is_array())
        return fail("no listCarData list");
    ListCarData out;
    const auto& list = j["listCarData"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        const std::string where = "listCarData[" + std::to_string(i) + "]";
        if (!e.is_object()) return fail(where + " is not an object");
        auto id = e.find("id");
        auto own = e.find("isOwn");
        auto active = e.find("isActive");
        if (id == e.end() || !id->is_number_integer()) return fail(where + ".id is not a whole number");
        if (own == e.end() || !own->is_boolean()) return fail(where + ".isOwn is not true or false");
        if (active == e.end() || !active->is_boolean()) return fail(where + ".isActive is not true or false");
        // Read at 64 bits so that the range test comes before the narrowing: 4294967296 is refused
        // here, whereas a 32-bit int could not hold it.
        const int64_t n = id->get<int64_t>();
        if (n < 0 || n > 1000000) return fail(where + ".id is out of range");
        out.listCarData.push_back({static_cast<int>(n), own->get<bool>(), active->get<bool>()});
    }
    return out;
}
