#pragma once

#include "panels/qam/tfm_qam_single_card_panel.h"

#include <functional>

namespace orvik {

// What the panel of type 0x4F asks of its card page.
class TD4FCardPage
{
public:
    virtual ~TD4FCardPage() = default;
    virtual QWidget *widget() = 0;
    virtual void SetCard(int card, TAddressGetters address, TfmDev *owner) = 0;
    virtual void SetupPage() = 0;
    // The panel's tick.
    virtual void RefreshActiveTab() = 0;
    // The one-card layout: two groups and "OUT01".."OUT08", or three groups and "OUT01".."OUT04";
    // the first output tab is then chosen.
    virtual void LayOutOutputs(bool twoGroups) = 0;
    // The multiplex page's time-out edit (seconds).
    virtual void ShowMuxTimeout(const QString &seconds) = 0;
    virtual void CheckHardwareVariant(bool online, bool active) = 0;
    // Showing the "System" tab runs `handler`; ReadSystemGroups reads its service address and gateway.
    virtual void SetSystemShownHandler(std::function<void()> handler) = 0;
    virtual void ReadSystemGroups() = 0;
    // The panel's image list, for the multiplex page's trees.
    virtual void SetImages(TImageList *images) { static_cast<void>(images); }
};
using TD4FCardPageMaker = TD4FCardPage *(*)(QWidget *parent);

// The panel of type 0x4F: one QAM card whose page fills the panel. Activation of an online device
// reads the multiplex time-out (0x33, milliseconds, shown in seconds), lays out the outputs from
// the hardware variant answer and has the card page check the hardware variant.
class TfmD4F : public TfmQamSingleCardPanel
{
    Q_OBJECT

public:
    TfmD4F(QWidget *owner, TD4FCardPageMaker makeCard);

    void InitUI() override;
    void SetActive(bool active) override;
    void PollStatus() override;
    void SetImageList(TImageList *images) override;

    TD4FCardPage *fmD4FParam1 = nullptr;

private:
    bool m_initialised = false;
};

// The panel with its real card page.
TfmDev *CreateTfmD4F(QWidget *owner);

} // namespace orvik
