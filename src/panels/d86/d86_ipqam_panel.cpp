/*
 * Creates the 0x86 panel as a TfmQamCardPanel set up by that type's profile.
 */
#include "panels/d86/d86_ipqam_panel.h"

#include "panels/qam/qam_card_profiles.h"

namespace orvik {

TfmDev *CreateTfmD86(QWidget *owner)
{
    return new TfmQamCardPanel(owner, QamCardPanelProfile(0x86));
}

} // namespace orvik
