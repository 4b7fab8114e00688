#include "panels/core/declared_blocks.h"
#include "support/block_form_conformance_tests.h"

ORVIK_BLOCK_FORM_CONFORMANCE(Panels, orvik::panels::DeclaredBlocks());
