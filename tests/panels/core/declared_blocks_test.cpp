#include "panels/core/declared_blocks.h"
#include "support/block_conformance_tests.h"

ORVIK_BLOCK_CONFORMANCE(Panels, orvik::panels::DeclaredBlocks());
