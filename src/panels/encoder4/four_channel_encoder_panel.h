#pragma once

#include "panels/core/encoder_profile_block.h"
#include "panels/encoder4/encoder_mul_panel.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/transport/writes_in_turn.h"

#include "panels/core/d66_blocks.h"
#include "toolbox/transport/device_identity.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace orvik {

class TBlockBinding;
class TEncoderChannelFrame;
class TExtrScrollBar;
class TKeptItem;

// What the four-channel H.264 encoder panels (types 0x66 and 0x87) share: a common page over the
// main block's common rows, four channel pages, the multiplexer page driven by MulHelper, the
// bit-rate monitor page and Get/Set.
//
// Get reads the TTL, then the main block (echo-checked); only a whole block is kept and shown,
// with the profile block read after it (a missing profile block leaves the profile and level
// lists as they were), then the type's own reads. The TTL, the profile block and the type's own
// blocks are kept items of the bound unit: rebinding clears them and shows them gone (the frames
// show an empty record, the lists their first rows), and Set refuses, sending nothing, until each
// of them and the main block were read from the unit bound now. Set collects every frame and the
// common page before its first datagram (a bad field shows one message and sends nothing), then
// sends the profile block, the type's own blocks, the TTL and the main block; a write the device
// does not answer adds a report row. Every request goes to the panel's bound address and port.
class TFourChannelEncoderPanel : public TEncoderMulPanel
{
    Q_OBJECT

public:
    using FrameFactory = std::function<TEncoderChannelFrame *(QWidget *page)>;

    TFourChannelEncoderPanel(std::uint8_t type, const TBlockLayout &layout, const TBlockRequests &requests,
                             const FrameFactory &makeFrame, QWidget *owner);
    ~TFourChannelEncoderPanel() override;

    void InitUI() override;
    void FactorySetting() override;

    TBlockBinding *params() const { return m_params; }
    // A status poll is running on a worker thread (its result not applied yet).
    bool pollBusy() const { return *m_pollBusy; }
    std::uint8_t ttl() const { return m_ttl; }

    QWidget *tabCommon = nullptr;
    std::array<QWidget *, 4> tabCH{};
    // Common page (after the output address rows).
    QLabel *lblOutput_stream = nullptr;
    QWidget *pnlOutput_stream = nullptr;
    TExtrScrollBar *scbOutput_stream = nullptr;
    QLabel *lblorg_network_id = nullptr;
    QLineEdit *edtorg_network_id = nullptr;
    QLabel *lblTrans_stream_id = nullptr;
    QLineEdit *edtTrans_stream_id = nullptr;
    QCheckBox *chkIp_out_enable = nullptr;
    QCheckBox *chkSDT_insert = nullptr; // hidden
    QLabel *lblTTL = nullptr;
    QSpinBox *CsedtTTL = nullptr;
    QPushButton *btnTessaly = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

protected:
    // The type's own parts of Get and Set.
    virtual void ShowChannels(const QByteArray &block, const std::optional<panels::EncoderProfileBlock> &profiles) = 0;
    // Collects the four frames into the block and a fresh profile block; raises ConversionError.
    virtual void CollectChannels(QByteArray &block, panels::EncoderProfileBlock &profiles) const = 0;
    // The type's own read at the end of Get: a read on copies that Get's job makes once the main
    // block came (none: no read), and its taking once the job is Done (nothing: no answer).
    using OwnReader = std::function<std::optional<QByteArray>(const QString &ip, int port)>;
    virtual OwnReader OwnRead() const { return {}; }
    virtual void TakeOwnRead(const std::optional<QByteArray> &) {}
    // The type's own kept items its Set sends (checked with the panel's before the first datagram).
    virtual std::vector<const TKeptItem *> OwnKeptItems() const { return {}; }
    // Collects the type's own values (raises ConversionError); the datagrams that send them follow
    // the profile block, each keeping its value as the unit's once it went.
    virtual void CollectOwn() {}
    virtual TWriteSteps OwnWrites() { return {}; }
    // What one status poll found; read on a worker thread, applied on the GUI thread.
    struct PollResult
    {
        bool withStatus = false;
        TDevStatusReply status;
        unsigned variant = 0;
        bool withMonitor = false;
        panels::EncoderMonitorSample sample;
    };
    // Starts a status poll off the GUI thread (the status and variant words when asked, the monitor
    // sample while the monitor page shows); a poll asked for while one runs is skipped. The window
    // never waits for the device.
    void StartPoll(bool withStatus);
    // Applies a poll's result; the base adds the monitor sample.
    virtual void ApplyPoll(const PollResult &result);
    // Checks the time-out edit before refreshing the output channels.
    void btnRefreshOutClick() override;

    TEncoderChannelFrame *frame(int index) const { return m_frames[std::size_t(index)]; }
    QVBoxLayout *commonColumn() const { return m_commonColumn; }

private:
    void btnGetClick();
    void btnSetClick();

    std::uint8_t m_type;
    TBlockBinding *m_params = nullptr;
    std::array<TEncoderChannelFrame *, 4> m_frames{};
    std::uint8_t m_ttl = 0;
    TKeptItem *m_ttlItem = nullptr;
    TKeptItem *m_profilesItem = nullptr;
    panels::EncoderProfileBlock m_profiles; // as last read from (or written to) the bound unit
    bool m_built = false;
    QVBoxLayout *m_commonColumn = nullptr;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
};

} // namespace orvik
