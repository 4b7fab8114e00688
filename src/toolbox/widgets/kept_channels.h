#pragma once

#include "toolbox/widgets/kept_item.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

class QObject;
class QWidget;

namespace orvik {

// Which channels of a per-channel list (PID pass-through, remapping) hold what a read of the bound
// unit gave: one TKeptItem per channel (part "channel N"), made as children of the owner, so binding
// the panel to another unit forgets them with everything else it keeps. A Get begins for one unit and
// marks each channel that answered whole; a channel that did not keeps its rows on screen, and a Set
// writes a channel only once a Get of that very unit has read it.
//
//   TKeptChannels m_passReads{this, 4, QStringLiteral("PID pass-through")};
//   ...in the Get:  const std::vector<int> silent = m_passReads.Record({ip, port}, answered);
//   ...in the Set:  const std::vector<int> unread = m_passReads.Unread({ip, port});
class TKeptChannels
{
public:
    TKeptChannels(QObject *owner, int channels, const QString &what);

    int channels() const { return int(m_items.size()); }
    // A read of `unit` starts: no channel counts as read until Mark.
    void Begin(const TUnitPart &unit);
    void Mark(int channel);
    // Begin and Mark in one: `answered` entry c - 1 tells whether channel c was read. Returns the
    // channels that were not, in order.
    std::vector<int> Record(const TUnitPart &unit, const std::vector<bool> &answered);
    // One channel's table was read from `unit`: it counts as read when it came whole, and as not
    // read otherwise (its rows stay, and no write carries them), whatever it counted before.
    void Take(const TUnitPart &unit, int channel, bool whole);
    // No channel counts as read (the list was emptied).
    void Clear();

    bool IsRead(const TUnitPart &unit, int channel) const;
    // Entry c - 1 tells whether channel c was read from `unit`.
    std::vector<bool> Mask(const TUnitPart &unit) const;
    // The channels 1..channels() not read from `unit`, in order.
    std::vector<int> Unread(const TUnitPart &unit) const;

    // The check before a Set that writes every channel: RequireFilled for each channel's item.
    void Require(const TUnitPart &unit, const QWidget *control, const QString &page) const;

    const TKeptItem *item(int channel) const;
    // The part a channel's item records.
    static QByteArray Part(int channel) { return "channel " + QByteArray::number(channel); }

private:
    std::vector<TKeptItem *> m_items;
    TUnitPart m_reading;
};

} // namespace orvik
