#include "panels/core/declared_blocks.h"

#include "panels/core/d12_blocks.h"
#include "panels/core/d13_blocks.h"
#include "panels/core/d14_blocks.h"
#include "panels/core/d3_blocks.h"
#include "panels/core/d4_blocks.h"
#include "panels/core/d63_blocks.h"
#include "panels/core/d75_blocks.h"

namespace orvik::panels {

const std::vector<const TBlockLayout *> &DeclaredBlocks()
{
    static const std::vector<const TBlockLayout *> kAll{
        &kDvbtParamLayout,
        &kDtmbParamLayout,
        &kSfnParamLayout,
        &kSfnStatusLayout,
        &kD3Layout,
        &kD4Layout,
        &kD63Layout,
        &kD75Layout,
    };
    return kAll;
}

} // namespace orvik::panels
