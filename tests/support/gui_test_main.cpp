#include "support/test_env.h"

#include "toolbox/widgets/background_failures.h"
#include "toolbox/widgets/console_application.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every test starts with the report memory of a console just started: which tests ran before it in
// the same program (a share of the tests, a filter) changes nothing it sees.
class FreshReportMemory : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override { orvik::ResetBackgroundFailures(); }
};

} // namespace

int main(int argc, char *argv[])
{
    testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orvik::test::isolateTestEnvironment();
    orvik::ConsoleApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshReportMemory);
    return RUN_ALL_TESTS();
}
