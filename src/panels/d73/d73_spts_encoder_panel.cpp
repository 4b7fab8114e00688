/*
 * Adds an audio gain bar to the common page of the four-channel panel and carries the device's
 * settings between the wire, the kept members and the controls. Get reads the main block first,
 * then a job reads the network block and three single values; each part that arrived is stored,
 * marked as filled for the unit and shown. Set runs the other way: it collects the controls into
 * copies, which a second job sends one by one, updating each member after its own write. The
 * filled marks join the two, since Set refuses while one is missing for the bound unit.
 */
#include "panels/d73/d73_spts_encoder_panel.h"

#include "panels/core/d71_blocks.h"
#include "panels/d71/spts_channel_frame.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <array>
#include <optional>
#include <vector>

namespace orvik {

using namespace panels;

// The factory makes a TfmD73Ch for each channel page, and channel() relies on that. m_net has its
// full block size from the start, so there is a whole block of zeros to show before the first Get.
TfmD73::TfmD73(QWidget *owner)
    : TSptsEncoderPanel(kD73Type, kD73MainLayout, [](QWidget *page) { return new TfmD73Ch(page); }, owner)
    , m_net(kD73NetBlock.size, '\0')
{
    setObjectName(QStringLiteral("TfmD73"));
    m_fifthRateCaption = QStringLiteral("ASI ");
    auto *label = new QLabel(tabCommon);
    label->setObjectName(QStringLiteral("lblAudio_gain"));
    auto *holder = new QWidget(tabCommon);
    holder->setObjectName(QStringLiteral("pnlAudio_gain"));
    holder->setMinimumSize(260, 24);
    scbAudio_gain = new TExtrScrollBar(holder);
    scbAudio_gain->setObjectName(QStringLiteral("scbAudio_gain"));
    auto *fill = new QHBoxLayout(holder);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scbAudio_gain);
    commonForm()->addRow(label, holder);

    // Rebinding: what was read from the device left behind goes, and the controls show it gone.
    m_netRead = new TKeptItem(this, QStringLiteral("network addresses"), [this] {
        // The block is replaced by zeros of the same size, not by an empty array. All four
        // channels are given the same single block, as one network block covers them all.
        m_net = QByteArray(kD73NetBlock.size, '\0');
        const std::array<std::optional<QByteArray>, 1> shown{m_net};
        for (int k = 0; k < kSptsChannels; ++k)
            channel(k)->ShowSides(shown);
    });
    m_asiRead = new TKeptItem(this, QStringLiteral("ASI output"), [this] {
        // 1 is also the member's initial value, so a rebound panel looks like a new one. The
        // blocker keeps the combo box from signalling this as a choice made by the operator.
        m_asi = 1;
        const QSignalBlocker quiet(cbAsiNumber);
        SelectByObject(cbAsiNumber, m_asi);
    });
    m_filterRead = new TKeptItem(this, QStringLiteral("null-packet filter"), [this] {
        m_filter = 0;
        chkFilterNullPkt->setChecked(false);
    });
    m_gainRead = new TKeptItem(this, QStringLiteral("audio gain"), [this] {
        m_gain = 0;
        const QSignalBlocker quiet(scbAudio_gain);
        scbAudio_gain->SetPosition(m_gain);
    });
}

// The cast is unchecked. It holds because the constructor's factory creates nothing but TfmD73Ch
// frames; index runs from 0 to 3.
TfmD73Ch *TfmD73::channel(int index) const
{
    return static_cast<TfmD73Ch *>(frame(index));
}

void TfmD73::InitUI()
{
    TSptsEncoderPanel::InitUI();
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblAudio_gain")))
        label->setText(QStringLiteral("Audio Gain"));
    // Setting the limits may move the bar, so its signals are held back until both ends, -11 and
    // 11, are in place.
    const QSignalBlocker quiet(scbAudio_gain);
    scbAudio_gain->SetMin(-11);
    scbAudio_gain->SetMax(11);
}

