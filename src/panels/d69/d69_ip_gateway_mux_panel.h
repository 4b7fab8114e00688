#pragma once

#include "panels/ipgw/ip_gateway_panel.h"
#include "toolbox/transport/pid_lists.h"

#include <array>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvik {

class RadioGroup;
class TBlockBinding;
class TD69Mul;
class TfmNIT;
class TKeptItem;
class TfmTransparentTransmit;
class TfrmTransparentTransmitTpl;
class TIpGatewayMuxPage;

// Panel of the IP gateway multiplexer (device type 0x69): twelve IP inputs and one ASI input
// multiplexed into twelve outputs. Program selection with on/off flags (TD69Mul), the input
// addresses and service address, the remote parameters, PID mapping, PID pass-through per input
// channel, the NIT, and the bit-rate monitor.
class TfmD69 : public TIpGatewayPanel {
    Q_OBJECT

public:
    explicit TfmD69(QWidget *owner = nullptr);
    ~TfmD69() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void AddressChanged(bool changed) override;
    void FactorySetting() override;

    void btnPidMappingGetClick();
    void btnPidMappingSetClick();
    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();
    void fmNIT1btnSendClick();

    TD69Mul *mul() const { return m_mul.get(); }
    TBlockBinding *remote() const { return m_remote; }
    const std::array<TPidPairList, 13> &passTables() const { return m_passTables; }

    // The pass-through entry dialog (tests answer it): edits the item, true on OK.
    std::function<bool(TTransparentTransmitItem &item)> passEntryDialog;

    TIpGatewayMuxPage *tabMul = nullptr;
    QWidget *tbsRemoteParameters = nullptr;
    QRadioButton *rbPidMap = nullptr;
    QRadioButton *rbPidNotMap = nullptr;
    QPushButton *btnPidMappingGet = nullptr;
    QPushButton *btnPidMappingSet = nullptr;
    QLineEdit *edtOutput_stream = nullptr;
    QLineEdit *edtStreamId = nullptr;
    RadioGroup *gbSDT_InsertA = nullptr;
    RadioGroup *rgChaNitInsert = nullptr;
    std::array<QPushButton *, 4> remoteGet{};
    std::array<QPushButton *, 4> remoteSet{};
    TfmTransparentTransmit *fmTransparentTransmit1 = nullptr;
    TfmNIT *fmNIT1 = nullptr;

private:
    bool EditD69PassItem(TTransparentTransmitItem &item);
    // The input and output trees with their channel nodes and no programs.
    void buildTrees();

    std::unique_ptr<TD69Mul> m_mul;
    TBlockBinding *m_remote = nullptr;
    std::array<TPidPairList, 13> m_passTables{};
    TfrmTransparentTransmitTpl *m_passDialog = nullptr;
    bool m_passAdding = false;
    TKeptItem *m_pidMapping = nullptr;
    std::uint8_t m_pidMappingRead = 0; // the byte read: the pair left as it showed it sends it
    TKeptItem *m_passKnown = nullptr; // the pass-through tables were read from the bound unit
};

// "0x" + PID texts of a pass-through row: caption = the input channel in decimal.
void ShowD69PassItem(QTreeWidgetItem *row, const TTransparentTransmitItem &item);

TfmDev *CreateTfmD69(QWidget *owner);

} // namespace orvik
