#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/qam_card_blocks.h"
#include "panels/qam/qam_card_page.h"

#include <array>

class QPushButton;
class QTabWidget;

namespace orvik {

class TBlockBinding;

// How a QAM card panel lays out its card pages.
enum class QamCardLayout {
    CardOneOverPanel, // card 1's page covers the page control; cards 2, 3 and Parameters lie beneath
    ThreeCardTabs,    // the three card pages fill the tabs Card1..Card3 of the page control
};

// What the panel changes on card 1's page after set-up.
enum class QamCardOneForm {
    AsDesigned,
    Type91, // tabs read "Input", "Output", "System"; "Out" hidden; "System" reads both groups
    Type4C, // status lamp hidden, "Mux" hidden, "Out" the shown tab
    Type90, // status lamp hidden
};

// One of the QAM card panel types: a profile row, not a subclass.
struct TQamCardPanelProfile
{
    int type = 0x91;
    const char *panelClass = "TfmD91";
    QamCardLayout layout = QamCardLayout::CardOneOverPanel;
    bool serviceTab = true;        // the Parameters tab holds the service address (else it is empty)
    int variantTimeoutMs = 1000;   // the hardware variant query
    int defaultOutTabs = 4;        // output channel tabs per card in the default (three-group) outcome
    bool typeWordBigEndian = false; // IdentityProbe: byte order of the status record's type word
    bool groupThreeKeepsVisibility = false; // 0x4C: the default outcome shows groups 1 and 2 only
    QamCardOneForm cardOneForm = QamCardOneForm::AsDesigned;
    bool resetsOutputVariants = false; // SetActive first has every card page reset its output variants
    TQamCardPageProfile card;
    // Makes a card page (nullptr: the common one).
    TQamCardPage *(*makeCard)(QWidget *parent, const TQamCardPageProfile &profile) = nullptr;
};

// The device panel of the multi-card QAM multiplexer-modulators: one card page per card (three),
// laid out at activation from the device's answer to the hardware variant query ('G' T 0x1B): with
// the three-card or one-card pattern every card shows two output groups and eight output channels
// (and the one-card answer hides cards 2 and 3), otherwise three groups. The card page of the shown
// card tab is refreshed on every tick. Some types offer the service address on a Parameters tab.
class TfmQamCardPanel : public TfmDev
{
    Q_OBJECT

public:
    TfmQamCardPanel(QWidget *owner, const TQamCardPanelProfile &profile);

    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    DeviceProbe IdentityProbe() const override;
    void PollStatus() override;
    void SetImageList(TImageList *images) override;

    const TQamCardPanelProfile &profile() const { return m_profile; }
    TQamCardPage *cardPage(int card) const { return m_cards.at(std::size_t(card - 1)); }

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabCard1 = nullptr;
    QWidget *tabCard2 = nullptr;
    QWidget *tabCard3 = nullptr;
    QWidget *tabParams = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnPsiEdit = nullptr;

private:
    void applyLayout(panels::QamVariantOutcome outcome);
    TAddressGetters address();

    TQamCardPanelProfile m_profile;
    std::array<TQamCardPage *, 3> m_cards{};
    TBlockBinding *m_service = nullptr;
    bool m_initialised = false;
};

} // namespace orvik
