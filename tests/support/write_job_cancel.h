#pragma once

// A test's operator at the progress form of a write of several datagrams: the unit does not answer one
// of them, Cancel is pressed while the job waits for it, and nothing more may go.

#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orvik::test {

// While it lives, the unit holds its answer to requests beginning with `prefix` and then sends
// `answer` (none: silence): until release() the request counts as being answered, so the code's wait
// for it lasts (however short its time-out, however loaded the machine) until a Cancel ends it, the
// test releases it, or the hold runs out (5 s).
class HeldAnswer
{
public:
    HeldAnswer(FakeDevice &device, const QByteArray &prefix, std::vector<FakeDatagram> answer)
    {
        device.onPrefix(prefix, [state = m_state, answer = std::move(answer)](const QByteArray &) {
            std::unique_lock lock(state->mutex);
            state->holding = true;
            state->cv.wait_for(lock, std::chrono::seconds(5), [&] { return state->released; });
            return answer;
        });
    }
    ~HeldAnswer() { release(); }
    HeldAnswer(const HeldAnswer &) = delete;
    HeldAnswer &operator=(const HeldAnswer &) = delete;

    // Whether the unit got such a request and holds its answer now.
    bool holding() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->holding && !m_state->released;
    }

    void release()
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->released = true;
        }
        m_state->cv.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool released = false;
        bool holding = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A held answer that never comes.
class HeldSilence : public HeldAnswer
{
public:
    HeldSilence(FakeDevice &device, const QByteArray &prefix) : HeldAnswer(device, prefix, {}) {}
};

// PressAndCancelTheJob of a job that writes, the unit holding back its answer to the datagram
// beginning with `silentTo`: the unit had received `sentBefore` (the heads of the datagrams, in
// order, up to the one not answered) when Cancel was pressed, and ExpectCancelToldOnce's checks hold,
// the Cancel saying the unit may hold `mayHold`. Cancel is pressed only once the unit holds that
// answer.
inline void ExpectWriteJobCancelled(FakeDevice &device, const QByteArray &silentTo, const std::function<void()> &press,
                                    const QString &caption, const std::vector<QByteArray> &sentBefore,
                                    const QString &mayHold)
{
    ExchangeFailureRecorder told;
    JobCancelled cancel;
    {
        HeldSilence held(device, silentTo);
        cancel = PressAndCancelTheJob(device, press, caption, [&held] { return held.holding(); });
    }
    ExpectCancelToldOnce(cancel, device, told.rows, QStringLiteral("cancelled; the unit may hold ") + mayHold);
    const std::vector<QByteArray> sent = device.requests();
    EXPECT_EQ(sent.size(), sentBefore.size()) << "the datagrams up to the one not answered, and no more";
    for (std::size_t i = 0; i < sent.size() && i < sentBefore.size(); ++i)
        EXPECT_TRUE(sent[i].startsWith(sentBefore[i]))
            << i << ": " << sent[i].toHex().toStdString() << " is not " << sentBefore[i].toHex().toStdString();
}

} // namespace orvik::test
