/*
 * Fills the panel with one card page and fits it to what the device reports about its hardware.
 * InitUI sets the card up once. SetActive, for an online device, takes the output layout from the
 * variant query, while RefreshVariant runs at activation and on every tick. Its answers are
 * applied only where they differ from m_features and m_lastVariant, so an unchanged device causes
 * no further tab or channel changes.
 */
#include "panels/d4d/d4d_panel.h"

#include "panels/d4d/d4d_card_page.h"
#include "panels/qam/qam_mul_page.h"
#include "panels/qam/qam_output_page.h"
#include "panels/scrambler/scrambler_page.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

namespace orvik {

TfmD4D::TfmD4D(QWidget *owner) : TfmQamSingleCardPanel(owner, 0x4D, "TfmD4D")
{
    fmD4DParam1 = new TfmD4DParam(this);
    fmD4DParam1->setObjectName(QStringLiteral("fmD4DParam1"));
    placeCard(fmD4DParam1);
}

void TfmD4D::InitUI()
{
    if (m_uiReady)
        return;
    TfmD4DParam *card = fmD4DParam1;
    card->SetCard(1, address(), this);
    card->SetupPage();
    connect(card, &TQamCardPage::paramsShown, this, [this, card] {
        if (!m_uiReady)
            return;
        card->ReadParamBlocks({card->packetCountBinding()});
    });
    m_uiReady = true;
}

void TfmD4D::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (!active || !IsDeviceOnline() || !m_uiReady)
        return;
    // Any outcome other than Default counts as two groups, which gives eight output tabs instead
    // of two.
    const bool twoGroups = queryLayout() != panels::QamVariantOutcome::Default;
    LayOutQamOneCardGroups(fmD4DParam1->outputPage(), twoGroups);
    fmD4DParam1->SetOutputTabs(twoGroups ? 8 : 2);
    fmD4DParam1->btnTunerGet->click();
    // With the remembered word forgotten, the next answer counts as new and the CA channels are
    // set again even for an unchanged variant.
    m_lastVariant = kNoVariant;
    RefreshVariant();
}

void TfmD4D::PollStatus()
{
    fmD4DParam1->RefreshActiveTab();
    RefreshVariant();
}

void TfmD4D::SetImageList(TImageList *images)
{
    fmD4DParam1->SetImages(images);
}

void TfmD4D::RefreshVariant()
{
    readVariant(m_lastVariant, false, [this](const TQamVariantRead &r) {
        auto *mux = dynamic_cast<TfmQamMul *>(fmD4DParam1->muxPage());
        if (r.featuresOk && !(r.features == m_features)) {
            m_features = r.features;
            if (mux && mux->tabScrambler)
                mux->PageControl1->setTabVisible(mux->PageControl1->indexOf(mux->tabScrambler),
                                                 r.features.pageFlag != 0);
        }
        // An unanswered status query changes nothing.
        if (!r.variantOk || int(r.variant) == m_lastVariant)
            return;
        m_lastVariant = int(r.variant);
        // Four bits are taken from bit 9 up: 0x0200 gives 1 and hides the further channels, 0x0400
        // gives 2 and shows them.
        const bool oneCaChannel = ((r.variant >> 9) & 0xF) == 1;
        if (mux)
            for (int k = 1; k < 4; ++k)
                ShowScramblerCaChannel(mux->scramblerPage(), k, !oneCaChannel);
    });
}

TfmDev *CreateTfmD4D(QWidget *owner)
{
    return new TfmD4D(owner);
}

} // namespace orvik
