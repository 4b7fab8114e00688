/*
 * Carries out a D70ReadPlan: one request after another goes to the device, and the raw blocks are
 * gathered in a D70Reads. Each helper returns its bytes, or nothing after adding an entry to the
 * shared failure list, so one failed read does not stop unrelated ones. The program read comes
 * first because its result can decide whether the configuration and link status are read at all.
 * Cancelling is checked between reads, and what came until then is still returned.
 */
#include "panels/core/d70_reads.h"

#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <span>
#include <vector>

namespace orvik::panels {

namespace {

constexpr int kD70ConfigTimeoutMs = 500;
constexpr int kD70TableTimeoutMs = 1000;
constexpr int kD70VersionTimeoutMs = 1000;
constexpr int kD70LinkTimeoutMs = 500;
constexpr int kD70AcTimeoutMs = 100;
// A 6-byte head plus one 1000-byte chunk.
constexpr int kD70Datagram = 1006;
constexpr int kD70ReplyBuffer = 1024;
// A program or AC datagram: 47 70 command 01 index count, then its data.
constexpr int kD70DatagramHead = 6;

// Makes a copy, so the result stays valid after the receive buffer is reused or gone.
QByteArray d70Bytes(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Counts the steps of one job and tells whether it goes on.
class D70Steps
{
public:
    D70Steps(const D70ReadPlan &plan, TDeviceJobState *job) : m_job(job)
    {
        // The configuration counts as five steps, the block and one ECM id table per channel, so a
        // plan with everything has 9. The total is fixed here from the plan and is not lowered
        // when ReadD70 leaves steps out.
        m_total = (plan.programCommand != 0 ? 1 : 0) + (plan.config ? 1 + kD70Channels : 0) + (plan.link ? 1 : 0)
                  + (plan.ac ? 1 : 0) + (plan.versions ? 1 : 0);
    }
    // False once the operator cancelled: no further read goes out.
    bool next()
    {
        if (m_job && m_job->Cancelled())
            return false;
        // Reports the steps finished before this one, so the first call passes 0.
        StepJob(m_job, m_done++, m_total);
        return true;
    }

private:
    TDeviceJobState *m_job;
    int m_done = 0;
    int m_total = 0;
};

// One request whose reply echoes it and carries `payloadSize` bytes after the echo.
std::optional<QByteArray> d70Query(const D70ReadPlan &plan, std::span<const std::uint8_t> request, int payloadSize,
                                   int timeoutMs, const QString &what, std::vector<D70ReadFailure> &failures)
{
    std::vector<std::uint8_t> reply(kD70ReplyBuffer);
    // The expected length covers echo and payload: 5 + 512 = 517 bytes for an ECM id table, 4 + 4
    // = 8 for the protocol versions. Both fit the 1024-byte buffer.
    const TReplyRule rule{request, int(request.size()) + payloadSize};
    const TLinkReply got = ExchangeOnce(plan.ip, plan.port, request, reply, timeoutMs, rule);
    if (!got) {
        failures.push_back({what, LinkFailureKind(got.outcome)});
        return std::nullopt;
    }
    return d70Bytes(std::span(reply).subspan(request.size(), std::size_t(payloadSize)));
}

// The program list or the parse: the first datagram announces how many come (one byte); a lost or
// broken datagram loses the whole list.
std::optional<QByteArray> d70ReadPrograms(const D70ReadPlan &plan, std::vector<D70ReadFailure> &failures)
{
    const QString what = plan.programCommand == kD70ProgramParse ? QStringLiteral("program parse")
                                                                 : QStringLiteral("program list");
    TDeviceLink link(plan.ip, plan.port);
    link.SetTimeout(plan.programTimeoutMs);
    const std::uint8_t request[] = {0x47, std::uint8_t(kD70DeviceType), plan.programCommand};
    if (!link.Send(request)) {
        failures.push_back({what, ExchangeFailureKind::NotSent});
        return std::nullopt;
    }
    QByteArray data;
    std::vector<std::uint8_t> datagram(kD70Datagram);
    // Starts at 1 so that the loop fetches the first datagram, whose byte 5 then replaces the
    // count.
    int count = 1;
    for (int i = 0; i < count; ++i) {
        const TLinkReply got = link.Receive(datagram, TReplyRule{request, kD70DatagramHead});
        // A negative length means no datagram came. For the first one the link's own reason is
        // reported; for a later one the list has a gap and counts as a short reply.
        if (got.length < 0) {
            failures.push_back({i == 0 ? what : what + QStringLiteral(" (datagrams lost)"),
                                i == 0 ? LinkFailureKind(got.outcome) : ExchangeFailureKind::ShortReply});
            return std::nullopt;
        }
        if (!got) {
            failures.push_back({what, LinkFailureKind(got.outcome)});
            return std::nullopt;
        }
        const int received = got.length;
        if (i == 0) {
            count = datagram[5];
            // Returns empty data and not nothing, so a device without programs is told apart from
            // a failed read.
            if (count == 0)
                break; // no program
        }
        // The subtraction relies on the reply rule above having asked for the whole 6-byte head.
        // The data is joined first and cut into records later by ParseD70ProgramRecords.
        data.append(d70Bytes(std::span(datagram).subspan(kD70DatagramHead, std::size_t(received - kD70DatagramHead))));
    }
    return data;
}

// The configuration block, in fragments.
std::optional<QByteArray> d70ReadConfig(const D70ReadPlan &plan, std::vector<D70ReadFailure> &failures)
{
    const QString what = QStringLiteral("configuration");
    TDeviceLink link(plan.ip, plan.port);
    link.SetTimeout(kD70ConfigTimeoutMs);
    const std::uint8_t request[] = {0x47, std::uint8_t(kD70DeviceType), kD70ConfigGet};
    if (!link.Send(request)) {
        failures.push_back({what, ExchangeFailureKind::NotSent});
        return std::nullopt;
    }
    const TLinkList got = link.ReceiveTransfer(request, 2, 3, 1000);
    if (!got) {
        failures.push_back({what, LinkFailureKind(got.outcome)});
        return std::nullopt;
    }
    // Only a whole block is taken.
    if (got.bytes.size() < 3 + kD70BlockSize) {
        failures.push_back({what, ExchangeFailureKind::ShortReply});
        return std::nullopt;
    }
    // Skips the 3 head bytes, so offset 0 of the result is offset 0 of the configuration block,
    // and drops whatever follows the 3432 bytes.
    return got.bytes.mid(3, kD70BlockSize);
}

std::optional<QByteArray> d70ReadLink(const D70ReadPlan &plan, std::vector<D70ReadFailure> &failures)
{
    const QString what = QStringLiteral("link status");
    const std::uint8_t request[] = {0x47, std::uint8_t(kD70DeviceType), kD70LinkStatus};
    std::vector<std::uint8_t> reply(kD70ReplyBuffer);
    const TLinkReply got = ExchangeOnce(plan.ip, plan.port, request, reply, kD70LinkTimeoutMs, TReplyRule{request});
    if (!got) {
        failures.push_back({what, LinkFailureKind(got.outcome)});
        return std::nullopt;
    }
    // The buffer is larger than the reply and filled with zeros; without cutting it to the
    // received length, a short reply would pass the size check below.
    const std::span<const std::uint8_t> bytes = std::span(reply).first(std::size_t(got.length));
    // Decoding serves only as a length check here. The whole reply with its head is returned,
    // because DecodeD70LinkStatus counts its offsets from the first reply byte.
    if (!DecodeD70LinkStatus(d70Bytes(bytes))) {
        failures.push_back({what, ExchangeFailureKind::ShortReply});
        return std::nullopt;
    }
    return d70Bytes(bytes);
}

// The AC table: the first datagram announces how many come, at most the table's pages; only a
// table that came whole is of use. A first datagram of only its 6-byte head is the empty table.
std::optional<QByteArray> d70ReadAc(const D70ReadPlan &plan, std::vector<D70ReadFailure> &failures)
{
    const QString what = QStringLiteral("AC table");
    TDeviceLink link(plan.ip, plan.port);
    link.SetTimeout(kD70AcTimeoutMs);
    const std::uint8_t request[] = {0x47, std::uint8_t(kD70DeviceType), kD70AcGet};
    if (!link.Send(request)) {
        failures.push_back({what, ExchangeFailureKind::NotSent});
        return std::nullopt;
    }
    QByteArray image;
    std::vector<std::uint8_t> datagram(kD70Datagram);
    int count = 1;
    for (int i = 0; i < count; ++i) {
        // No length is asked for in the rule, since a datagram of only the head can be valid and
        // is judged below.
        const TLinkReply got = link.Receive(datagram, TReplyRule{request});
        if (got.length < 0) {
            failures.push_back({i == 0 ? what : what + QStringLiteral(" (%1 of %2 datagrams came)").arg(i).arg(count),
                                i == 0 ? LinkFailureKind(got.outcome) : ExchangeFailureKind::ShortReply});
            return std::nullopt;
        }
        if (!got) {
            failures.push_back({what, LinkFailureKind(got.outcome)});
            return std::nullopt;
        }
        const int received = got.length;
        // Only a first datagram of exactly its head is the empty table, and only the last announced
        // one may end the table without data; anything shorter, or a datagram without data before
        // the last one, cuts the table like a lost datagram.
        if (received == kD70DatagramHead && (i == 0 || i == count - 1))
            break;
        // A datagram of exactly the head gets here only when it lies between the first and the
        // last. With 5 announced, an empty third one fails the table as "datagram 3 of 5 came
        // without data".
        if (received <= kD70DatagramHead) {
            failures.push_back({received < kD70DatagramHead
                                    ? what
                                    : what + QStringLiteral(" (datagram %1 of %2 came without data)").arg(i + 1).arg(count),
                                ExchangeFailureKind::ShortReply});
            return std::nullopt;
        }
        if (i == 0) {
            // Read only from a first datagram that carries data. A count of 0 or 1 both end the
            // loop once this datagram's data is added.
            count = datagram[5];
            // Refused before waiting for further datagrams, as a table of that size could not be
            // taken whole.
            if (count > kD70AcMaxDatagrams) {
                failures.push_back({what + QStringLiteral(" (announces %1 datagrams, a table has at most %2)")
                                               .arg(count)
                                               .arg(kD70AcMaxDatagrams),
                                    ExchangeFailureKind::ShortReply});
                return std::nullopt;
            }
        }
        // The image holds at most its 8048 bytes.
        const qsizetype room = kD70AcImageSize - image.size();
        image.append(d70Bytes(std::span(datagram).subspan(
            kD70DatagramHead, std::size_t(std::min<qsizetype>(received - kD70DatagramHead, room)))));
    }
    return image;
}

} // namespace

// An id table is missing when its read failed, was cancelled or was never started because the
// configuration block did not come.
bool D70Reads::ecmIdsWhole() const
{
    return std::all_of(ecmIds.begin(), ecmIds.end(), [](const std::optional<QByteArray> &table) { return table.has_value(); });
}

D70Reads ReadD70(const D70ReadPlan &plan, TDeviceJobState *job)
{
    D70Reads reads;
    D70Steps steps(plan, job);
    if (plan.programCommand != 0) {
        if (!steps.next())
            return reads;
        reads.programs = d70ReadPrograms(plan, reads.failures);
    }
    // At least one whole 46-byte record must have come; an empty list counts as no programs,
    // though its read succeeded.
    const bool programsCame = reads.programs && !ParseD70ProgramRecords(*reads.programs).isEmpty();
    // With onlyAfterPrograms set and no program command in the plan, nothing can have come, so
    // configuration and link status are both left out.
    const bool followOn = !plan.onlyAfterPrograms || programsCame;
    if (plan.config && followOn) {
        if (!steps.next())
            return reads;
        reads.config = d70ReadConfig(plan, reads.failures);
        // The ECM id tables belong to the block: read only after a whole one.
        for (int c = 0; reads.config && c < kD70Channels; ++c) {
            if (!steps.next())
                return reads;
            // The device counts channels from 0 in the last byte, while the failure text counts
            // from CH1. A failed table leaves its slot empty and the loop goes on to the next
            // channel.
            const std::uint8_t request[] = {0x47, std::uint8_t(kD70DeviceType), kD70EcmIdTable, 0x00, std::uint8_t(c)};
            reads.ecmIds[std::size_t(c)] = d70Query(plan, request, kD70EcmIdTableSize, kD70TableTimeoutMs,
                                                    QStringLiteral("ECM id table of CH%1").arg(c + 1), reads.failures);
        }
    }
    if (plan.link && followOn) {
        if (!steps.next())
            return reads;
        // Set before the read, so that an empty `link` can be told apart: asked and failed, or not
        // asked at all.
        reads.linkAsked = true;
        reads.link = d70ReadLink(plan, reads.failures);
    }
    // The AC table and the protocol versions do not depend on the program read and are fetched
    // even when it brought nothing.
    if (plan.ac) {
        if (!steps.next())
            return reads;
        reads.acImage = d70ReadAc(plan, reads.failures);
    }
    if (plan.versions) {
        if (!steps.next())
            return reads;
        const std::uint8_t request[] = {0x47, std::uint8_t(kD70DeviceType), kD70ProtocolVersions, 0x00};
        if (const std::optional<QByteArray> versions = d70Query(plan, request, kD70Channels, kD70VersionTimeoutMs,
                                                                QStringLiteral("protocol versions"), reads.failures)) {
            // One version byte per channel. `versions` is set only after a successful query, so it
            // stays empty on failure instead of showing zeros.
            std::array<std::uint8_t, kD70Channels> bytes{};
            for (std::size_t i = 0; i < bytes.size() && i < std::size_t(versions->size()); ++i)
                bytes[i] = std::uint8_t(versions->at(qsizetype(i)));
            reads.versions = bytes;
        }
    }
    return reads;
}

} // namespace orvik::panels
