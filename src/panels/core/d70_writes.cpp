/*
 * Turns a write plan into named steps, each a closure that sends one request, and lets WriteInTurn
 * run them and report how far they got. The AC table takes a simpler path: datagrams built
 * beforehand go out over one link in a loop. Configuration fragments and AC datagrams count as
 * done once sent, while the versions and the ECM id tables need an acknowledgement. Both paths
 * watch for the operator's cancel and hand it back in D70Writes.
 */
#include "panels/core/d70_writes.h"

#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"

#include <functional>
#include <utility>

#include <span>
#include <vector>

namespace orvik::panels {

namespace {

constexpr int kD70SetTableTimeoutMs = 1000;
constexpr int kD70SetVersionTimeoutMs = 1000;
constexpr int kD70AckBuffer = 1024;
constexpr int kD70SetFragment = 1000;
// 47 70 command 01: what an acknowledgement begins with.
constexpr int kD70AckHead = 4;

// The span only views the array's bytes, so the array must outlive it and stay unmodified
// meanwhile.
std::span<const std::uint8_t> d70Span(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// False once the operator cancelled: nothing more goes out.
bool d70Next(TDeviceJobState *job, D70Writes &writes, int done, int total)
{
    // A null job cannot cancel, so its caller's loop ends only with the last datagram or a failed
    // send.
    if (job && job->Cancelled()) {
        writes.cancelled = true;
        return false;
    }
    StepJob(job, done, total);
    return true;
}

// One set whose acknowledgement begins with the request's first four bytes: true once it came.
bool d70Set(const D70WritePlan &plan, const QByteArray &request, int timeoutMs)
{
    std::vector<std::uint8_t> reply(kD70AckBuffer);
    // The rule views the request's own bytes, so the request needs at least four. The channel byte
    // of a table request is the fifth and takes no part in the match.
    const TReplyRule rule{d70Span(request).first(kD70AckHead)};
    return bool(ExchangeOnce(plan.ip, plan.port, d70Span(request), reply, timeoutMs, rule));
}

} // namespace

D70Writes WriteD70(const D70WritePlan &plan, TDeviceJobState *job)
{
    TWriteSteps steps;
    // With versions this is 1 + 1 + 4 = 6, without them 5; it must agree with the steps added
    // below, or the progress shown is wrong.
    const int total = 1 + (plan.versions ? 1 : 0) + kD70Channels;
    const auto step = [&](const QString &name, std::function<bool()> send) {
        // Taken before the push, so the first step reports 0 done and the last of six reports 5.
        const int done = int(steps.size());
        steps.push_back({name, [job, done, total, send = std::move(send)] {
                             StepJob(job, done, total);
                             return send();
                         }});
    };
    step(QStringLiteral("configuration"), [plan] {
        // The block in fragments of 1000 bytes; the device acknowledges none.
        TDeviceLink link(plan.ip, plan.port);
        const std::uint8_t head[] = {0x47, std::uint8_t(kD70DeviceType), kD70ConfigSet};
        return link.SendFragmented(head, d70Span(plan.config), kD70SetFragment);
    });
    if (plan.versions) {
        QByteArray versions("\x47\x70", 2);
        versions.append(char(kD70ProtocolVersions));
        versions.append(char(0x01));
        for (std::uint8_t version : *plan.versions)
            versions.append(char(version));
        step(QStringLiteral("protocol versions"), [plan, versions] { return d70Set(plan, versions, kD70SetVersionTimeoutMs); });
    }
    for (int c = 0; c < kD70Channels; ++c) {
        QByteArray table("\x47\x70", 2);
        table.append(char(kD70EcmIdTable));
        table.append(char(0x01));
        table.append(char(c));
        // Zeros fill a shorter table and a longer one is cut, so each datagram is 5 +
        // kD70EcmIdTableSize bytes.
        table.append(plan.ecmIds[std::size_t(c)].leftJustified(kD70EcmIdTableSize, '\0', true));
        step(QStringLiteral("ECM id table of CH%1").arg(c + 1), [plan, table] { return d70Set(plan, table, kD70SetTableTimeoutMs); });
    }
    // The job's cancel is seen by WriteInTurn through the thread's job; a caller without a runner
    // hands its job here.
    TDeviceJobState *const previous = std::exchange(ThreadDeviceJob(), job ? job : ThreadDeviceJob());
    D70Writes writes;
    writes.turn = WriteInTurn(steps);
    // Puts the thread's former job back, so a job lent for this call does not stay behind.
    ThreadDeviceJob() = previous;
    // A cancel that comes after the last step still marks the result, and ok() is then false.
    writes.cancelled = writes.turn.cancelled || (job && job->Cancelled());
    return writes;
}

D70Writes WriteD70AcTable(const QString &ip, int port, const QList<QByteArray> &datagrams, TDeviceJobState *job)
{
    D70Writes writes;
    TDeviceLink link(ip, port);
    if (!link.IsOpen()) {
        NoteLinkOutcome(ip, port, LinkOutcome::NotSent);
        writes.failures.push_back({QStringLiteral("AC table"), ExchangeFailureKind::NotSent});
        return writes;
    }
    for (qsizetype i = 0; i < datagrams.size(); ++i) {
        if (!d70Next(job, writes, int(i), int(datagrams.size())))
            return writes;
        if (!link.Send(d70Span(datagrams[i]))) {
            // A send that fails once the operator has cancelled is reported as the cancel, not as
            // a failure of the table.
            writes.cancelled = job && job->Cancelled();
            if (!writes.cancelled)
                writes.failures.push_back({QStringLiteral("AC table"), ExchangeFailureKind::NotSent});
            return writes;
        }
    }
    return writes;
}

} // namespace orvik::panels
