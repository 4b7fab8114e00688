#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace orvik {

// The progress of a job that a device runs ('G' 0xAA), polled while the job progress dialog shows.
//   Request 47 AA, job id (u32, least significant byte first)             6 bytes
//   Reply   6..9 job state (u32 LSB first: 0 done, 2 and 3 failed, other running)
//           14..17 progress value for the bar (u32 LSB first)
struct TJobProgressReply {
    std::uint32_t state = 0;
    std::uint32_t progress = 0;

    bool operator==(const TJobProgressReply &) const = default;
};

inline constexpr int kJobProgressTimeoutMs = 200;
inline constexpr int kJobProgressReplySize = 18;
// Polls in a row without a readable reply after which the job counts as failed.
inline constexpr int kJobProgressMissedPolls = 3;

QByteArray EncodeJobProgressRequest(std::uint32_t jobId);
// Nothing when the reply is shorter than 18 bytes or does not begin 47 AA.
std::optional<TJobProgressReply> DecodeJobProgressReply(QByteArrayView reply);
// One exchange (1024-byte buffer, 200 ms); nothing when no readable reply came.
std::optional<TJobProgressReply> QueryJobProgress(const QString &ip, int port, std::uint32_t jobId);

// What the poll makes of each answer.
class JobProgressPoll {
public:
    enum class Outcome { Running, Done, Failed };

    // A readable reply: its state decides; the missed count starts again.
    Outcome replied(const TJobProgressReply &reply);
    // No readable reply: Failed on the third poll in a row without one, else Running.
    Outcome missed();
    int missedInARow() const { return m_missed; }
    void reset() { m_missed = 0; }

private:
    int m_missed = 0;
};

} // namespace orvik
