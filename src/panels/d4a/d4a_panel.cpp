#include "panels/d4a/d4a_panel.h"

#include "panels/d4a/d4a_card_page.h"
#include "panels/qam/qam_monitor_page.h"
#include "panels/qam/qam_mul_page.h"
#include "panels/qam/qam_output_page.h"
#include "panels/qam/qam_input_page.h"
#include "panels/scrambler/scrambler_page.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

namespace orvik {

TfmD4A::TfmD4A(QWidget *owner) : TfmQamSingleCardPanel(owner, 0x4A, "TfmD4A")
{
    fmD4AParam1 = new TfmD4AParam(this);
    fmD4AParam1->setObjectName(QStringLiteral("fmD4AParam1"));
    placeCard(fmD4AParam1);
}

void TfmD4A::InitUI()
{
    if (m_initialised)
        return;
    m_initialised = true;
    TfmD4AParam *card = fmD4AParam1;
    card->SetCard(1, address(), this);
    card->SetupPage();
    card->PageControl1->setTabVisible(card->PageControl1->indexOf(card->tabOut2), false);
    card->PageControl1->setTabVisible(card->PageControl1->indexOf(card->tabCh), true);
    // The "System" tab reads the service address and the gateway.
    connect(card, &TQamCardPage::paramsShown, this, [card] { card->ReadParamBlocks(); });
}

void TfmD4A::SetActive(bool active)
{
    if (m_initialised)
        fmD4AParam1->ResetOutputVariants(IsDeviceOnline());
    TfmDev::SetActive(active);
    const bool online = IsDeviceOnline();
    if (active && online && m_initialised) {
        TfmD4AParam *card = fmD4AParam1;
        TQamOutputPage *out = card->outputPage();
        out->group(0)->setTitle(QStringLiteral("CH1-CH4"));
        out->group(0)->setVisible(true);
        out->group(1)->setTitle(QStringLiteral("CH5-CH8"));
        out->group(1)->setVisible(false);
        out->group(2)->setTitle(QStringLiteral("CH9-CH12"));
        out->group(2)->setVisible(false);
        RunStepsAsOneRequest({[card] { card->SetOutputTabs(4); }, [card] { card->inputPage()->btnGet->click(); },
                              [card] { card->btnOut4QamGet->click(); }});
    }
    m_lastVariant = kNoVariant;
    if (active && online)
        RefreshVariant();
}

void TfmD4A::PollStatus()
{
    fmD4AParam1->RefreshActiveTab();
    RefreshVariant();
}

void TfmD4A::SetImageList(TImageList *images)
{
    fmD4AParam1->SetImages(images);
}

void TfmD4A::RefreshVariant()
{
    readVariant(m_lastVariant, true, [this](const TQamVariantRead &r) {
        if (r.featuresOk)
            applyFeatures(r.features);
        // An unanswered status query changes no layout.
        if (!r.variantOk || int(r.variant) == m_lastVariant)
            return;
        // The 16-input word needs its flags read against the word now stored; a read that did not
        // ask for them (the stored word changed meanwhile) waits for the next tick.
        if (r.variant >= 10000 && !r.flagsAsked)
            return;
        std::array<std::uint8_t, 64> flags;
        flags.fill(1);
        if (r.flagsOk)
            flags = r.flags;
        applyVariant(r.variant, flags);
    });
}

void TfmD4A::applyFeatures(const TDevFeatures &features)
{
    if (features == m_features)
        return;
    m_features = features;
    auto *mux = dynamic_cast<TfmQamMul *>(fmD4AParam1->muxPage());
    if (!mux)
        return;
    // The record's CA channel count: the channels beyond it are hidden (and not shown again here).
    const std::uint32_t count = features.pageCount;
    for (std::uint32_t k = count; k < 4; ++k)
        ShowScramblerCaChannel(mux->scramblerPage(), int(k), false);
}

void TfmD4A::applyVariant(unsigned word, const std::array<std::uint8_t, 64> &flags)
{
    m_lastVariant = int(word);
    TfmD4AParam *card = fmD4AParam1;
    QTabWidget *tabs = card->PageControl1;
    const bool twelve = word < 10000;
    // A tab in front that the variant hides gives way to another, which reads nothing this binding
    // of the unit read already.
    card->ChangeOfferedTabs([&] {
        tabs->setTabVisible(tabs->indexOf(card->tabIp), twelve);
        tabs->setTabVisible(tabs->indexOf(card->tabOut2), !twelve);
        tabs->setTabVisible(tabs->indexOf(card->tabCh), twelve);
        tabs->setTabVisible(tabs->indexOf(card->tabParams), twelve);
    });
    m_inputs = twelve ? 12 : 16;
    auto *mux = dynamic_cast<TfmQamMul *>(card->muxPage());
    if (mux) {
        if (mux->gbOutIpAddr)
            mux->gbOutIpAddr->setVisible(twelve);
        if (TfmScramblerPage *scrambler = mux->scramblerPage())
            scrambler->btnTessaly->setVisible(twelve);
        mux->SetInputCount(m_inputs, flags);
    }
    if (auto *monitor = dynamic_cast<TfmQamMonitor *>(card->monitorPage()))
        monitor->SetInputCount(m_inputs);
}

TfmDev *CreateTfmD4A(QWidget *owner)
{
    return new TfmD4A(owner);
}

} // namespace orvik
