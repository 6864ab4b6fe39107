#include "engine/PlatformServices.h"

#include "engine/AdNetworkA.h"
#include "engine/AdNetworkB.h"
#include "engine/AdNetworkC.h"
#include "engine/AppEventsSdk.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/World.h"

namespace engine {

PlatformServices& platformServices() {
    Platform* p = currentPlatform();
    if (!p || !p->services) {
        const char* why = "No platform services were chosen: the program must install a platform with them";
        log::error(why);
        throw PlatformError(why);
    }
    return p->services(World::current());
}

AdNetworkA& adNetworkA() { return platformServices().adNetworkA(); }
AdNetworkB& adNetworkB() { return platformServices().adNetworkB(); }
AdNetworkC& adNetworkC() { return platformServices().adNetworkC(); }
AppEventsSdk& appEventsSdk() { return platformServices().appEventsSdk(); }

}  // namespace engine
