#pragma once

// The ScramblerV2's writes, as its panel runs them on a device job's worker: Confirm (the block in
// fragments, the protocol versions, the four ECM id tables) and the AC table set. They hold only
// copies and hand back what failed. Core only: no widget header.

#include "panels/core/d70_blocks.h"
#include "panels/core/d70_reads.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <optional>
#include <cstdint>
#include <vector>

namespace orvik {

class TDeviceJobState;

namespace panels {

// What Confirm writes, in the order it goes out.
struct D70WritePlan
{
    QString ip;
    int port = 0;
    QByteArray config; // the whole block
    // The protocol versions; none: held back (not read from the unit, nor chosen for it), not sent.
    std::optional<std::array<std::uint8_t, kD70Channels>> versions;
    std::array<QByteArray, kD70Channels> ecmIds;
};

// What one write job did: its failures, the datagrams of a write in turn (what went and what did
// not), and whether the operator's Cancel stopped it (nothing was sent after that).
struct D70Writes
{
    std::vector<D70ReadFailure> failures;
    TWritesInTurn turn;
    bool cancelled = false;
    bool ok() const { return failures.empty() && turn.complete() && !cancelled; }
};

// Sends the plan in turn (WriteInTurn): the configuration, the protocol versions, the four ECM id
// tables. An acknowledgement that does not come, or does not begin with the request's command,
// stops the write there: nothing after it is sent.
D70Writes WriteD70(const D70WritePlan &plan, TDeviceJobState *job);

// Sends the AC table's datagrams (D70AcSetDatagrams) one after another; the device acknowledges none.
D70Writes WriteD70AcTable(const QString &ip, int port, const QList<QByteArray> &datagrams, TDeviceJobState *job);

} // namespace panels
} // namespace orvik
