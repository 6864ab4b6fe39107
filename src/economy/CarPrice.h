// One row of the car catalogue's price table: cars whose sprite name begins with carType cost
// price coins (the first matching row in table order wins).
#pragma once
#include <string>

struct CarPrice {
    std::string carType;
    int price = 0;
};
