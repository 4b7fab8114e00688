#include "panels/core/declared_blocks.h"
#include "support/block_form_conformance_tests.h"

// Every declared layout on a form of its own: each row finds its control, and showing a block then
// collecting it returns the block with undeclared and read-only bytes as read.
ORVIK_BLOCK_FORM_CONFORMANCE(Panels, orvik::panels::DeclaredBlocks())
