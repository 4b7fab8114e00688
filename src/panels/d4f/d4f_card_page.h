#pragma once

#include "panels/core/d4f_blocks.h"
#include "panels/d4f/d4f_panel.h"
#include "panels/qam/qam_card_page.h"
#include "toolbox/widgets/device_job.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace orvik {

class TBlockBinding;
class TD4FDvbtTab;
class TfmDvbtOutTarv;
class TfmOut4Qam;
class TIPEdit;
class TQamV2OutputPage;

// The card page of type 0x4F (one card). The device comes in hardware variants: the page holds an
// output tab for each (the QAM output page, the second QAM output design, two DVB-T designs) and
// offers the ones the status record asks for, with the output channel tabs and the controls of the
// page and its multiplex page that go with them. The variant is applied at every activation of an
// online device and on a tick only when the words that decide it change. The parameter tab adds
// the data share with the anti-jitter switch, the packet count and the BAT settings.
class TfmD4FParam : public TQamCardPage, public TD4FCardPage
{
    Q_OBJECT

public:
    explicit TfmD4FParam(QWidget *parent);
    ~TfmD4FParam() override;

    // TD4FCardPage
    QWidget *widget() override { return this; }
    void SetCard(int card, TAddressGetters address, TfmDev *owner) override;
    void SetupPage() override;
    void RefreshActiveTab() override;
    void LayOutOutputs(bool twoGroups) override;
    void ShowMuxTimeout(const QString &seconds) override;
    void CheckHardwareVariant(bool online, bool active) override;
    void SetSystemShownHandler(std::function<void()> handler) override { m_systemShown = std::move(handler); }
    void ReadSystemGroups() override;
    void SetImages(TImageList *images) override { TQamCardPage::SetImages(images); }

    // Applies the variant of a 36-byte status record, unless the words that decide it are the ones
    // last applied.
    void ApplyStatusRecord(std::span<const std::uint8_t, 36> record);
    // The variant last applied (nothing since the activation).
    const std::optional<panels::TD4FVariantWords> &appliedWords() const { return m_applied; }
    bool variantPollPending() const { return *m_variantBusy; }
    bool statusPollPending() const;

    QWidget *tabOut2 = nullptr;
    QWidget *TabOut3 = nullptr;
    QWidget *tabDvbt = nullptr;
    QWidget *tabDvbtTarv = nullptr;
    std::array<TfmOut4Qam *, 2> fmOut4Qam{};
    TQamV2OutputPage *v2OutputPage = nullptr;
    TD4FDvbtTab *dvbtTab = nullptr;
    TfmDvbtOutTarv *fmDvbtOutTarv1 = nullptr;

    QGroupBox *GroupBox3 = nullptr; // data share
    QCheckBox *chkShareEMM = nullptr;
    QCheckBox *chkShareNIT = nullptr;
    QCheckBox *chkFilterInputCaInfo = nullptr;
    QCheckBox *chkAnti_jitter = nullptr;
    QPushButton *btnGetData_share = nullptr;
    QPushButton *btnSetData_share = nullptr;
    QGroupBox *GroupBox4 = nullptr; // packet count
    QLineEdit *edtPkt_count = nullptr;
    QPushButton *btnGetPkt_count = nullptr;
    QPushButton *btnSetPkt_count = nullptr;
    QGroupBox *gbBat = nullptr;
    QCheckBox *chkParse_on_off = nullptr;
    TIPEdit *edtInput_channel_ip = nullptr;
    QLineEdit *edtInput_channel_port = nullptr;
    QRadioButton *rbBatAuto = nullptr;
    QRadioButton *rbBatManual = nullptr;
    QRadioButton *rbBatPassTransparent = nullptr;
    QRadioButton *rbBatPassCustom = nullptr;
    QPushButton *btnBatGet = nullptr;
    QPushButton *btnBatSet = nullptr;

    TBlockBinding *dataShare() const { return m_dataShare; }
    TBlockBinding *antiJitter() const { return m_antiJitter; }
    TBlockBinding *bat() const { return m_bat; }

protected:
    void afterOutChannelReads() override;
    bool channelReadCovers(const QWidget *tab) const override;

private:
    void buildOutputTabs();
    void buildParamGroups();
    void buildBatGroup();
    void setCaptions();
    void d4fTabShown(int index);
    void tabParamsShow();
    void applyVisibility(const panels::TD4FVisibility &shown);
    void setTabOffered(QWidget *tab, bool offered);

    std::optional<panels::TD4FVariantWords> m_applied;
    // The status record the output parts' Get read for the output mode, with the binding of the
    // unit it came from: the activation's variant check that follows takes it in place of a second
    // read. Taken (and dropped) by the next variant check.
    std::optional<std::pair<std::array<std::uint8_t, 36>, TShownUnit>> m_statusRead;
    std::function<void()> m_systemShown;
    TBlockBinding *m_dataShare = nullptr;
    TBlockBinding *m_antiJitter = nullptr;
    TBlockBinding *m_packetCount = nullptr;
    TBlockBinding *m_bat = nullptr;
    std::shared_ptr<bool> m_variantBusy = std::make_shared<bool>(false);
    std::shared_ptr<bool> m_tarvStatusBusy = std::make_shared<bool>(false);
};

// The panel's card page maker.
TD4FCardPage *MakeD4FCardPage(QWidget *parent);

} // namespace orvik
