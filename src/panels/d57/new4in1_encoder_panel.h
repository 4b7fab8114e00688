#pragma once

#include "panels/core/d57_blocks.h"
#include "panels/encoder4/encoder_mul_panel.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/widgets/kept_channels.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvik {

class TBlockBinding;
class TKeptItem;
class TIPEdit;
class TfmNew4In1ChParam;
class TfmTransparentTransmit;
class TfrmTransparentTransmitTpl;

// The 4-in-1 encoder of device type 0x57: the 420-byte parameter block (four channel frames and
// the common page), the channels' aspect ratios, the service IP and the PID remapping switch on
// the encoder page; the program multiplexer of five input channels (MulHelper); the bit-rate
// monitor; and the PID pass-through tables of the five channels. Every request goes to the
// panel's bound address and port.
//
// Get shows only what the device sent: a block that did not come whole, or an aspect, service-IP
// or remapping read without a usable reply, leaves its controls as they were. Set checks every
// field of the four frames and the common page before its first datagram.
class TfmNew4In1Encoder : public TEncoderMulPanel
{
    Q_OBJECT

public:
    explicit TfmNew4In1Encoder(QWidget *owner = nullptr);
    ~TfmNew4In1Encoder() override;

    void SetActive(bool active) override;
    bool LoadDevCfg(const QString &fileName) override;
    bool SaveDevCfg(const QString &fileName) override;
    void InitUI() override;
    void FactorySetting() override;
    void PollStatus() override {}

    TBlockBinding *params() const { return m_params; }
    TfmNew4In1ChParam *channelFrame(int index) const { return m_frames[std::size_t(index)]; }
    // A monitor read is running on a worker thread (its sample not added yet).
    bool monitorBusy() const { return *m_monitorBusy; }
    // Starts the monitor read when the monitor page shows (what each timer tick does).
    void PollMonitor();

    // The pass-through entry editor (a seam tests replace): edits the item, true on OK.
    std::function<bool(TTransparentTransmitItem &item)> passEntryDialog;

    QWidget *tabEncoder = nullptr;
    QTabWidget *pgcEncoder = nullptr;
    QWidget *tabCommon = nullptr;
    std::array<QWidget *, panels::kD57Channels> tabCH{};
    QWidget *tabTransparentTransmit = nullptr;
    TfmTransparentTransmit *fmTransparentTransmit1 = nullptr;
    // Common page (after the output address rows).
    QLabel *lblSystemCountRate = nullptr;
    QLineEdit *edtSystemCountRate = nullptr;
    QLabel *lblorg_network_id = nullptr;
    QLineEdit *edtorg_network_id = nullptr;
    QLabel *lbltrans_stream_id = nullptr;
    QLineEdit *edttrans_stream_id = nullptr;
    QCheckBox *chkOut_Enable = nullptr;
    QCheckBox *chkSDT_insert = nullptr;
    QGroupBox *gbPidMapping = nullptr;
    QRadioButton *rbPidMap = nullptr;
    QRadioButton *rbPidNotMap = nullptr;
    QLabel *lblService_ip = nullptr;
    QWidget *pnlService_ip = nullptr;
    TIPEdit *ipService = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QPushButton *btnTessaly = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

protected:
    void Timer1Timer() override;

    int MulOutputTableTimeoutMs() const override { return panels::kD57OutputTableTimeoutMs; }

private:
    void btnGetClick();
    void btnSetClick();
    // Reads every input channel's programs as a job; false when the job was not Done.
    bool refreshAllInputs();
    void pageShown(int index);
    void passGetClick();
    void passSetClick();
    bool editPassItem(TTransparentTransmitItem &item);

    TBlockBinding *m_params = nullptr;
    // Read beside the block and written with it by Set: each only once read from the bound unit.
    TKeptItem *m_aspectsRead = nullptr;
    panels::D57Aspects m_aspects{0xFF, 0xFF, 0xFF, 0xFF}; // as last read from (or written to) the bound unit
    TKeptItem *m_serviceRead = nullptr;
    TKeptItem *m_remappingRead = nullptr;
    std::uint8_t m_remapping = 0; // the byte read: the pair left as it showed it sends it
    std::array<TfmNew4In1ChParam *, panels::kD57Channels> m_frames{};
    bool m_built = false;
    bool m_passAdding = false;
    // The pass-through channels the last Get read: Set writes only those.
    TKeptChannels m_passReads{this, panels::kD57InputChannels, QStringLiteral("PID pass-through")};
    TfrmTransparentTransmitTpl *m_passDialog = nullptr;
    std::shared_ptr<bool> m_monitorBusy = std::make_shared<bool>(false);
};

TfmDev *CreateTfmNew4In1Encoder(QWidget *owner);

} // namespace orvik
