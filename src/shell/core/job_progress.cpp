/*
 * Asks a device how far a job has come and judges the answers. QueryJobProgress encodes the
 * request, exchanges it and decodes the reply. The outcome is meant for a JobProgressPoll, as
 * replied or missed, which carries the count of misses from one poll to the next.
 */
#include "shell/core/job_progress.h"

#include "toolbox/transport/exchange.h"

#include <array>

namespace orvik {

namespace {

constexpr char kProgressG = 0x47;
constexpr char kJobProgress = static_cast<char>(0xAA);
constexpr int kProgressBufferSize = 1024;

std::uint32_t getLe32(QByteArrayView bytes, int offset)
{
    std::uint32_t value = 0;
    // The step through uint8_t stops a signed char from filling the upper bits with ones: 0x80
    // would become 0xFFFFFF80.
    for (int k = 0; k < 4; ++k)
        value |= std::uint32_t(static_cast<std::uint8_t>(bytes[offset + k])) << (8 * k);
    return value;
}

} // namespace

QByteArray EncodeJobProgressRequest(std::uint32_t jobId)
{
    QByteArray bytes(6, '\0');
    bytes[0] = kProgressG;
    bytes[1] = kJobProgress;
    for (int k = 0; k < 4; ++k)
        bytes[2 + k] = static_cast<char>((jobId >> (8 * k)) & 0xFF);
    return bytes;
}

std::optional<TJobProgressReply> DecodeJobProgressReply(QByteArrayView reply)
{
    if (reply.size() < kJobProgressReplySize || reply[0] != kProgressG || reply[1] != kJobProgress)
        return std::nullopt;
    return TJobProgressReply{getLe32(reply, 6), getLe32(reply, 14)};
}

std::optional<TJobProgressReply> QueryJobProgress(const QString &ip, int port, std::uint32_t jobId)
{
    std::array<std::uint8_t, kProgressBufferSize> buffer{};
    const QByteArray request = EncodeJobProgressRequest(jobId);
    std::copy(request.begin(), request.end(), buffer.begin());
    const int received = SendRequest(ip, port, buffer, int(request.size()), kJobProgressTimeoutMs);
    if (received < 0)
        return std::nullopt;
    // Request and reply share the buffer, so the view must end at the received count: the
    // request's own 47 AA could otherwise pass for the start of a reply.
    return DecodeJobProgressReply(QByteArrayView(reinterpret_cast<const char *>(buffer.data()), received));
}

JobProgressPoll::Outcome JobProgressPoll::replied(const TJobProgressReply &reply)
{
    m_missed = 0;
    if (reply.state == 0)
        return Outcome::Done;
    if (reply.state == 2 || reply.state == 3)
        return Outcome::Failed;
    return Outcome::Running;
}

JobProgressPoll::Outcome JobProgressPoll::missed()
{
    // Two misses, a reply and another miss leave the count at 1, so the job still counts as
    // running.
    ++m_missed;
    return m_missed >= kJobProgressMissedPolls ? Outcome::Failed : Outcome::Running;
}

} // namespace orvik
