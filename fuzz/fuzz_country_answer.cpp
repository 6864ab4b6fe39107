// The country lookup's answer, as any server (or anyone between it and us) may send it: any bytes
// must give a country code of two letters A-Z or nothing with a reason, and never anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crosspromo/CountryLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto country = CountryLookup::CountryOf(answer, why);
    if (country) {
        const std::string& c = *country;
        if (c.size() != 2 || c[0] < 'A' || c[0] > 'Z' || c[1] < 'A' || c[1] > 'Z') std::abort();
    } else if (why.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
