#include "panels/core/declared_blocks.h"
#include "support/block_conformance_tests.h"

// Every declared layout: rows inside the block, overlaps only where declared, value, text and bytes
// round-trip.
ORVIK_BLOCK_CONFORMANCE(Panels, orvik::panels::DeclaredBlocks())
