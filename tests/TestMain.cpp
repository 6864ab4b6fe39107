// The tests' main: every test runs on the headless platform with the simulated services, as
// `play --headless` does. An error logged while the test had no LogCapture open (a failed hook,
// template or scene build it did not look for) fails the run: the test is named with the errors,
// and the program exits with a failure (ctest runs each test on its own, so it is that test's).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/HeadlessPlatform.h"
#include "engine/Log.h"

namespace {

class UnexpectedErrors : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { mark_ = engine::log::uncapturedErrorCount(); }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const size_t now = engine::log::uncapturedErrorCount();
        if (now == mark_) return;
        std::string texts;
        for (const auto& t : engine::log::uncapturedErrorsSince(mark_)) texts += "\n  " + t;
        std::fprintf(stderr, "[  ERRORS  ] %s.%s logged %zu error(s) it did not capture:%s\n", test.test_suite_name(),
                     test.name(), now - mark_, texts.c_str());
        failed = true;
    }
    bool failed = false;

private:
    size_t mark_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    app::useHeadlessPlatform();
    auto* watch = new UnexpectedErrors;  // the listener list owns it
    ::testing::UnitTest::GetInstance()->listeners().Append(watch);
    const int status = RUN_ALL_TESTS();
    return status != 0 ? status : watch->failed ? 1 : 0;
}
