/*
 * Runs the GoogleTest tests under a QCoreApplication, created only after isolateTestEnvironment()
 * has run.
 */
#include "support/test_env.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    testing::InitGoogleTest(&argc, argv);
    orvik::test::isolateTestEnvironment();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
