#pragma once

// Include once per test executable, then ORVIK_BLOCK_CONFORMANCE(Name, layouts).

#include "support/block_conformance.h"

#include <gtest/gtest.h>

namespace orvik::test {

class BlockConformance : public ::testing::TestWithParam<const TBlockLayout *>
{
};

// Rows lie inside their block, overlap only where declared, and round-trip value, text and bytes.
TEST_P(BlockConformance, RowsAreSoundAndRoundTrip)
{
    const QStringList faults = BlockConformanceFaults(*GetParam());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace orvik::test

// Used at global scope.
#define ORVIK_BLOCK_CONFORMANCE(Prefix, layouts)                                                                  \
    namespace orvik::test {                                                                              \
    INSTANTIATE_TEST_SUITE_P(Prefix, BlockConformance, ::testing::ValuesIn(::orvik::test::LayoutPointers(layouts)),    \
                             [](const auto &info) { return LayoutTestName(info.param, info.index); });   \
    }
