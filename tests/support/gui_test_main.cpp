#include "support/test_env.h"

#include "toolbox/widgets/console_application.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char *argv[])
{
    testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orvik::test::isolateTestEnvironment();
    orvik::ConsoleApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
