#include "panels/core/declared_blocks.h"

#include "panels/core/d0e_blocks.h"
#include "panels/core/d11_blocks.h"
#include "panels/core/d5b_blocks.h"
#include "panels/core/d12_blocks.h"
#include "panels/core/d13_blocks.h"
#include "panels/core/d14_blocks.h"
#include "panels/core/d51_blocks.h"
#include "panels/core/d63_blocks.h"
#include "panels/core/d65_blocks.h"
#include "panels/core/d75_blocks.h"
#include "panels/core/d76_blocks.h"
#include "panels/core/d94_blocks.h"

namespace orvik::panels {

const std::vector<const TBlockLayout *> &DeclaredBlocks()
{
    static const std::vector<const TBlockLayout *> kAll{
        &kDvbtParamLayout,
        &kDtmbParamLayout,
        &kSfnParamLayout,
        &kSfnStatusLayout,
        &kD51Layout,
        &kTsOverIpStreamLayout,
        &kTsOverIpEncryptLayout,
        &kTsOverIpInputLayout,
        &kTsOverIpRatesLayout,
        &kD63Layout,
        &kE1AsiToE1Layout,
        &kE1ToAsiLayout,
        &kE1StatusLayout,
        &kD65OutputsLayout,
        &kD65ServiceIpLayout,
        &kD65RatesLayout,
        &kD75Layout,
        &kD76ParamLayout,
        &kD4BParamLayout,
        &kD5BParamLayout,
        &kD94ParamLayout,
    };
    return kAll;
}

} // namespace orvik::panels
