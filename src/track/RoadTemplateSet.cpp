#include "track/RoadTemplateSet.h"

#include "engine/Resources.h"
#include "scenes/RoadTemplates.h"
#include "track/AssetJson.h"

std::shared_ptr<const RoadTemplateSet> RoadTemplateSet::load() {
    static std::shared_ptr<const RoadTemplateSet> loaded;
    if (loaded) return loaded;
    auto json = engine::resources::loadJson("RoadTemplateSet");
    if (!json) return nullptr;
    const std::string origin = "RoadTemplateSet.json";
    const auto& top = assetjson::object(*json, origin, "");
    double n = assetjson::number(top, "speedUpWaysNumber", origin, "");
    if (!(n >= 0 && n <= 1000) || n != static_cast<int>(n))
        assetjson::fail(origin, "speedUpWaysNumber", "expected a whole number from 0 to 1000");
    loaded = std::make_shared<const RoadTemplateSet>(scenes::roadTemplateSet(static_cast<int>(n)));
    return loaded;
}
