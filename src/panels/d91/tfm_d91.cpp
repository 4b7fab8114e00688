/*
 * Returns a shared QAM card panel set up for type 0x91.
 */
#include "panels/d91/tfm_d91.h"

#include "panels/qam/qam_card_profiles.h"

namespace orvik {

TfmDev *CreateTfmD91(QWidget *owner)
{
    return new TfmQamCardPanel(owner, QamCardPanelProfile(0x91));
}

} // namespace orvik
