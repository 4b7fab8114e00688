#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace orvik {

// Which channels of a per-channel list (PID pass-through, remapping) the last Get read, and from
// which device. A Get begins for one device and marks each channel that answered whole; a channel
// that did not keeps its rows on screen, and a Set writes it only once a Get has read it: a Set
// never writes a list the device did not give, nor one read from another device.
class TChannelReads
{
public:
    explicit TChannelReads(int channels) : m_read(std::size_t(channels), false) {}

    int channels() const { return int(m_read.size()); }
    // A Get of (ip, port) starts: no channel counts as read until Mark.
    void Begin(const QString &ip, int port);
    void Mark(int channel);
    // Begin and Mark in one: `answered` entry c - 1 tells whether channel c was read. Returns the
    // channels that were not, in order.
    std::vector<int> Record(const QString &ip, int port, const std::vector<bool> &answered);
    // Nothing counts as read (the page was bound to another device).
    void Forget() { Begin(QString(), -1); }

    bool IsRead(const QString &ip, int port, int channel) const;
    // Entry c - 1 tells whether channel c was read from (ip, port).
    std::vector<bool> Mask(const QString &ip, int port) const;
    // The channels 1..channels() not read from (ip, port), in order.
    std::vector<int> Unread(const QString &ip, int port) const;

private:
    QString m_ip;
    int m_port = -1;
    std::vector<bool> m_read;
};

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

inline void TChannelReads::Begin(const QString &ip, int port)
{
    m_ip = ip;
    m_port = port;
    m_read.assign(m_read.size(), false);
}

inline void TChannelReads::Mark(int channel)
{
    if (channel >= 1 && channel <= channels())
        m_read[std::size_t(channel - 1)] = true;
}

inline std::vector<int> TChannelReads::Record(const QString &ip, int port, const std::vector<bool> &answered)
{
    Begin(ip, port);
    std::vector<int> silent;
    for (int c = 1; c <= channels(); ++c) {
        if (std::size_t(c) <= answered.size() && answered[std::size_t(c - 1)])
            Mark(c);
        else
            silent.push_back(c);
    }
    return silent;
}

inline bool TChannelReads::IsRead(const QString &ip, int port, int channel) const
{
    return channel >= 1 && channel <= channels() && !m_ip.isEmpty() && ip == m_ip && port == m_port
           && m_read[std::size_t(channel - 1)];
}

inline std::vector<bool> TChannelReads::Mask(const QString &ip, int port) const
{
    std::vector<bool> mask(m_read.size(), false);
    for (int c = 1; c <= channels(); ++c)
        mask[std::size_t(c - 1)] = IsRead(ip, port, c);
    return mask;
}

inline std::vector<int> TChannelReads::Unread(const QString &ip, int port) const
{
    std::vector<int> unread;
    for (int c = 1; c <= channels(); ++c)
        if (!IsRead(ip, port, c))
            unread.push_back(c);
    return unread;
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
