#include "panels/d71/d71_spts_h264_encoder_panel.h"

#include "panels/core/d71_blocks.h"
#include "panels/core/encoder_profile_block.h"
#include "panels/d71/spts_channel_frame.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QPushButton>

#include <optional>
#include <span>

namespace orvik {

using namespace panels;

namespace {

// From this status word on the device takes gains of 0 to 16.
constexpr int kD71WideGainWord = 5;

} // namespace

TfmD71::TfmD71(QWidget *owner)
    : TSptsEncoderPanel(kD71Type, kD71BlockSize, [](QWidget *page) { return new TfmD71Ch(page); }, owner)
    , m_tail(std::make_unique<TBlockBinder>(this, kD71TailLayout))
{
    setObjectName(QStringLiteral("TfmD71"));
    DeclareReadRequests(this, {{QByteArray("\x47\x71\x08", 3), 4}}); // the read of one channel's audio gain
    for (std::size_t i = 0; i < m_sides.size(); ++i)
        m_sides[i] = QByteArray(kD71SideBlocks[i].size, '\0');
}

TfmD71::~TfmD71() = default;

TfmD71Ch *TfmD71::channel(int index) const
{
    return static_cast<TfmD71Ch *>(frame(index));
}

void TfmD71::InitUI()
{
    const bool first = cbAsiNumber->count() == 0;
    TSptsEncoderPanel::InitUI();
    if (first)
        m_tail->Bind();
}

void TfmD71::SetActive(bool active)
{
    m_statusWord = -1000;
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline()) {
        UpdateGainRange();
        btnGet->click();
    }
}

void TfmD71::PollStatus()
{
    StartPoll(true);
}

void TfmD71::UpdateGainRange()
{
    bool ok = false;
    const std::uint16_t word = QueryDeviceType(GetDeviceIp(), GetDevicePort(), &ok);
    if (ok)
        ApplyStatusWord(word);
}

void TfmD71::ApplyStatusWord(std::uint16_t word)
{
    if (int(word) == m_statusWord)
        return;
    m_statusWord = word;
    const bool wide = word >= kD71WideGainWord;
    for (int k = 0; k < kSptsChannels; ++k)
        channel(k)->SetGainRange(wide ? 0 : -11, wide ? 16 : 11);
}

void TfmD71::btnGetClick()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    for (int k = 0; k < kSptsChannels; ++k)
        if (const std::optional<std::int32_t> gain = ReadD71Gain(ip, port, k + 1))
            channel(k)->setGain(*gain);
    QByteArray block(kD71BlockSize, '\0');
    if (ReadDeviceBlock(ip, port, SptsMainRequests(kD71Type), block) != BlockExchangeResult::Ok)
        return;
    m_block = block;

    std::array<std::optional<QByteArray>, 5> read;
    EncoderProfileBlock profiles;
    if (GetEncoderProfileBlock(ip, port, kD71Type, profiles))
        read[0] = profiles.encode();
    for (std::size_t i = 1; i < kD71SideBlocks.size(); ++i) {
        QByteArray side(kD71SideBlocks[i].size, '\0');
        if (ReadSptsSideBlock(ip, port, kD71Type, kD71SideBlocks[i].getCommand, side))
            read[i] = side;
    }
    for (std::size_t i = 0; i < read.size(); ++i)
        if (read[i])
            m_sides[i] = *read[i];

    for (int k = 0; k < kSptsChannels; ++k)
        channel(k)->ShowRecord(Record(m_block, k), read);
    m_tail->Show(m_block);
}

void TfmD71::btnSetClick()
{
    // Every field of every block is collected and checked before the first datagram.
    QByteArray block = m_block;
    std::array<QByteArray, 5> sides = m_sides;
    std::array<std::int32_t, 4> gains{};
    const bool collected = GuardConversion(
        [&] {
            QByteArray next = m_tail->Collect(block);
            std::array<QByteArray, 5> nextSides = sides;
            for (int k = 0; k < kSptsChannels; ++k) {
                QByteArray record = Record(next, k);
                channel(k)->CollectRecord(record, nextSides);
                PutRecord(next, k, record);
                gains[std::size_t(k)] = channel(k)->shownGain();
            }
            block = next;
            sides = nextSides;
        },
        this);
    if (!collected)
        return;

    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    EncoderProfileBlock profiles;
    profiles.decode(sides[0]);
    if (!SetEncoderProfileBlock(ip, port, kD71Type, profiles))
        ReportUnanswered(QStringLiteral("the H.264 profile and level"));
    static const char *const kSideNames[] = {"", "the program numbers", "the service addresses",
                                              "the MAC addresses", "the gateways and masks"};
    for (std::size_t i = 1; i < kD71SideBlocks.size(); ++i)
        if (!WriteSptsSideBlock(ip, port, kD71Type, kD71SideBlocks[i].setCommand, sides[i]))
            ReportUnanswered(QLatin1String(kSideNames[i]));
    if (WriteDeviceBlock(ip, port, SptsMainRequests(kD71Type), block) != BlockExchangeResult::Ok)
        ReportUnanswered(QStringLiteral("the parameters"));
    m_block = block;
    m_sides = sides;
    for (int k = 0; k < kSptsChannels; ++k) {
        channel(k)->setGain(gains[std::size_t(k)]);
        if (!WriteD71Gain(ip, port, k + 1, gains[std::size_t(k)]))
            ReportUnanswered(QStringLiteral("the audio gain of channel %1").arg(k + 1));
    }
}

TfmDev *CreateTfmD71(QWidget *owner)
{
    return new TfmD71(owner);
}

} // namespace orvik
