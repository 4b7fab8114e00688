#pragma once

#include "panels/qam/tfm_qam_card_panel.h"

namespace orvik {

// The copies of the input page and the output page, by type byte (0x86, 0x90, 0x91, 0x4A, 0x4C,
// 0x4D, 0x4F).
TQamInputPageProfile QamInputPageProfile(int type);
TQamOutputPageProfile QamOutputPageProfile(int type);

// The panel profiles of the three-card types (0x86, 0x90, 0x91, 0x4C).
TQamCardPanelProfile QamCardPanelProfile(int type);

} // namespace orvik
