#pragma once

// A page's read that waits for one answer per item (a channel, a parameter) runs as a device job:
// with a unit silent to those reads, the press shows the job's progress form; Cancel there ends it,
// nothing more reaches the unit, and the Cancel is told once, as one row naming the unit's address,
// the page and the action. Shared by the page suites.

#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"

#include <QtCore/QString>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orvik::test {

// What the press showed: whether the form came up (and its caption), how many of the item reads
// (the datagrams beginning with the item prefix) had gone when Cancel was pressed and how many went
// in all, and the rows told.
struct PageJobCancel
{
    bool formUp = false;
    QString caption;
    std::size_t itemsAtCancel = 0;
    std::size_t itemsSent = 0;
    std::vector<TExchangeFailure> told;
};

inline std::size_t CountItemReads(const FakeDevice &device, const QByteArray &itemPrefix)
{
    std::size_t n = 0;
    for (const QByteArray &request : device.requests())
        n += request.startsWith(itemPrefix) ? 1 : 0;
    return n;
}

// Runs `press` (the operator's click, or the page's selection) and presses Cancel on the job's
// form once it shows and the unit got the first item read (a loaded machine may show the form first). `items` is the number of item reads a whole run sends. Checks what
// every such job must show; the caller checks what its page keeps.
inline PageJobCancel ExpectPageJobCancelEnds(const FakeDevice &device, const QByteArray &itemPrefix, int items,
                                             const std::function<void()> &press)
{
    PageJobCancel seen;
    {
        ExchangeFailureRecorder recorder;
        CancelJobOnceFormShows cancel(
            device, {}, [&] { seen.itemsAtCancel = CountItemReads(device, itemPrefix); },
            [&device, &itemPrefix] { return CountItemReads(device, itemPrefix) >= 1; });
        press();
        seen.formUp = cancel.formUp;
        seen.caption = cancel.caption;
        seen.told = recorder.rows;
    }
    EXPECT_TRUE(seen.formUp) << "the per-item reads ran without the job's progress form";
    if (!seen.formUp)
        return seen;
    // One datagram may have been on its way when Cancel was pressed; once the unit took it in, none
    // comes after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !device.answering(); }, 5000));
    EXPECT_FALSE(device.waitForRequests(device.requestCount() + 1, 300)) << "a datagram after the Cancel";
    seen.itemsSent = CountItemReads(device, itemPrefix);
    EXPECT_GE(seen.itemsAtCancel, 1u) << "the form came up before the first item read";
    EXPECT_LE(seen.itemsSent, seen.itemsAtCancel + 1) << "item reads went on after the Cancel";
    EXPECT_LT(seen.itemsSent, std::size_t(items)) << "the Cancel did not end the reads";
    EXPECT_EQ(seen.told.size(), 1u) << "the Cancel is told once, and nothing else";
    if (seen.told.size() != 1u)
        return seen;
    const TExchangeFailure &row = seen.told.front();
    EXPECT_EQ(row.kind, ExchangeFailureKind::Cancelled);
    EXPECT_EQ(row.ip, device.ip());
    EXPECT_EQ(row.port, int(device.port()));
    EXPECT_FALSE(row.action.isEmpty());
    EXPECT_EQ(row.detail, QStringLiteral("cancelled; nothing was changed"));
    return seen;
}

} // namespace orvik::test
