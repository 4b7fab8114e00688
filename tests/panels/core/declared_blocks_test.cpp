#include "panels/core/declared_blocks.h"
#include "support/block_conformance_tests.h"

namespace orvik::test {

// Every declared layout: rows inside the block, overlaps only where declared, value, text and bytes
// round-trip.
INSTANTIATE_TEST_SUITE_P(Panels, BlockConformance, ::testing::ValuesIn(LayoutPointers(panels::DeclaredBlocks())),
                         [](const auto &info) { return LayoutTestName(info.param, info.index); });

} // namespace orvik::test
