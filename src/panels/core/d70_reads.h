#pragma once

// The ScramblerV2's reads, as its panel runs them on a device job's worker: they hold only copies
// (address, port, time-outs) and hand back what came, the panel shows it on the window's thread.
// Core only: no widget header.

#include "panels/core/d70_blocks.h"
#include "toolbox/transport/exchange_report.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvik {

class TDeviceJobState;

namespace panels {

// The most datagrams an AC table get may announce: the image the panel sends back holds
// kD70AcImageSize bytes in chunks of kD70AcChunk, so a table has at most this many pages.
inline constexpr int kD70AcMaxDatagrams = kD70AcImageSize / kD70AcChunk + 1;

// Which reads one job makes, in the order they go out: the program list (or the parse), the
// configuration block with the four ECM id tables, the link status, the AC table, the protocol
// versions.
struct D70ReadPlan
{
    QString ip;
    int port = 0;
    std::uint8_t programCommand = 0; // kD70ProgramList, kD70ProgramParse, or 0 for none
    int programTimeoutMs = 0;
    // The parse: the configuration and the link status are read only when programs came.
    bool onlyAfterPrograms = false;
    bool config = false;
    bool link = false;
    bool ac = false;
    bool versions = false;
};

// One read that failed: what it was and how it failed.
struct D70ReadFailure
{
    QString what;
    ExchangeFailureKind kind = ExchangeFailureKind::NoReply;
};

// What the reads brought. An empty optional is a read that was not made or failed; every failure
// is listed in `failures`, in the order of the reads.
struct D70Reads
{
    std::optional<QByteArray> programs; // the records' bytes of every datagram (empty: no program)
    std::optional<QByteArray> config;   // the whole block
    std::array<std::optional<QByteArray>, kD70Channels> ecmIds;
    bool linkAsked = false;
    std::optional<QByteArray> link; // the raw reply
    std::optional<QByteArray> acImage;
    std::optional<std::array<std::uint8_t, kD70Channels>> versions;
    std::vector<D70ReadFailure> failures;

    bool ecmIdsWhole() const;
};

// Makes the plan's reads one after another; `job` (may be null) counts the steps and stops the
// reads once cancelled (nothing is sent after that).
D70Reads ReadD70(const D70ReadPlan &plan, TDeviceJobState *job);

} // namespace panels
} // namespace orvik
