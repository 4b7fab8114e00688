/*
 * Ties typing filters and leave-the-field checks to the entry fields of the scrambler channels,
 * and keeps the EMMG port fields in step with the chosen mode. bindChecks does the wiring: a
 * filter acts while the user types, and an exit check judges the finished text. A check only maps
 * a text to a ScramblerExit; applyExit carries that verdict out on the edit. emmgModeChange then
 * decides which of the two EMMG ports can be filled in.
 */
#include "panels/scrambler/scrambler_page.h"

#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

// The key filters and exit checks of the scrambler page's entry fields.

namespace orvik {

// The key filters of the four CA channels, in the order ECMG IP, ECMG port, EMMG TCP port, EMMG UDP
// port, ECM channel id, EMM PID. CH3 and CH4 take no pasted text in several fields, on purpose.
constexpr KeyFilterKind kScramblerPageKeyFilters[panels::kScramblerChannels][6] = {
    {KeyFilterKind::Address, KeyFilterKind::Decimal, KeyFilterKind::Hex, KeyFilterKind::Decimal,
     KeyFilterKind::Decimal, KeyFilterKind::Hex},
    {KeyFilterKind::Address, KeyFilterKind::Decimal, KeyFilterKind::Decimal, KeyFilterKind::Decimal,
     KeyFilterKind::Decimal, KeyFilterKind::Hex},
    {KeyFilterKind::AddressStrict, KeyFilterKind::Decimal, KeyFilterKind::DecimalStrict,
     KeyFilterKind::DecimalStrict, KeyFilterKind::Decimal, KeyFilterKind::Hex},
    {KeyFilterKind::AddressStrict, KeyFilterKind::DecimalStrict, KeyFilterKind::DecimalStrict,
     KeyFilterKind::DecimalStrict, KeyFilterKind::DecimalStrict, KeyFilterKind::HexStrict},
};

// Connections made here add up, so a second call would run emmgModeChange twice for one change of
// mode.
void TfmScramblerPage::bindChecks()
{
    using Check = panels::ScramblerExit (*)(const QString &);
    // The check is moved into the handler and owned by it, because the handler runs long after
    // this function has returned.
    const auto bindExit = [this](QLineEdit *edit, std::function<panels::ScramblerExit(const QString &)> check) {
        BindEditExit(edit, [this, check = std::move(check)](QLineEdit *e) { applyExit(e, check); });
    };
    for (int c = 0; c < panels::kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        const KeyFilterKind *filters = kScramblerPageKeyFilters[c];
        BindKeyFilter(ch.ecmgIp, filters[0]);
        BindKeyFilter(ch.ecmgPort, filters[1]);
        BindKeyFilter(ch.emmgTcpPort, filters[2]);
        BindKeyFilter(ch.emmgUdpPort, filters[3]);
        BindKeyFilter(ch.ecmChId, filters[4]);
        BindKeyFilter(ch.emmPid, filters[5]);
        BindKeyFilter(ch.superCasId, KeyFilterKind::Hex);
        BindKeyFilter(ch.ecmPid, KeyFilterKind::Hex);
        // This check needs the channel number, so it is wrapped in a lambda. It stands before the
        // continue because it applies to all four channels.
        bindExit(ch.emmPid, [c](const QString &text) { return panels::ScramblerEmmPidExit(c, text); });
        // Channels at index 2 and 3 stop here: they have key filters and the EMM PID check, but no
        // other exit check and no mode switch.
        if (c >= 2)
            continue;
        bindExit(ch.ecmgIp, Check(panels::ScramblerAddressExit));
        for (QLineEdit *port : {ch.ecmgPort, ch.emmgTcpPort, ch.emmgUdpPort})
            bindExit(port, Check(panels::ScramblerPortExit));
        bindExit(ch.ecmChId, Check(panels::ScramblerChannelIdExit));
        bindExit(ch.superCasId, Check(panels::ScramblerSuperCasIdExit));
        connect(ch.emmgMode, &QComboBox::currentIndexChanged, this, [this, c] { emmgModeChange(c); });
    }
    BindKeyFilter(edtCryptoPeriod, KeyFilterKind::Decimal);
    // Copied when the check is bound, so a later change of m_profile would not reach it.
    const int minimum = m_profile.cryptoPeriodMinimum;
    bindExit(edtCryptoPeriod, [minimum](const QString &text) { return panels::ScramblerCryptoPeriodExit(minimum, text); });
    bindExit(edtScramblerOutputStream, Check(panels::ScramblerBitrateExit));
}

void TfmScramblerPage::applyExit(QLineEdit *edit, const std::function<panels::ScramblerExit(const QString &)> &check)
{
    GuardConversion(
        [&] {
            const panels::ScramblerExit result = check(edit->text());
            // Written only when the check changed the text, since setText moves the cursor to the
            // end and clears the undo history.
            if (result.text != edit->text())
                edit->setText(result.text);
            if (!result.message.isEmpty())
                ShowMessageBox(this, result.message, QString(), QMessageBox::Ok, QMessageBox::NoIcon);
            // Focus is asked for last, after the message, so that the box does not take it away
            // again.
            if (result.focusBack)
                edit->setFocus();
        },
        this);
}

void TfmScramblerPage::emmgModeChange(int channel)
{
    const ChannelControls &ch = Channels[std::size_t(channel)];
    // Index 0 means TCP. Any other index counts as UDP, even the -1 of a box with no selection.
    const bool udp = ch.emmgMode->currentIndex() != 0;
    // At index 1 the UDP port is enabled, and the TCP port is disabled and emptied, so a port of
    // the unused mode does not linger.
    ch.emmgUdpPort->setEnabled(udp);
    ch.emmgTcpPort->setEnabled(!udp);
    (udp ? ch.emmgTcpPort : ch.emmgUdpPort)->clear();
}

} // namespace orvik
