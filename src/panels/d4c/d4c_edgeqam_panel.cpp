/*
 * Builds the shared QAM card panel from the profile for 0x4C.
 */
#include "panels/d4c/d4c_edgeqam_panel.h"

#include "panels/qam/qam_card_profiles.h"

namespace orvik {

TfmDev *CreateTfmD4C(QWidget *owner)
{
    return new TfmQamCardPanel(owner, QamCardPanelProfile(0x4C));
}

} // namespace orvik
