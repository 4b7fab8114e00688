/*
 * Connects the four channel pages to their input checks and shows the state of the links on the
 * lamps. bindChannelChecks ties the fields to key filters and exit checks; an ECM PID or ECM id
 * that converts is stored for the program selected at that moment. Link status comes either from
 * PollLinkStatus, which reads within the call, or from PollStatus, which starts an exchange and
 * leaves the rest to the event loop; both end in showLinkStatus. A set m_linkPoll means that a
 * poll is under way, and endLinkPoll clears it after a reply, a timeout or the panel's
 * destruction.
 */
#include "panels/d70/d70_scrambler_v2_panel.h"
#include "panels/d70/d70_scrambler_v2_link_poll.h"

#include "panels/core/d70_blocks.h"
#include "panels/core/d70_reads.h"
#include "panels/core/scrambler_checks.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/tables/lamp_colour.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <vector>

// The ScramblerV2 panel's channel pages: key filters and exit checks, the enable boxes, the EMMG
// mode, the tab colours, and the link status with its lamps.

namespace orvik {

using panels::kD70Channels;
using panels::kD70DeviceType;

namespace {

constexpr int kD70LinkTimeoutMs = 500;
constexpr int kD70LinkBuffer = 1024;

// The key filters of the four channels, in the order ECMG IP, ECMG port, EMMG TCP port, EMMG UDP
// port, ECM channel id, EMM PID. CH3 and CH4 take no pasted text in several fields, on purpose.
constexpr KeyFilterKind kD70KeyFilters[kD70Channels][6] = {
    {KeyFilterKind::Address, KeyFilterKind::Decimal, KeyFilterKind::Decimal, KeyFilterKind::Decimal,
     KeyFilterKind::Decimal, KeyFilterKind::Hex},
    {KeyFilterKind::Address, KeyFilterKind::Decimal, KeyFilterKind::Decimal, KeyFilterKind::Decimal,
     KeyFilterKind::Decimal, KeyFilterKind::Hex},
    {KeyFilterKind::AddressStrict, KeyFilterKind::Decimal, KeyFilterKind::DecimalStrict,
     KeyFilterKind::DecimalStrict, KeyFilterKind::Decimal, KeyFilterKind::Hex},
    {KeyFilterKind::AddressStrict, KeyFilterKind::DecimalStrict, KeyFilterKind::DecimalStrict,
     KeyFilterKind::DecimalStrict, KeyFilterKind::DecimalStrict, KeyFilterKind::HexStrict},
};

} // namespace

// Members are destroyed before the child objects of a QObject. Without this call the poll would
// vanish while its notifier, a child of the panel, was still enabled.
TfmD70::~TfmD70()
{
    endLinkPoll();
}

// ---- Key filters and exit checks --------------------------------------------------------------------

void TfmD70::bindChannelChecks()
{
    using Check = std::function<panels::ScramblerExit(const QString &)>;
    // The handler outlives this method, so it owns both functions instead of referring to them.
    // The store is optional: a field bound without one is checked and corrected, but its value is
    // not kept here.
    const auto bindExit = [this](QLineEdit *edit, Check check, std::function<void(std::uint16_t)> store = {}) {
        BindEditExit(edit, [this, check = std::move(check), store = std::move(store)](QLineEdit *e) {
            applyExit(e, check, store);
        });
    };
    for (int c = 0; c < kD70Channels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        const KeyFilterKind *filters = kD70KeyFilters[c];
        BindKeyFilter(ch.ecmgIp, filters[0]);
        BindKeyFilter(ch.ecmgPort, filters[1]);
        BindKeyFilter(ch.emmgTcpPort, filters[2]);
        BindKeyFilter(ch.emmgUdpPort, filters[3]);
        BindKeyFilter(ch.ecmChId, filters[4]);
        BindKeyFilter(ch.emmPid, filters[5]);
        BindKeyFilter(ch.superCasId, KeyFilterKind::Hex);
        BindKeyFilter(ch.ecmPid, KeyFilterKind::Hex);

        bindExit(ch.emmPid, [c](const QString &text) { return panels::ScramblerEmmPidExit(c, text); });
        bindExit(
            ch.ecmPid, [c](const QString &text) { return panels::ScramblerEcmPidExit(c, text); },
            [this, c](std::uint16_t pid) {
                // m_program is looked up when the field is left, not when it is bound, so the PID
                // goes to the program selected at that time. With no program selected it is not
                // stored.
                if (panels::D70Config::HasProgram(m_program))
                    m_config.setEcmPid(c, m_program, pid);
            });
        BindEditExit(ch.ecmId, [this, c](QLineEdit *e) { ecmIdExit(c, e); });

        // toggled follows every change of the box, including those made by code, so the dependent
        // fields stay in step. clicked comes only from the operator, so loading the boxes from
        // code does not set off the last-channel check.
        connect(ch.enable, &QCheckBox::toggled, this, [this, c](bool checked) { enableChange(c, checked); });
        connect(ch.enable, &QCheckBox::clicked, this, [this, c](bool checked) { enableClick(c, checked); });

        // Channels at index 2 and 3, CH3 and CH4, stop here. They keep the key filters and the PID
        // and ECM id handling above, but get no exit checks on the fields below and no reaction to
        // the mode box.
        if (c >= 2)
            continue;
        bindExit(ch.ecmgIp, Check(panels::ScramblerAddressExit));
        for (QLineEdit *port : {ch.ecmgPort, ch.emmgTcpPort, ch.emmgUdpPort})
            bindExit(port, Check(panels::ScramblerPortExit));
        bindExit(ch.ecmChId, Check(panels::ScramblerChannelIdExit));
        bindExit(ch.superCasId, Check(panels::ScramblerSuperCasIdExit));
        connect(ch.commType, &QComboBox::activated, this, [this, c] { commTypeChange(c); });
    }
    BindKeyFilter(edtCryptoPeriod, KeyFilterKind::Decimal);
    bindExit(edtCryptoPeriod, Check(panels::D70CryptoPeriodExit));
    bindExit(edtScramblerOutputStream, Check(panels::D70BitrateExit));
    connect(pgc, &QTabWidget::currentChanged, this, [this](int tab) { tabShow(tab); });
}

void TfmD70::applyExit(QLineEdit *edit, const std::function<panels::ScramblerExit(const QString &)> &check,
                       const std::function<void(std::uint16_t)> &store)
{
    // The order matters: the corrected text goes in first, then the message is shown, and the
    // focus returns to the field only after that, so the message box does not take it away again.
    // The text is set only when it differs, because setText also moves the cursor. If the check
    // throws, none of these steps run.
    GuardConversion(
        [&] {
            const panels::ScramblerExit result = check(edit->text());
            if (result.text != edit->text())
                edit->setText(result.text);
            if (!result.message.isEmpty())
                ShowMessageBox(this, result.message, QString(), QMessageBox::Ok, QMessageBox::NoIcon);
            if (result.focusBack)
                edit->setFocus();
            if (result.value && store)
                store(*result.value);
        },
        this);
}

void TfmD70::ecmIdExit(int channel, QLineEdit *edit)
{
    GuardConversion(
        [&] {
            // The conversion comes before the program test, so text that cannot be converted is
            // caught even when no program is selected. The field's text is not rewritten here,
            // unlike in applyExit.
            const auto id = std::uint16_t(FieldValueFromText(HexRow("", 0, 2), edit->text()));
            if (panels::D70Config::HasProgram(m_program))
                m_ecmIds[std::size_t(channel)].setEcmId(m_program, id);
        },
        this);
}

// ---- Enable boxes, EMMG mode and tabs ----------------------------------------------------------------

void TfmD70::enableChange(int channel, bool checked)
{
    const ChannelControls &ch = Channels[std::size_t(channel)];
    for (QWidget *w : std::initializer_list<QWidget *>{ch.acIndex, ch.ecmPid, ch.ecmId})
        w->setEnabled(checked);
}

void TfmD70::enableClick(int channel, bool checked)
{
    // CH3 and CH4 refuse to leave every channel off; CH1 and CH2 do not check.
    if (checked || channel < 2)
        return;
    // Any other enabled channel is enough to allow the change. If CH3 is cleared while CH1 is on,
    // the loop returns at c = 0; if the other three are off, it runs out and the box is put back.
    for (int c = 0; c < kD70Channels; ++c) {
        if (c != channel && Channels[std::size_t(c)].enable->isChecked())
            return;
    }
    ShowMessageBox(this, Text(TextId::NotLessThanOneChannel), QString(), QMessageBox::Ok, QMessageBox::Warning);
    // This emits toggled, so enableChange makes the channel's fields usable again, but it emits no
    // clicked, so this check is not entered a second time.
    Channels[std::size_t(channel)].enable->setChecked(true);
}

void TfmD70::commTypeChange(int channel)
{
    const ChannelControls &ch = Channels[std::size_t(channel)];
    // Index 0 means TCP and every other index UDP. The port going out of use is cleared as well as
    // disabled, so at most one of the two holds text afterwards.
    const bool udp = ch.commType->currentIndex() != 0;
    ch.emmgTcpPort->setEnabled(!udp);
    ch.emmgUdpPort->setEnabled(udp);
    (udp ? ch.emmgTcpPort : ch.emmgUdpPort)->clear();
}

void TfmD70::tabShow(int tab)
{
    // All channels are recoloured at each change, so the page just left returns to the button
    // shade. The colours come from the panel's palette, because those of the widgets have already
    // been altered by earlier calls.
    for (int c = 0; c < kD70Channels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        const QColor colour = palette().color(c == tab ? QPalette::Base : QPalette::Button);
        for (QWidget *w : std::initializer_list<QWidget *>{ch.acIndex, ch.ecmPid, ch.ecmId}) {
            QPalette shade = w->palette();
            shade.setColor(QPalette::Base, colour);
            w->setPalette(shade);
        }
    }
}

// ---- Link status ------------------------------------------------------------------------------------

void TfmD70::showLinkStatus(const std::optional<panels::D70LinkStatus> &status)
{
    // A timeout and a reply that cannot be decoded both arrive here without a status. The lamps go
    // out, while the root caption and the two labels keep their last text.
    if (!status) {
        setLamps(false, false);
        return;
    }
    root()->setText(0, panels::D70RootCaption(status->rateKbps));
    // currentIndex is -1 when there is no current tab, so the index is clamped to 0..3 before it
    // selects a channel. For c = 2 the labels read ECMG3 and EMMG3.
    const int c = std::clamp(pgc->currentIndex(), 0, kD70Channels - 1);
    setLamps(status->ecmgUp(c), status->emmgUp(c));
    Label155->setText(QStringLiteral("ECMG%1").arg(c + 1));
    Label258->setText(QStringLiteral("EMMG%1").arg(c + 1));
}

void TfmD70::PollLinkStatus()
{
    panels::D70ReadPlan plan = readPlan();
    plan.link = true;
    const panels::D70Reads reads = panels::ReadD70(plan, nullptr);
    showLinkStatus(reads.link ? panels::DecodeD70LinkStatus(*reads.link) : std::nullopt);
}

void TfmD70::PollStatus()
{
    // The timer's poll waits for its reply without holding the window; one at a time, and none
    // while a job's reads are out (its datagram would go out between theirs).
    if (m_linkPoll || DeviceJobRunning())
        return;
    static constexpr std::uint8_t kRequest[] = {0x47, std::uint8_t(kD70DeviceType), panels::kD70LinkStatus};
    // The poll stays local until it has started. If Start fails it is destroyed on return and
    // m_linkPoll remains empty, so the next call can try again.
    auto poll = std::make_unique<LinkPoll>(GetDeviceIp(), GetDevicePort());
    if (!poll->exchange.Start(kRequest))
        return;
    poll->notifier = new QSocketNotifier(qintptr(poll->exchange.Descriptor()), QSocketNotifier::Read, this);
    poll->timer = new QTimer(this);
    poll->timer->setSingleShot(true);
    connect(poll->notifier, &QSocketNotifier::activated, this, [this] {
        std::vector<std::uint8_t> reply(kD70LinkBuffer);
        // The reply echoes the request, as the reads' link status does.
        const std::optional<TLinkReply> got = m_linkPoll->exchange.Take(reply, TReplyRule{kRequest});
        if (!got)
            return; // a stranger's datagram: go on waiting
        // Ending the poll destroys the exchange, so the line below uses only the local reply and
        // got.
        endLinkPoll();
        showLinkStatus(got->answered() ? panels::DecodeD70LinkStatus(
                                             QByteArrayView(reinterpret_cast<const char *>(reply.data()), got->length))
                                       : std::nullopt);
    });
    connect(poll->timer, &QTimer::timeout, this, [this] {
        // Expire has to come before endLinkPoll, which destroys the exchange it is called on.
        m_linkPoll->exchange.Expire();
        endLinkPoll();
        showLinkStatus(std::nullopt);
    });
    poll->timer->start(kD70LinkTimeoutMs);
    // Assigned last, although both handlers dereference it: they run from the event loop, which
    // gets its turn only after this method has returned.
    m_linkPoll = std::move(poll);
}

void TfmD70::endLinkPoll()
{
    if (!m_linkPoll)
        return;
    // This can run inside a signal of the notifier or the timer, so they are deleted later and not
    // at once. Both are silenced first, because they live on until the event loop reaches them,
    // and the notifier must not watch a descriptor whose exchange is gone.
    m_linkPoll->notifier->setEnabled(false);
    m_linkPoll->timer->stop();
    m_linkPoll->notifier->deleteLater();
    m_linkPoll->timer->deleteLater();
    m_linkPoll.reset();
}

} // namespace orvik
