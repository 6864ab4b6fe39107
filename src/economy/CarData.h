// The car ownership record kept under the preference key "CarData": one element per car in shop
// order, written as compact JSON with its fields in a fixed order, e.g.
// {"listCarData":[{"id":0,"isOwn":true,"isActive":true},{"id":1,"isOwn":false,"isActive":false}]}
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CarData {
    int id = 0;
    bool isOwn = false;
    bool isActive = false;
};

struct ListCarData {
    std::vector<CarData> listCarData;

    std::string ToJson() const;
    // None, with the reason in *why, when the text is not such a record.
    static std::optional<ListCarData> FromJson(std::string_view text, std::string* why = nullptr);
};
