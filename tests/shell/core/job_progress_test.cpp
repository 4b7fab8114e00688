/*
 * Covers asking a device how far a job has come: the bytes of the request and its reply, and the
 * poll object that turns replies and missed polls into running, done or failed. The poll carries a
 * count of misses between calls, so the order of the calls matters.
 */
#include "shell/core/job_progress.h"

#include "shell/core/byte_compare.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(JobProgress, RequestAndReplyLowByteFirst)
{
    EXPECT_TRUE(test::SameBytes(EncodeJobProgressRequest(0x11223344), QByteArray::fromHex("47AA44332211")));
    // Two bytes 47AA, the job number, state 1, four zero bytes and the progress 0x2A = 42 make 18
    // bytes, so left(17) below is one byte short.
    const QByteArray reply = QByteArray::fromHex("47AA44332211" "01000000" "00000000" "2A000000");
    ASSERT_TRUE(DecodeJobProgressReply(reply));
    EXPECT_EQ(*DecodeJobProgressReply(reply), (TJobProgressReply{1, 42}));
    EXPECT_FALSE(DecodeJobProgressReply(reply.left(17)));
    EXPECT_FALSE(DecodeJobProgressReply(QByteArray::fromHex("47AB") + reply.mid(2)));
}

TEST(JobProgress, PollEndsOnStatesAndOnThreeMissedPollsInARow)
{
    JobProgressPoll poll;
    EXPECT_EQ(poll.replied({1, 10}), JobProgressPoll::Outcome::Running);
    EXPECT_EQ(poll.replied({0, 100}), JobProgressPoll::Outcome::Done);
    EXPECT_EQ(poll.replied({2, 0}), JobProgressPoll::Outcome::Failed);
    EXPECT_EQ(poll.replied({3, 0}), JobProgressPoll::Outcome::Failed);
    // A state outside 0 to 3 does not end the poll.
    EXPECT_EQ(poll.replied({4, 0}), JobProgressPoll::Outcome::Running);

    EXPECT_EQ(poll.missed(), JobProgressPoll::Outcome::Running);
    EXPECT_EQ(poll.missed(), JobProgressPoll::Outcome::Running);
    EXPECT_EQ(poll.replied({1, 50}), JobProgressPoll::Outcome::Running); // a reply starts the count again
    EXPECT_EQ(poll.missed(), JobProgressPoll::Outcome::Running);
    EXPECT_EQ(poll.missed(), JobProgressPoll::Outcome::Running);
    EXPECT_EQ(poll.missed(), JobProgressPoll::Outcome::Failed);
}

} // namespace
} // namespace orvik
