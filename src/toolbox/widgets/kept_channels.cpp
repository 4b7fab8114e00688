/*
 * Keeps one TKeptItem per channel and answers which channels were read from a given unit. Channels
 * count from 1 while m_items counts from 0, hence the c - 1 throughout. Begin stores the unit in
 * m_reading and clears the items, and Mark then fills items for that unit, so Begin has to come
 * first; Record does both, while Take works on one channel without touching m_reading.
 */
#include "toolbox/widgets/kept_channels.h"

namespace orvik {

namespace {

// Replaces whatever part the caller's unit carries, so callers may pass just address and port, and
// filling and checking build the same key.
TUnitPart ChannelOf(const TUnitPart &unit, int channel)
{
    return {unit.ip, unit.port, TKeptChannels::Part(channel)};
}

} // namespace

TKeptChannels::TKeptChannels(QObject *owner, int channels, const QString &what)
{
    // The items belong to the owner through Qt parenting; m_items merely points to them, so this
    // object must not be used after the owner is gone.
    for (int c = 1; c <= channels; ++c)
        m_items.push_back(new TKeptItem(owner, QStringLiteral("%1 of channel %2").arg(what).arg(c)));
}

void TKeptChannels::Begin(const TUnitPart &unit)
{
    m_reading = unit;
    Clear();
}

void TKeptChannels::Mark(int channel)
{
    if (channel >= 1 && channel <= channels())
        m_items[std::size_t(channel - 1)]->Filled(ChannelOf(m_reading, channel));
}

std::vector<int> TKeptChannels::Record(const TUnitPart &unit, const std::vector<bool> &answered)
{
    Begin(unit);
    std::vector<int> silent;
    for (int c = 1; c <= channels(); ++c) {
        // An answer list shorter than the channel count leaves the rest silent: with 4 channels
        // and {true, false}, channel 1 is marked and 2, 3, 4 are returned.
        if (std::size_t(c) <= answered.size() && answered[std::size_t(c - 1)])
            Mark(c);
        else
            silent.push_back(c);
    }
    return silent;
}

void TKeptChannels::Take(const TUnitPart &unit, int channel, bool whole)
{
    if (channel < 1 || channel > channels())
        return;
    if (whole)
        m_items[std::size_t(channel - 1)]->Filled(ChannelOf(unit, channel));
    else
        m_items[std::size_t(channel - 1)]->Clear();
}

void TKeptChannels::Clear()
{
    for (TKeptItem *item : m_items)
        item->Clear();
}

bool TKeptChannels::IsRead(const TUnitPart &unit, int channel) const
{
    return channel >= 1 && channel <= channels() && m_items[std::size_t(channel - 1)]->IsFilledFor(ChannelOf(unit, channel));
}

std::vector<bool> TKeptChannels::Mask(const TUnitPart &unit) const
{
    std::vector<bool> mask(m_items.size(), false);
    for (int c = 1; c <= channels(); ++c)
        mask[std::size_t(c - 1)] = IsRead(unit, c);
    return mask;
}

std::vector<int> TKeptChannels::Unread(const TUnitPart &unit) const
{
    std::vector<int> unread;
    for (int c = 1; c <= channels(); ++c)
        if (!IsRead(unit, c))
            unread.push_back(c);
    return unread;
}

void TKeptChannels::Require(const TUnitPart &unit, const QWidget *control, const QString &page) const
{
    // Checks channel by channel because each has its own part to match; the first unread one
    // throws, so the message names that channel alone.
    for (int c = 1; c <= channels(); ++c)
        RequireFilled({item(c)}, ChannelOf(unit, c), control, page);
}

const TKeptItem *TKeptChannels::item(int channel) const
{
    return channel >= 1 && channel <= channels() ? m_items[std::size_t(channel - 1)] : nullptr;
}

} // namespace orvik
