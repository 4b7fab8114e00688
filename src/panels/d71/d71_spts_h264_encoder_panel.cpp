#include "panels/d71/d71_spts_h264_encoder_panel.h"

#include "panels/core/d71_blocks.h"
#include "panels/core/encoder_profile_block.h"
#include "panels/d71/spts_channel_frame.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QPushButton>

#include <optional>
#include <span>
#include <vector>

namespace orvik {

using namespace panels;

namespace {

// From this status word on the device takes gains of 0 to 16.
constexpr int kD71WideGainWord = 5;

// What each side block holds, for messages.
const char *const kD71SideNames[] = {"H.264 profiles and levels", "program numbers", "service addresses",
                                     "MAC addresses", "gateways and masks"};

} // namespace

TfmD71::TfmD71(QWidget *owner)
    : TSptsEncoderPanel(kD71Type, kD71TailLayout, [](QWidget *page) { return new TfmD71Ch(page); }, owner)
{
    setObjectName(QStringLiteral("TfmD71"));
    DeclareReadRequests(this, {{QByteArray("\x47\x71\x08", 3), 4}}); // the read of one channel's audio gain
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        m_sides[i] = QByteArray(kD71SideBlocks[i].size, '\0');
        m_sidesRead[i] = new TKeptItem(this, QString::fromLatin1(kD71SideNames[i]), [this, i] { forgetSide(i); });
    }
    m_gainsRead = new TKeptItem(this, QStringLiteral("audio gains"), [this] { forgetGains(); });
}

TfmD71::~TfmD71() = default;

TfmD71Ch *TfmD71::channel(int index) const
{
    return static_cast<TfmD71Ch *>(frame(index));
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

void TfmD71::forgetSide(std::size_t i)
{
    m_sides[i] = QByteArray(kD71SideBlocks[i].size, '\0');
    std::array<std::optional<QByteArray>, 5> shown;
    shown[i] = m_sides[i];
    for (int k = 0; k < kSptsChannels; ++k)
        channel(k)->ShowSides(shown);
}

void TfmD71::forgetGains()
{
    for (int k = 0; k < kSptsChannels; ++k) {
        channel(k)->setGain(0);
        const QSignalBlocker quiet(channel(k)->scbAudio_gain);
        channel(k)->scbAudio_gain->SetPosition(0);
    }
}

void TfmD71::btnGetClick()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const TUnitPart unit = BoundUnit();
    // A gain a channel, each waiting for its answer: a job whose work holds only the address. The
    // gains are taken once it is Done; a Cancel keeps what the channels showed and reads nothing more.
    using Gains = std::array<std::optional<std::int32_t>, kSptsChannels>;
    const TDeviceJobResult<Gains> gainsRead =
        RunDeviceJob<Gains>(this, QStringLiteral("Reading the audio gains"), [ip, port](TDeviceJobState &job) {
            Gains got;
            for (int k = 0; k < kSptsChannels && !job.Cancelled(); ++k) {
                job.Step(k, kSptsChannels);
                got[std::size_t(k)] = ReadD71Gain(ip, port, k + 1);
            }
            return got;
        });
    if (!gainsRead)
        return;
    int gains = 0;
    for (int k = 0; k < kSptsChannels; ++k)
        if (const std::optional<std::int32_t> &gain = (*gainsRead)[std::size_t(k)]) {
            channel(k)->setGain(*gain);
            ++gains;
        }
    if (gains == kSptsChannels)
        m_gainsRead->Filled(unit);
    if (m_main->Get() != BlockExchangeResult::Ok)
        return; // told by the binding; the channels show what they showed

    // The profiles and then each side block, each waiting for its answer: a job as the gains'.
    using Sides = std::array<std::optional<QByteArray>, 5>;
    const TDeviceJobResult<Sides> sidesRead =
        RunDeviceJob<Sides>(this, QStringLiteral("Reading the side blocks"), [ip, port](TDeviceJobState &job) {
            Sides got;
            const int steps = int(kD71SideBlocks.size());
            job.Step(0, steps);
            EncoderProfileBlock profiles;
            if (GetEncoderProfileBlock(ip, port, kD71Type, profiles))
                got[0] = profiles.encode();
            for (std::size_t i = 1; i < kD71SideBlocks.size() && !job.Cancelled(); ++i) {
                job.Step(int(i), steps);
                QByteArray side(kD71SideBlocks[i].size, '\0');
                if (ReadSptsSideBlock(ip, port, kD71Type, kD71SideBlocks[i].getCommand, side))
                    got[i] = side;
            }
            return got;
        });
    if (!sidesRead)
        return;
    const Sides &read = *sidesRead;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (read[i]) {
            m_sides[i] = *read[i];
            m_sidesRead[i]->Filled(unit);
        }
    for (int k = 0; k < kSptsChannels; ++k)
        channel(k)->ShowSides(read);
}

void TfmD71::btnSetClick()
{
    // Everything Set sends was read from the bound device, and every field of every block is
    // collected and checked, before the first datagram.
    QByteArray block;
    std::array<QByteArray, 5> sides = m_sides;
    std::array<std::int32_t, 4> gains{};
    const bool collected = GuardConversion(
        [&] {
            std::vector<TKeptWrite> writes{m_main->KeptWrite(), {m_gainsRead, BoundUnit()}};
            for (const TKeptItem *side : m_sidesRead)
                writes.push_back({side, BoundUnit()});
            RequireFilled(writes, btnSet, setPage());
            QByteArray next = m_main->Collect();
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

    // The side blocks, the main block and the four gains, each only once the one before was echoed;
    // each is kept as the unit's only once it went.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    EncoderProfileBlock profiles;
    profiles.decode(sides[0]);
    TWriteSteps steps{{QString::fromLatin1(kD71SideNames[0]),
                       [ip, port, profiles] { return SetEncoderProfileBlock(ip, port, kD71Type, profiles); },
                       [this, side = sides[0]] { m_sides[0] = side; }}};
    for (std::size_t i = 1; i < kD71SideBlocks.size(); ++i)
        steps.push_back({QString::fromLatin1(kD71SideNames[i]),
                         [ip, port, command = kD71SideBlocks[i].setCommand, side = sides[i]] {
                             return WriteSptsSideBlock(ip, port, kD71Type, command, side);
                         },
                         [this, i, side = sides[i]] { m_sides[i] = side; }});
    steps.push_back({QStringLiteral("parameters"),
                     [ip, port, block] {
                         return WriteDeviceBlock(ip, port, SptsMainRequests(kD71Type), block) == BlockExchangeResult::Ok;
                     },
                     [this, block] { m_main->setKept(block); }});
    for (int k = 0; k < kSptsChannels; ++k)
        steps.push_back({QStringLiteral("audio gain of channel %1").arg(k + 1),
                         [ip, port, k, gain = gains[std::size_t(k)]] { return WriteD71Gain(ip, port, k + 1, gain); },
                         [this, k, gain = gains[std::size_t(k)]] { channel(k)->setGain(gain); }});
    // The blocks, then a gain a channel, each waiting for its echo: a job with the progress form
    // and Cancel.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the settings"), {ip, port, QString(), QStringLiteral("part of the settings")},
                              steps, setPage());
}

TfmDev *CreateTfmD71(QWidget *owner)
{
    return new TfmD71(owner);
}

} // namespace orvik
