/*
 * Turns a device type byte into the values by which the shared QAM panel, card, input and output
 * pages differ. Each function starts from the defaults of its struct, and a switch overrides what
 * that type changes; 0x91 and a byte no case names share the default branch. The profiles nest:
 * QamCardPanelProfile takes in the card profile, which takes in the input and output profiles of
 * the same byte. Nothing is shared between calls and results go back by value, so the order of
 * calls does not matter.
 */
#include "panels/qam/qam_card_profiles.h"

#include "panels/qam/qam_monitor_page.h"
#include "panels/qam/qam_mul_page.h"

namespace orvik {

TQamInputPageProfile QamInputPageProfile(int type)
{
    TQamInputPageProfile p;
    p.type = type;
    switch (type) {
    case 0x86:
        p.rows = 14;
        // On the input page this one flag picks the 16 settings layout and the 24 status layout,
        // and also leaves out the bitrate and jitter columns, so it cannot be changed for the row
        // block alone.
        p.block16 = true;
        p.twoPasses = true;
        p.headers = QamInputHeaders::Type86;
        break;
    case 0x90:
        p.rows = 10;
        p.reapplyMode = false;
        p.headers = QamInputHeaders::Type90;
        break;
    case 0x4A:
        p.captionBlanks = true;
        p.headers = QamInputHeaders::Shared;
        break;
    case 0x4C:
        p.rows = 8;
        p.reapplyMode = false;
        p.headers = QamInputHeaders::Type90;
        break;
    case 0x4D:
        p.rows = 8;
        p.headers = QamInputHeaders::Shared;
        // The page still builds the setting cells for this view and hides them; StatusOnly below
        // does not build them at all, which matters more with 256 rows.
        p.view = QamInputView::StatusView;
        break;
    case 0x4F:
        p.rows = 256;
        p.headers = QamInputHeaders::Shared;
        p.view = QamInputView::StatusOnly;
        break;
    default: // 0x91
        break;
    }
    return p;
}

TQamOutputPageProfile QamOutputPageProfile(int type)
{
    TQamOutputPageProfile p;
    p.part.type = type;
    // Filled for every type, also for those whose kind stays at its default; only the cases below
    // choose Large.
    p.large = QamLargePartProfile(type);
    switch (type) {
    case 0x86:
        p.part.block52 = true;
        break;
    case 0x4D:
        p.part.bilingualCaptions = true;
        p.bilingualButtons = true;
        break;
    case 0x90:
        p.kind = QamPartKind::Large;
        p.refreshesVariants = true;
        break;
    case 0x4C:
        p.kind = QamPartKind::Large;
        break;
    case 0x4A:
        p.kind = QamPartKind::Large;
        p.bilingualButtons = true;
        p.refreshesVariants = true;
        break;
    case 0x4F:
        p.kind = QamPartKind::Large;
        p.bilingualButtons = true;
        break;
    default: // 0x91
        break;
    }
    return p;
}

namespace {

TQamCardPageProfile qamCardPageProfile(int type)
{
    TQamCardPageProfile p;
    p.type = type;
    p.input = QamInputPageProfile(type);
    p.output = QamOutputPageProfile(type);
    // Both makers are null in the struct, and the default branch assigns neither. Setting them
    // ahead of the switch gives 0x91 and an unnamed byte a multiplex and a monitor page.
    p.makeMonitor = &MakeQamMonitor<0x91>;
    p.makeMux = &MakeQamMulPage91;
    switch (type) {
    case 0x86:
        p.makeMonitor = &MakeQamMonitor<0x86>;
        p.makeMux = &MakeQamMulPage86;
        p.params = QamCardParams::None;
        p.outTabsAtSetup = 12;
        p.outChannelReads = QamOutChannelReads::RefreshOnly;
        p.muxTickScramblerStatus = false;
        break;
    case 0x90:
        p.makeMonitor = &MakeQamMonitor<0x90>;
        p.makeMux = &MakeQamMulPage90;
        p.params = QamCardParams::ServiceOnly;
        p.outTabPrefix = "CH";
        p.outTabsAtSetup = 8;
        p.outChannelReads = QamOutChannelReads::NoScrambler;
        // Goes with NoScrambler above: neither the choice of an output channel nor the tick then
        // asks for the scrambler link.
        p.muxTickScramblerStatus = false;
        p.statusLamp = true;
        p.outputStatusAgain = true;
        break;
    case 0x4C:
        p.makeMonitor = &MakeQamMonitor<0x4C>;
        p.makeMux = &MakeQamMulPage4C;
        p.params = QamCardParams::ServiceOnly;
        p.outTabPrefix = "CH";
        p.outTabsAtSetup = 8;
        p.outChannelReads = QamOutChannelReads::Nothing;
        p.muxTickScramblerStatus = false;
        p.statusLamp = true;
        break;
    case 0x4A:
        p.makeMonitor = &MakeQamMonitor<0x4A>;
        p.makeMux = &MakeQamMulPage4A;
        p.outputStatusAgain = true;
        break;
    case 0x4D:
        p.makeMonitor = &MakeQamMonitor<0x4D>;
        p.makeMux = &MakeQamMulPage4D;
        p.outTabsAtSetup = 2;
        p.psiEditorKind = 1;
        break;
    case 0x4F:
        p.makeMonitor = &MakeQamMonitor<0x4F>;
        p.makeMux = &MakeQamMulPage4F;
        p.outTabsAtSetup = 8;
        p.muxTickScramblerStatus = false; // the page's own tick instead
        break;
    default: // 0x91
        break;
    }
    return p;
}

} // namespace

TQamCardPanelProfile QamCardPanelProfile(int type)
{
    TQamCardPanelProfile p;
    p.type = type;
    p.card = qamCardPageProfile(type);
    switch (type) {
    case 0x86:
        p.panelClass = "TfmD86";
        p.layout = QamCardLayout::ThreeCardTabs;
        p.variantTimeoutMs = 3000;
        // The same 12 as outTabsAtSetup in the card profile of this type. The two are written
        // separately here, as are the 8 and 8 of 0x90 and 0x4C, so change them together.
        p.defaultOutTabs = 12;
        p.typeWordBigEndian = true;
        break;
    case 0x90:
        p.panelClass = "TfmD90";
        p.serviceTab = false;
        p.variantTimeoutMs = 3000;
        p.defaultOutTabs = 8;
        p.typeWordBigEndian = true;
        p.cardOneForm = QamCardOneForm::Type90;
        p.resetsOutputVariants = true;
        break;
    case 0x4C:
        p.panelClass = "TfmD4C";
        p.serviceTab = false;
        p.variantTimeoutMs = 3000;
        p.defaultOutTabs = 8;
        p.groupThreeKeepsVisibility = true;
        p.cardOneForm = QamCardOneForm::Type4C;
        break;
    case 0x4A:
        p.panelClass = "TfmD4A";
        break;
    case 0x4D:
        p.panelClass = "TfmD4D";
        break;
    case 0x4F:
        p.panelClass = "TfmD4F";
        break;
    default: // 0x91
        p.cardOneForm = QamCardOneForm::Type91;
        break;
    }
    return p;
}


} // namespace orvik
