#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

// The exit checks of the scrambler page's entry fields. Each takes the edit's text and says what the
// edit shows afterwards, which message (if any) to show, whether the edit takes the focus back and,
// for the PIDs, the value to store. The CA channels differ on purpose: CH1 and CH2 correct more
// than CH3 and CH4. A text that is no number raises ConversionError.

namespace orvik::panels {

struct ScramblerExit
{
    QString text;                        // the edit's text afterwards
    QString message;                     // empty: no message
    bool focusBack = false;
    std::optional<std::uint16_t> value;  // PID checks: the value to store
};

// ECMG IP address (CH1, CH2): four dotted groups of 1 to 3 digits, none above 255.
ScramblerExit ScramblerAddressExit(const QString &text);
// ECMG and EMMG ports (CH1, CH2): empty or 0 and below become "1", above 64000 "64000".
ScramblerExit ScramblerPortExit(const QString &text);
// ECM channel id (CH1, CH2): must not be empty.
ScramblerExit ScramblerChannelIdExit(const QString &text);
// Super_CAS_ID (CH1, CH2): "0" in front up to 8 characters.
ScramblerExit ScramblerSuperCasIdExit(const QString &text);
// EMM PID and ECM PID of channel 0 to 3: 0 to 1FFF.
ScramblerExit ScramblerEmmPidExit(int channel, const QString &text);
ScramblerExit ScramblerEcmPidExit(int channel, const QString &text);
// Crypto period: not empty and, when `minimum` is above 0, at least `minimum` seconds.
ScramblerExit ScramblerCryptoPeriodExit(int minimum, const QString &text);
// Output bitrate: not empty.
ScramblerExit ScramblerBitrateExit(const QString &text);

} // namespace orvik::panels
