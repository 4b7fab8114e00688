/*
 * Builds the type 0x90 panel: the shared QAM card panel with MakeD90CardPage supplying its card
 * pages.
 */
#include "panels/d90/d90_ipqam_panel.h"

#include "panels/d90/d90_card_page.h"
#include "panels/qam/qam_card_profiles.h"

namespace orvik {

TfmDev *CreateTfmD90(QWidget *owner)
{
    TQamCardPanelProfile profile = QamCardPanelProfile(0x90);
    profile.makeCard = &MakeD90CardPage;
    return new TfmQamCardPanel(owner, profile);
}

} // namespace orvik