void TfmD73::SetActive(bool active)
{
    // The base takes the new state first, because the test below asks IsActive() and not the
    // argument.
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

void TfmD73::PollStatus()
{
    // False leaves the status word out, so this poll asks for the bit rates alone, and only while
    // the monitor page shows.
    StartPoll(false);
}

void TfmD73::btnGetClick()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // The unit is noted before any request goes out, so the filled marks below name the unit that
    // was asked.
    const TUnitPart unit = BoundUnit();
    if (m_main->Get() != BlockExchangeResult::Ok)
        return; // told by the binding; nothing else is read

    // The network addresses, the ASI output, the null-packet filter and the audio gain, each waiting
    // for its answer: a job whose work holds only the address. What it read is taken once it is Done;
    // a Cancel keeps what the panel showed.
    struct Reads
    {
        // An empty optional means the read brought nothing, which keeps a failed read apart from a
        // value of 0.
        std::optional<QByteArray> net;
        std::optional<std::int8_t> asi;
        std::optional<std::int8_t> filter;
        std::optional<std::int32_t> gain;
    };
    // The work captures the address by value and touches no widget or member, since it runs apart
    // from the panel. It returns its findings in Reads, and the code after the job applies them.
    const TDeviceJobResult<Reads> job =
        RunDeviceJob<Reads>(this, QStringLiteral("Reading the side settings"), [ip, port](TDeviceJobState &state) {
            Reads got;
            state.Step(0, 4);
            // The reply goes into a scratch block and is passed on only when the read succeeds, so
            // a partly filled block never reaches the panel.
            QByteArray net(kD73NetBlock.size, '\0');
            if (ReadSptsSideBlock(ip, port, kD73Type, kD73NetBlock.getCommand, net))
                got.net = net;
            if (state.Cancelled())
                return got;
            state.Step(1, 4);
            got.asi = ReadD73Byte(ip, port, kD73AsiGet);
            if (state.Cancelled())
                return got;
            state.Step(2, 4);
            got.filter = ReadD73Byte(ip, port, kD73FilterGet);
            if (state.Cancelled())
                return got;
            state.Step(3, 4);
            got.gain = ReadD73Gain(ip, port);
            return got;
        });
    // The main block has already been taken by this point; only the network block and the three
    // values stay as they were.
    if (!job)
        return;
    // Each part stands alone. If the filter read fails while the others succeed, m_filter and its
    // mark keep their earlier state, and Set is still refused if the filter was never read from
    // this unit.
    if (const std::optional<QByteArray> &net = job->net) {
        m_net = *net;
        m_netRead->Filled(unit);
        const std::array<std::optional<QByteArray>, 1> read{*net};
        for (int k = 0; k < kSptsChannels; ++k)
            channel(k)->ShowSides(read);
    }

    if (const std::optional<std::int8_t> &asi = job->asi) {
        // The value is kept even when the list has no row for it, so that Set can fall back on it.
        // It is signed here: -56 goes out again as the byte 200 through the cast in Set.
        m_asi = *asi;
        m_asiRead->Filled(unit);
        const QSignalBlocker quiet(cbAsiNumber);
        SelectByObject(cbAsiNumber, m_asi);
    }
    if (const std::optional<std::int8_t> &filter = job->filter) {
        m_filter = *filter;
        m_filterRead->Filled(unit);
        chkFilterNullPkt->setChecked(m_filter != 0);
    }
    if (const std::optional<std::int32_t> &gain = job->gain) {
        m_gain = *gain;
        m_gainRead->Filled(unit);
        scbAudio_gain->SetPosition(m_gain);
    }
}

void TfmD73::btnSetClick()
{
    // Everything Set sends was read from the bound device, and every field is collected and
    // checked, before the first datagram.
    QByteArray block;
    // Set works on a copy, so m_net still holds what the device is known to have if a check or the
    // write fails.
    QByteArray net = m_net;
    const bool collected = GuardConversion(
        [&] {
            const std::vector<TKeptWrite> writes{m_main->KeptWrite(), {m_netRead, BoundUnit()}, {m_asiRead, BoundUnit()},
                                                 {m_filterRead, BoundUnit()}, {m_gainRead, BoundUnit()}};
            // This comes before any collecting, so a part not read from the bound unit stops the
            // Set before the fields are looked at.
            RequireFilled(writes, btnSet, setPage());
            QByteArray next = m_main->Collect();
            // The same array passes through all four channels, so each adds its entry to what the
            // ones before it left there.
            std::array<QByteArray, 1> nextNet{net};
            for (int k = 0; k < kSptsChannels; ++k) {
                // Record() returns a copy of the channel's part. Without PutRecord() the fields
                // collected into it would be lost.
                QByteArray record = Record(next, k);
                channel(k)->CollectRecord(record, nextNet);
                PutRecord(next, k, record);
            }
            // The results leave the guarded code only after all four channels were collected
            // without a failure.
            block = next;
            net = nextNet[0];
        },
        this);
    if (!collected)
        return;

    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // An ASI output no row holds goes back as read.
    const int asi = int(SelectedObject(cbAsiNumber, m_asi));
    // The box left as the read showed it sends the byte read (5 stays 5).
    const int filter = int(TwoStateValue(chkFilterNullPkt->isChecked(), m_filter != 0, m_filter));
    const auto gain = scbAudio_gain->GetPosition();
    // In turn, each only once the one before was echoed, each waiting for its echo: a job with the
    // progress form and Cancel. Each value is kept as the unit's only once it went.
    RunWritesInTurnJobAndTell(
        this, QStringLiteral("Writing the settings"), {ip, port, QString(), QStringLiteral("part of the settings")},
        {{QStringLiteral("network addresses"),
          [ip, port, net] { return WriteSptsSideBlock(ip, port, kD73Type, kD73NetBlock.setCommand, net); },
          [this, net] { m_net = net; }},
         {QStringLiteral("ASI output"), [ip, port, asi] { return WriteD73Byte(ip, port, kD73AsiSet, std::uint8_t(asi)); },
          [this, asi] { m_asi = asi; }},
         {QStringLiteral("null-packet filter"),
          [ip, port, filter] { return WriteD73Byte(ip, port, kD73FilterSet, std::uint8_t(filter)); },
          [this, filter] { m_filter = filter; }},
         {QStringLiteral("audio gain"), [ip, port, gain] { return WriteD73Gain(ip, port, gain); },
          [this, gain] { m_gain = gain; }},
         {QStringLiteral("parameters"),
          [ip, port, block] {
              // The main block goes last, so it is sent only after the four smaller writes were
              // echoed. The job wants yes or no, so any result other than Ok counts as a failed
              // write and setKept() is not run.
              return WriteDeviceBlock(ip, port, SptsMainRequests(kD73Type), block) == BlockExchangeResult::Ok;
          },
          [this, block] { m_main->setKept(block); }}},
        setPage());
}

TfmDev *CreateTfmD73(QWidget *owner)
{
    return new TfmD73(owner);
}

} // namespace orvik
