/*
 * Creates the 0x91 panel from the shared QAM card profile unchanged.
 */
#include "panels/d91/d91_multi_card_qam_panel.h"

#include "panels/qam/qam_card_profiles.h"

namespace orvik {

TfmDev *CreateTfmD91(QWidget *owner)
{
    return new TfmQamCardPanel(owner, QamCardPanelProfile(0x91));
}

} // namespace orvik
