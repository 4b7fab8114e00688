/*
 * Decides what an entry field does on exit, as functions that turn its text into a ScramblerExit
 * and keep no state. Empty text is handled first in each check, so StrToInt is not called with an
 * empty string. A refused text comes back with a message; an accepted one comes back without,
 * sometimes corrected. The EMM and ECM PID checks share scramblerPidExit and differ in the flags
 * they pass for each channel.
 */
#include "panels/core/scrambler_checks.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"

#include <QtCore/QStringList>

namespace orvik::panels {

namespace {

ScramblerExit scramblerEmpty(const QString &text, bool focusBack)
{
    return ScramblerExit{text, Text(TextId::ParamNotAllowEmpty), focusBack, std::nullopt};
}

// The PID checks: `pad` puts "0" in front up to 4 characters; the value is read as "0x" + text.
ScramblerExit scramblerPidExit(const QString &text, bool emptyFocus, bool pad, bool rangeFocus)
{
    if (text.isEmpty())
        return scramblerEmpty(text, emptyFocus);
    ScramblerExit result;
    // Padding changes the displayed text alone: "1F" becomes "001F", while the value is converted
    // from the unpadded input.
    result.text = pad && text.size() < 4 ? text.rightJustified(4, u'0') : text;
    // Going through uint32 turns a negative result into a large positive one, so it fails the
    // range test below instead of slipping under the limit.
    const std::int64_t value = std::int64_t(std::uint32_t(StrToInt(QString(QStringLiteral("0x") + text))));
    if (value > 0x1FFF) {
        result.message = Text(TextId::RangeHex0To1fff);
        result.focusBack = rangeFocus;
        return result;
    }
    result.value = std::uint16_t(value);
    return result;
}

} // namespace

ScramblerExit ScramblerAddressExit(const QString &text)
{
    if (text.isEmpty())
        return scramblerEmpty(text, false);
    ScramblerExit error{text, Text(TextId::IpAddressError), true, std::nullopt};
    if (text.count(u'.') != 3 || text.startsWith(u'.') || text.endsWith(u'.'))
        return error;
    for (const QString &group : text.split(u'.')) {
        if (group.isEmpty() || group.size() > 3)
            return error;
        // One or two digits cannot exceed 99, so the range test is needed for three: "256" gives
        // 200 + 50 + 6 and is refused.
        if (group.size() == 3) {
            const int value = (group[0].unicode() - u'0') * 100 + (group[1].unicode() - u'0') * 10
                              + (group[2].unicode() - u'0');
            if (value > 255)
                return error;
        }
    }
    return ScramblerExit{text, {}, false, std::nullopt};
}

ScramblerExit ScramblerPortExit(const QString &text)
{
    if (text.isEmpty())
        return ScramblerExit{QStringLiteral("1"), {}, false, std::nullopt};
    const int value = StrToInt(text);
    if (value > 64000)
        return ScramblerExit{QStringLiteral("64000"), {}, false, std::nullopt};
    if (value <= 0)
        return ScramblerExit{QStringLiteral("1"), {}, false, std::nullopt};
    return ScramblerExit{text, {}, false, std::nullopt};
}

ScramblerExit ScramblerChannelIdExit(const QString &text)
{
    if (text.isEmpty())
        return ScramblerExit{text, Text(TextId::ChannelParamNotAllowEmpty), false, std::nullopt};
    return ScramblerExit{text, {}, false, std::nullopt};
}

ScramblerExit ScramblerSuperCasIdExit(const QString &text)
{
    if (text.isEmpty())
        return scramblerEmpty(text, false);
    return ScramblerExit{text.size() < 8 ? text.rightJustified(8, u'0') : text, {}, false, std::nullopt};
}

// Channel 0 pads, and takes the focus back on empty text but not on a range error; channel 1 pads
// and does the reverse; channels 2 and 3 do not pad and take it back on both.
ScramblerExit ScramblerEmmPidExit(int channel, const QString &text)
{
    switch (channel) {
    case 0:
        return scramblerPidExit(text, true, true, false);
    case 1:
        return scramblerPidExit(text, false, true, true);
    default:
        return scramblerPidExit(text, true, false, true);
    }
}

ScramblerExit ScramblerEcmPidExit(int channel, const QString &text)
{
    return channel < 2 ? scramblerPidExit(text, false, true, true) : scramblerPidExit(text, true, false, true);
}

ScramblerExit ScramblerCryptoPeriodExit(int minimum, const QString &text)
{
    if (text.isEmpty())
        return scramblerEmpty(text, false);
    // A minimum of 0 also skips the conversion, so text that is no number raises nothing then.
    // With a minimum of 5, "4" is refused and "5" passes.
    if (minimum > 0 && StrToInt(text) < minimum)
        return ScramblerExit{text, QStringLiteral("input value very small"), true, std::nullopt};
    return ScramblerExit{text, {}, false, std::nullopt};
}

ScramblerExit ScramblerBitrateExit(const QString &text)
{
    if (text.isEmpty())
        return scramblerEmpty(text, false);
    return ScramblerExit{text, {}, false, std::nullopt};
}

} // namespace orvik::panels
