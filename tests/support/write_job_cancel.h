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

// While it lives, the unit holds its answer to requests beginning with `prefix` and then sends none:
// until release() the request counts as being answered, so the code's wait for it lasts (however
// short its time-out, however loaded the machine) until a Cancel ends it or the hold runs out (5 s).
class HeldSilence
{
public:
    HeldSilence(FakeDevice &device, const QByteArray &prefix)
    {
        device.onPrefix(prefix, [state = m_state](const QByteArray &) {
            std::unique_lock lock(state->mutex);
            state->holding = true;
            state->cv.wait_for(lock, std::chrono::seconds(5), [&] { return state->released; });
            return std::vector<FakeDatagram>{};
        });
    }
    ~HeldSilence() { release(); }
    HeldSilence(const HeldSilence &) = delete;
    HeldSilence &operator=(const HeldSilence &) = delete;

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

// PressAndCancelTheJob of a job that writes, the unit holding back its answer to the datagram
// beginning with `silentTo`: the job's progress form came up, the unit had received `sentBefore` (the
// heads of the datagrams, in order, up to the one not answered) when Cancel was pressed, nothing more
// reached it afterwards (waited for a moment), and the Cancel was told once, naming the unit's
// address and saying it may hold `mayHold`, and nothing else was told. Cancel is pressed only once the
// unit holds that answer.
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
    EXPECT_TRUE(cancel.formUp) << "no progress form of " << caption.toStdString();
    EXPECT_FALSE(device.waitForRequests(cancel.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
    const std::vector<QByteArray> sent = device.requests();
    EXPECT_EQ(sent.size(), sentBefore.size()) << "the datagrams up to the one not answered, and no more";
    for (std::size_t i = 0; i < sent.size() && i < sentBefore.size(); ++i)
        EXPECT_TRUE(sent[i].startsWith(sentBefore[i]))
            << i << ": " << sent[i].toHex().toStdString() << " is not " << sentBefore[i].toHex().toStdString();
    EXPECT_EQ(told.rows.size(), 1u) << "the Cancel is told once, and nothing else";
    for (const TExchangeFailure &row : told.rows) {
        EXPECT_EQ(row.kind, ExchangeFailureKind::Cancelled);
        EXPECT_EQ(row.detail, QStringLiteral("cancelled; the unit may hold ") + mayHold);
        EXPECT_EQ(row.ip, device.ip());
        EXPECT_EQ(row.port, int(device.port()));
    }
}

} // namespace orvik::test
