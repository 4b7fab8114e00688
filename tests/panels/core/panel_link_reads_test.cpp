// The panels' own multi-datagram and held-socket reads go through the device link: a reply that does
// not begin with the request's header is a failure as silence is, and each failed read is noted once.

#include "panels/core/d4f_blocks.h"
#include "panels/core/d4f_mux_blocks.h"
#include "panels/core/d70_blocks.h"
#include "panels/core/d70_reads.h"
#include "panels/core/d78_blocks.h"
#include "panels/core/d79_blocks.h"
#include "panels/core/d92_blocks.h"
#include "panels/core/d93_mux.h"
#include "support/fake_device.h"
#include "toolbox/transport/exchange_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDevice;

namespace {

// Keeps the failures the calling thread notes while it lives, as a press of the operator does.
class NotedFailures
{
public:
    NotedFailures()
        : m_previous(SetExchangeFailureCollector(
              [this](const TExchangeFailure &failure, bool) { kinds.push_back(failure.kind); }))
    {
    }
    ~NotedFailures() { SetExchangeFailureCollector(std::move(m_previous)); }
    NotedFailures(const NotedFailures &) = delete;
    NotedFailures &operator=(const NotedFailures &) = delete;

    std::vector<ExchangeFailureKind> kinds;

private:
    ExchangeFailureCollector m_previous;
};

// The same datagram with another command byte: a reply to some other request.
QByteArray Foreign(QByteArray datagram)
{
    datagram[2] = char(0xEE);
    return datagram;
}

struct LinkReadCase
{
    const char *name;
    QByteArray prefix;              // what the read's request begins with
    std::vector<QByteArray> answer; // what a unit sends back, datagram by datagram
    // How a read ends whose reply begins otherwise: a list drops another exchange's datagrams and
    // waits on, so it ends with no reply; a numbered transfer and a single reply end not echoed.
    ExchangeFailureKind foreign;
    std::function<bool(const QString &ip, int port)> read;
};

std::vector<LinkReadCase> Cases()
{
    const QByteArray d78Request = D78Request(0x03, QByteArray(1, '\x01'));
    const QByteArray d93Request = D93OutputListRequest(1, 1);
    return {
        {"0x79 output list",
         QByteArray("\x47\x79\x08", 3),
         {QByteArray("\x47\x79\x08\x01\x00\x00\x00\x00", 8)},
         ExchangeFailureKind::NoReply,
         [](const QString &ip, int port) {
             TPrgInfoList list;
             return D79ReadOutputList({ip, port}, kD79Profile, 1, list, 0, 300).has_value();
         }},
        {"0x93 output list",
         d93Request.left(3),
         {d93Request.leftJustified(kD93OutputListHeader, '\0')},
         ExchangeFailureKind::NoReply,
         [](const QString &ip, int port) {
             TPrgInfoList list;
             return D93ReadOutputList({ip, port}, 1, 1, list, 300).has_value();
         }},
        {"0x78 channel programs",
         d78Request.left(3),
         {d78Request.leftJustified(8, '\0')},
         ExchangeFailureKind::NoReply,
         [](const QString &ip, int port) { return !ReadD78ChannelPrograms(ip, port, 0x03, 1, 300).isEmpty(); }},
        {"0x79 routing table",
         QByteArray("\x47\x79\x04", 3),
         {QByteArray("\x47\x79\x04", 3) + QByteArray(20, '\x01'), QByteArray("\x47\x79\x04", 3) + QByteArray(20, '\x02')},
         ExchangeFailureKind::NotEchoed,
         [](const QString &ip, int port) { return D79ReadRouteTable({ip, port}, kD79Profile, 300).has_value(); }},
        {"0x79 pass-through tables",
         QByteArray("\x47\x79\x13", 3),
         {QByteArray("\x47\x79\x13\x01\x00", 5)},
         ExchangeFailureKind::NotEchoed,
         [](const QString &ip, int port) {
             TD79PassTables tables;
             return D79ReadPassTables({ip, port}, kD79Profile, tables) == 0;
         }},
        {"0x4F output line rate",
         QByteArray("\x47\x4F\x22", 3),
         {QByteArray("\x47\x4F\x22\x01\x01", 5) + QByteArray(12, '\x10')},
         ExchangeFailureKind::NotEchoed,
         [](const QString &ip, int port) { return GetOutputLineRate(ip, port, 1, 1).has_value(); }},
        {"0x92 program list",
         QByteArray("\x47\x92\x13", 3),
         {QByteArray("\x47\x92\x13\x01\x01\x01", 6) + QByteArray(35, '\x20')},
         ExchangeFailureKind::NotEchoed,
         [](const QString &ip, int port) { return ReadFragmentedProgramList(ip, port, 0x92, 0x13, 300).has_value(); }},
        {"0x70 link status",
         QByteArray("\x47\x70\x07", 3),
         {QByteArray("\x47\x70\x07\x00\x10\x00", 6)},
         ExchangeFailureKind::NotEchoed,
         [](const QString &ip, int port) {
             D70ReadPlan plan;
             plan.ip = ip;
             plan.port = port;
             plan.link = true;
             const D70Reads reads = ReadD70(plan, nullptr);
             // The read's own failure list names the same ending as the note.
             EXPECT_EQ(reads.failures.size(), reads.link ? 0u : 1u);
             return reads.link.has_value();
         }},
    };
}

} // namespace

TEST(PanelLinkReads, OnlyTheEchoAnswersAndEveryFailureIsNotedOnce)
{
    FakeDevice device;
    for (const LinkReadCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        {
            device.clearScript();
            device.replyMany(c.prefix, c.answer);
            NotedFailures noted;
            EXPECT_TRUE(c.read(device.ip(), device.port()));
            EXPECT_TRUE(noted.kinds.empty());
        }
        {
            SCOPED_TRACE("another request's reply");
            device.clearScript();
            std::vector<QByteArray> foreign;
            for (const QByteArray &datagram : c.answer)
                foreign.push_back(Foreign(datagram));
            device.replyMany(c.prefix, foreign);
            NotedFailures noted;
            EXPECT_FALSE(c.read(device.ip(), device.port()));
            EXPECT_EQ(noted.kinds, std::vector<ExchangeFailureKind>{c.foreign});
        }
        {
            SCOPED_TRACE("silence");
            device.clearScript();
            device.silence(c.prefix);
            NotedFailures noted;
            EXPECT_FALSE(c.read(device.ip(), device.port()));
            EXPECT_EQ(noted.kinds, std::vector<ExchangeFailureKind>{ExchangeFailureKind::NoReply});
        }
    }
}
