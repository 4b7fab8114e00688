/*
 * Extends a shared four-channel encoder panel with output resolutions in the main block, a
 * service-address block of its own, and controls that follow the device's status and variant
 * words. What is read reaches the channel frames through ShowChannels and the address edit through
 * TakeOwnRead. For a Set, CollectChannels and CollectOwn gather the values, and CollectOwn must
 * come before OwnWrites, which sends the block it stored. Activation and polls both end in
 * ApplyStatusWords.
 */
#include "panels/d66/d66_encoder_panel.h"

#include "panels/core/d66_blocks.h"
#include "panels/core/encoder_channel_record.h"
#include "panels/d66/d66_encoder_channel_frame.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"

#include <QtCore/QtEndian>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::D66Requests;
using panels::EncoderProfileBlock;
using panels::EncoderProfileLevel;
using panels::GetEncoderServiceIp;
using panels::SetEncoderServiceIp;
using panels::kD66DeviceType;
using panels::kD66NoMuxWord6;
using panels::kD66NoMuxWord7;
using panels::kD66OutResolutionAt;
using panels::kD66ParamLayout;
using panels::kEncoderRecordSize;

namespace {

// Reads four bytes at any alignment, whatever the byte order of the host. There is no length
// check: the block must hold at least `at` + 4 bytes.
std::int32_t d66Int32At(const QByteArray &block, int at)
{
    return qFromLittleEndian<qint32>(block.constData() + at);
}

} // namespace

// The function given to the base creates the channel pages as TfmD66EncoderCh, which is what the
// cast in channelFrame relies on.
TfmD66Encoder::TfmD66Encoder(QWidget *owner)
    : TFourChannelEncoderPanel(kD66DeviceType, kD66ParamLayout, D66Requests(),
                               [](QWidget *page) { return new TfmD66EncoderCh(page); }, owner)
{
    setObjectName(QStringLiteral("TfmD66Encoder"));
    auto *service = new QFormLayout;
    lblService_ip = new QLabel(tabCommon);
    lblService_ip->setObjectName(QStringLiteral("lblService_ip"));
    pnlService_ip = new QWidget(tabCommon);
    pnlService_ip->setObjectName(QStringLiteral("pnlService_ip"));
    ipService = new TIPEdit(pnlService_ip);
    ipService->setObjectName(QStringLiteral("ipService"));
    (new QHBoxLayout(pnlService_ip))->addWidget(ipService);
    pnlService_ip->layout()->setContentsMargins(0, 0, 0, 0);
    service->addRow(lblService_ip, pnlService_ip);
    commonColumn()->addLayout(service);
    commonColumn()->addStretch();
    // The reset puts back 20 zero bytes instead of an empty array, because CollectOwn writes into
    // the first four bytes of a copy.
    m_serviceIpItem = new TKeptItem(this, QStringLiteral("service IP"), [this] {
        m_serviceIp = QByteArray(20, '\0');
        ipService->SetIP(0);
    });
    for (QPushButton *get : {btnGet, btnRefreshInput, btnRefreshOut})
        DeclareControl(get, DeviceButtonRole::Reads);
    // Modify Program writes what its dialog changed, then reads the parameters again.
    for (QPushButton *set : {btnSet, btnModifPrg})
        DeclareControl(set, DeviceButtonRole::Writes);
    // Refresh Output reads each channel's output list: 47 66 58 <channel> 00.
    DeclareReadRequests(this, {{QByteArray("\x47\x66\x58", 3), 5}});
}

// The cast is not checked at run time; it holds because the constructor's page function makes no
// other type.
TfmD66EncoderCh *TfmD66Encoder::channelFrame(int index) const
{
    return static_cast<TfmD66EncoderCh *>(frame(index));
}

// InitFrame also clears the variant a frame remembers, so the next status words adapt the lists
// again even if the device is unchanged.
void TfmD66Encoder::InitUI()
{
    TFourChannelEncoderPanel::InitUI();
    for (int k = 0; k < 4; ++k)
        channelFrame(k)->InitFrame();
    pgc->setCurrentWidget(tabCommon);
    scbOutput_stream->SetMin(0);
    scbOutput_stream->SetMax(299000);
    lblService_ip->setText(Text(TextId::ServiceIp));
}

void TfmD66Encoder::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline()) {
        // Comes before the read so that the records are shown with the lists and layout of the
        // right variant; afterwards, the lists would be refilled under values already on show.
        ApplyHardwareVariant();
        btnGet->click();
    }
}

void TfmD66Encoder::PollStatus()
{
    StartPoll(true);
}

// Status words are applied only if this poll brought them; otherwise the tab, the bit-rate control
// and the lists stay as they are.
void TfmD66Encoder::ApplyPoll(const PollResult &result)
{
    if (result.withStatus)
        ApplyStatusWords(result.status, result.variant);
    TFourChannelEncoderPanel::ApplyPoll(result);
}

