#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace orvik {

// The texts of the per-channel lists (PID pass-through, remapping) that a Get reads channel by
// channel and a Set writes only for the channels read (the record is TKeptChannels, in the widget
// kit): which channels a write takes, and what the operator is told of the channels left out.

// Whether a write takes channel c: every channel when `only` is empty, else when entry c - 1 is set.
inline bool ChannelTaken(const std::vector<bool> &only, int channel)
{
    return only.empty() || (channel >= 1 && std::size_t(channel) <= only.size() && only[std::size_t(channel - 1)]);
}

// "1", "1 and 3", "1, 3 and 5".
inline QString ChannelNumbersText(const std::vector<int> &channels);
// What a Get says of the channels that did not answer ("<what>: channel 2 did not answer; its rows
// were kept ..."); empty when every channel answered.
inline QString KeptChannelsText(const QString &what, const std::vector<int> &silent);
// What a Set says of the channels it left out, `all` of them or some; empty when none.
inline QString NotSentChannelsText(const QString &what, const std::vector<int> &unread, int channels);
// What a file save refused for the parts it could not read says ("The <file> was not saved: ...").
inline QString NotSavedText(const QString &file, const QStringList &unread)
{
    return QStringLiteral("The %1 was not saved: %2 could not be read from the device.")
        .arg(file, unread.join(QStringLiteral(", ")));
}

inline QString ChannelNumbersText(const std::vector<int> &channels)
{
    QStringList numbers;
    for (int c : channels)
        numbers << QString::number(c);
    if (numbers.size() < 2)
        return numbers.join(QString());
    const QString last = numbers.takeLast();
    return numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

inline QString KeptChannelsText(const QString &what, const std::vector<int> &silent)
{
    if (silent.empty())
        return {};
    return QStringLiteral("%1: channel %2 did not answer; %3 rows were kept and are not sent until a read brings "
                          "them.")
        .arg(what, ChannelNumbersText(silent), silent.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"));
}

inline QString NotSentChannelsText(const QString &what, const std::vector<int> &unread, int channels)
{
    if (unread.empty())
        return {};
    if (int(unread.size()) >= channels)
        return QStringLiteral("%1: nothing was sent: the lists were not read from this device; read the device first.")
            .arg(what);
    return QStringLiteral("%1: channel %2 %3 not sent: not read from this device; read the device first.")
        .arg(what, ChannelNumbersText(unread), unread.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

} // namespace orvik
