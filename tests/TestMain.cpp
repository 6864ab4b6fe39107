// The tests' main: every test runs on the headless platform with the simulated services, as
// `play --headless` does.
#include <gtest/gtest.h>

#include "app/HeadlessPlatform.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    app::useHeadlessPlatform();
    return RUN_ALL_TESTS();
}
