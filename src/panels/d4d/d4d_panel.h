#pragma once

#include "panels/qam/tfm_qam_single_card_panel.h"

namespace orvik {

class TfmD4DParam;

// The panel of type 0x4D: one QAM card whose page fills the panel. Activation lays out the output
// groups and channel tabs from the hardware variant answer; every tick after the card page's
// refresh the feature record shows or hides the multiplex page's scrambler tab (record byte 19),
// and bits 9..12 of the hardware variant word hide CA channels 2 to 4 (value 1) or show them.
class TfmD4D : public TfmQamSingleCardPanel
{
    Q_OBJECT

public:
    explicit TfmD4D(QWidget *owner);

    void InitUI() override;
    void SetActive(bool active) override;
    void PollStatus() override;
    void SetImageList(TImageList *images) override;

    void RefreshVariant();

    TfmD4DParam *fmD4DParam1 = nullptr;
    int lastVariantWord() const { return m_lastVariant; }

    static constexpr int kNoVariant = -1000;

private:
    bool m_uiReady = false;
    int m_lastVariant = kNoVariant;
    TDevFeatures m_features;
};

TfmDev *CreateTfmD4D(QWidget *owner);

} // namespace orvik
