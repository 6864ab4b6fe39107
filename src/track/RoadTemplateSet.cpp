/*
 * Combines a count read from JSON with templates built by the scene's author callback, and caches
 * the result for the World.
 */
#include "track/RoadTemplateSet.h"

#include "engine/Resources.h"
#include "track/AssetJson.h"

std::shared_ptr<const RoadTemplateSet> RoadTemplateSet::load(const Author& author) {
    auto json = engine::resources::loadJson("RoadTemplateSet");
    if (!json) return nullptr;
    const std::string origin = "RoadTemplateSet.json";
    const auto& top = assetjson::object(*json, origin, "");
    double n = assetjson::number(top, "speedUpWaysNumber", origin, "");
    // The negated range test also refuses NaN, and it comes before the cast to int. 3 passes; 2.5
    // fails because it differs from 2.
    if (!(n >= 0 && n <= 1000) || n != static_cast<int>(n))
        assetjson::fail(origin, "speedUpWaysNumber", "expected a whole number from 0 to 1000");
    return std::make_shared<const RoadTemplateSet>(author(static_cast<int>(n)));
}

std::shared_ptr<const RoadTemplateSet> RoadTemplateSource::get() {
    if (!loaded_ && author) loaded_ = RoadTemplateSet::load(author);
    return loaded_;
}
