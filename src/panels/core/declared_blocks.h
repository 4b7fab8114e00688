#pragma once

#include "toolbox/transport/block_layout.h"

#include <vector>

namespace orvik::panels {

// Every block layout the device panels declare, one entry per layout. The conformance tests walk
// this table; a panel's layouts join it when the panel is added.
const std::vector<const TBlockLayout *> &DeclaredBlocks();

} // namespace orvik::panels