// Queries the device on the spot instead of waiting for a poll, since SetActive needs the variant
// before its read.
void TfmD66Encoder::ApplyHardwareVariant()
{
    TDevStatusReply status;
    QueryDeviceStatus(GetDeviceIp(), GetDevicePort(), status);
    ApplyStatusWords(status, QueryHardwareVariant(GetDeviceIp(), GetDevicePort()));
}

void TfmD66Encoder::ApplyStatusWords(const TDevStatusReply &status, unsigned variant)
{
    // Both words must match; one alone leaves the multiplexer controls visible.
    const bool noMux = status.word12 == kD66NoMuxWord6 && status.word14 == kD66NoMuxWord7;
    // Equal values mean that the tab is in the wrong state: visible (true) with noMux true has to
    // be hidden, hidden (false) with noMux false has to be shown. Otherwise the tab bar is not
    // touched.
    if (pgc->isTabVisible(pgc->indexOf(tabMul)) == noMux)
        pgc->setTabVisible(pgc->indexOf(tabMul), !noMux);
    lblOutput_stream->setVisible(!noMux);
    pnlOutput_stream->setVisible(!noMux);
    for (int k = 0; k < 4; ++k)
        channelFrame(k)->SetHardwareVariant(variant);
}

// The four records lie end to end from offset 0, and the output resolutions are four-byte integers
// in a row, so channel 2 has its own 8 bytes after kD66OutResolutionAt. Without profiles the
// frames get an empty pair.
void TfmD66Encoder::ShowChannels(const QByteArray &block, const std::optional<EncoderProfileBlock> &profiles)
{
    for (int k = 0; k < 4; ++k) {
        std::optional<EncoderProfileLevel> pair;
        if (profiles)
            pair = profiles->channel[std::size_t(k)];
        channelFrame(k)->ShowRecord(block.sliced(k * kEncoderRecordSize, kEncoderRecordSize),
                                    d66Int32At(block, kD66OutResolutionAt + 4 * k), pair);
    }
}

void TfmD66Encoder::CollectChannels(QByteArray &block, EncoderProfileBlock &profiles) const
{
    for (int k = 0; k < 4; ++k) {
        QByteArray record = block.sliced(k * kEncoderRecordSize, kEncoderRecordSize);
        // Starts from the block as last read, so a list that shows no row sends back the device's
        // own value.
        std::int32_t outResolution = d66Int32At(params()->kept(), kD66OutResolutionAt + 4 * k);
        // May raise ConversionError. Channels before the failing one are by then already written
        // into `block`, so the caller must not send it.
        channelFrame(k)->CollectRecord(record, outResolution, profiles.channel[std::size_t(k)]);
        // The new record has to be as long as the old one, or the records and resolutions behind
        // it would shift.
        block.replace(k * kEncoderRecordSize, kEncoderRecordSize, record);
        qToLittleEndian<qint32>(outResolution, block.data() + kD66OutResolutionAt + 4 * k);
    }
}

TFourChannelEncoderPanel::OwnReader TfmD66Encoder::OwnRead() const
{
    // Captures nothing and gets the address as arguments, so the read does not touch the panel.
    return [](const QString &ip, int port) { return GetEncoderServiceIp(ip, port, kD66DeviceType); };
}

// An empty result leaves the previous block, its unit and the edit untouched.
void TfmD66Encoder::TakeOwnRead(const std::optional<QByteArray> &block)
{
    if (block) {
        m_serviceIp = *block;
        m_serviceIpItem->Filled(BoundUnit());
        // The address is in network byte order: bytes 01 02 03 04 become 0x01020304.
        ipService->SetIP(qFromBigEndian<quint32>(m_serviceIp.constData()));
    }
}

std::vector<const TKeptItem *> TfmD66Encoder::OwnKeptItems() const
{
    return {m_serviceIpItem};
}

// Changes the first four bytes of a copy; the other 16 go back as read, and m_serviceIp itself
// stays as it was.
void TfmD66Encoder::CollectOwn()
{
    m_serviceIpToSend = m_serviceIp;
    qToBigEndian<quint32>(ipService->GetIP(), m_serviceIpToSend.data());
}

TWriteSteps TfmD66Encoder::OwnWrites()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const QByteArray block = m_serviceIpToSend;
    // Both functions hold their own copy of the block, so a later CollectOwn can't change what
    // this step sends. The second makes that block the kept one, on which the next Set builds.
    return {{QStringLiteral("service IP"), [ip, port, block] { return SetEncoderServiceIp(ip, port, kD66DeviceType, block); },
             [this, block] { m_serviceIp = block; }}};
}

// The base call returns no result, so the parameters are read again whatever came of the dialog.
void TfmD66Encoder::btnModifPrgClick()
{
    TFourChannelEncoderPanel::btnModifPrgClick();
    btnGet->click();
}

TfmDev *CreateTfmD66Encoder(QWidget *owner)
{
    return new TfmD66Encoder(owner);
}

} // namespace orvik
