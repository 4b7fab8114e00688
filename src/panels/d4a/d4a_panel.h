#pragma once

#include "panels/qam/tfm_qam_single_card_panel.h"

namespace orvik {

class TfmD4AParam;

// The panel of type 0x4A: one QAM card whose page fills the panel. Every tick after the card
// page's refresh it reads the feature record and the hardware variant word (off the GUI thread):
// the record's CA channel count hides the scrambler's surplus CA channels (never shows them again),
// and the word chooses between 12 inputs (below 10000) and 16 inputs (with their enable flags,
// command 0x30), which lays out tabs, the multiplex page's inputs and the monitor's channels.
class TfmD4A : public TfmQamSingleCardPanel
{
    Q_OBJECT

public:
    explicit TfmD4A(QWidget *owner);

    void InitUI() override;
    void SetActive(bool active) override;
    void PollStatus() override;
    void SetImageList(TImageList *images) override;

    void RefreshVariant();

    TfmD4AParam *fmD4AParam1 = nullptr;
    int lastVariantWord() const { return m_lastVariant; }
    int inputCount() const { return m_inputs; }

    static constexpr int kNoVariant = -1000; // no 16-bit word takes it

private:
    void applyFeatures(const TDevFeatures &features);
    void applyVariant(unsigned word, const std::array<std::uint8_t, 64> &flags);

    bool m_initialised = false;
    int m_lastVariant = kNoVariant;
    int m_inputs = 12;
    TDevFeatures m_features;
};

TfmDev *CreateTfmD4A(QWidget *owner);

} // namespace orvik
