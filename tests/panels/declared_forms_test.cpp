#include "panels/core/declared_blocks.h"
#include "support/block_form_conformance_tests.h"

namespace orvik::test {

// Every declared layout on a form of its own: each row finds its control, and showing a block then
// collecting it returns the block with undeclared and read-only bytes as read.
INSTANTIATE_TEST_SUITE_P(Panels, BlockFormConformance,
                         ::testing::ValuesIn(LayoutPointers(panels::DeclaredBlocks())),
                         [](const auto &info) { return LayoutTestName(info.param, info.index); });

} // namespace orvik::test
