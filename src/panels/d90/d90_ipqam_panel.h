#pragma once

#include "panels/base/tfm_dev.h"

namespace orvik {

// The panel of type 0x90: three QAM cards, each with data sharing, channel pass-through and a CA tree.
TfmDev *CreateTfmD90(QWidget *owner);

} // namespace orvik
