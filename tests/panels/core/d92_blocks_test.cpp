/*
 * Checks the D92 program list, the card choice table and the program search loop. A list passes
 * through two stages: its fragments are read from a FakeDevice and joined, then the joined bytes
 * are decoded into entries. The search loop needs no device, as it gets its clock, wait, status
 * requests and output through hooks. D92SearchScript serves those hooks from a queue and records
 * what the loop did, so a long timeout runs without real waiting.
 */
#include "panels/core/d92_blocks.h"
#include "support/fake_device.h"

#include <gtest/gtest.h>

#include <deque>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDevice;

namespace {

QByteArray D92Entry(const QByteArray &name, bool scrambled)
{
    QByteArray entry(kProgramListEntrySize, '\0');
    // The name field is the 32 bytes from 2 to 33, with the flag straight after it; a shorter name
    // ends at the zeros already there.
    entry.replace(2, name.size(), name);
    entry[34] = scrambled ? 1 : 0;
    return entry;
}

QByteArray D92Fragment(int index, int count, const QByteArray &data)
{
    return QByteArray("\x47\x92\x13\x01", 4) + char(index) + char(count) + data;
}

} // namespace

TEST(D92ProgramList, EntriesDecodeWholeAndHeldToTheRoom)
{
    const QByteArray data = D92Entry("CCTV-1", false) + D92Entry(QByteArray(32, 'N'), true) + QByteArray(10, 'x');
    const auto entries = DecodeProgramList(data);
    ASSERT_EQ(entries.size(), 2u); // the trailing part entry is dropped
    EXPECT_EQ(entries[0].name, QStringLiteral("CCTV-1"));
    EXPECT_FALSE(entries[0].scrambled);
    EXPECT_EQ(entries[1].name, QString(32, QLatin1Char('N'))); // 32 bytes, no terminator
    EXPECT_TRUE(entries[1].scrambled);

    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += D92Entry("p", false);
    EXPECT_EQ(DecodeProgramList(many).size(), size_t(kProgramListRoom));
}

TEST(D92ProgramList, FragmentsAssembleInIndexOrder)
{
    FakeDevice device;
    // 27 entries: the device cuts the list into 1000-byte fragments, the last entry straddles the cut.
    QByteArray list;
    for (int i = 0; i < 26; ++i)
        list += D92Entry("Prg" + QByteArray::number(i), i == 1);
    list += D92Entry("Last one", false);
    const QByteArray first = list.left(1000);
    const QByteArray second = list.mid(1000);
    struct Case {
        const char *name;
        std::vector<QByteArray> datagrams;
        bool listCame;
    };
    // Fragment numbers start at 1, so a list of two needs 1 and 2, in either order. A lacking
    // piece, a total of 0 or a header with another command each yield no list at all.
    const Case cases[] = {
        {"out of order", {D92Fragment(2, 2, second), D92Fragment(1, 2, first)}, true},
        {"missing fragment", {D92Fragment(1, 2, first)}, false},
        {"count of 0", {D92Fragment(1, 0, first)}, false},
        {"foreign header", {QByteArray("\x47\x92\x14\x01\x01\x01", 6) + first}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the script of the case before, so each case is answered with its own datagrams
        // alone.
        device.clearScript();
        device.replyMany(QByteArray("\x47\x92\x13", 3), c.datagrams);
        const auto data = ReadFragmentedProgramList(device.ip(), device.port(), 0x92, 0x13, 300);
        ASSERT_EQ(data.has_value(), c.listCame);
        if (c.listCame) {
            const auto entries = DecodeProgramList(*data);
            ASSERT_EQ(entries.size(), 27u);
            EXPECT_TRUE(entries[1].scrambled);
            // This entry lies across the cut, so it comes out only if the pieces are joined before
            // decoding.
            EXPECT_EQ(entries[26].name, QStringLiteral("Last one"));
        }
    }
}

TEST(D92CardTable, PacksTwoBitsPerProgramFirstInTheTopBits)
{
    // Programs 1..4: card A, card B, unselected, none -> 01 10 00 11.
    const QByteArray bytes = QByteArray::fromHex("63") + QByteArray(31, '\xff');
    // Asks for two more than the 32 bytes can describe at four programs each.
    const auto choices = UnpackCardBytes(bytes, 130);
    ASSERT_EQ(choices.size(), 130u);
    EXPECT_EQ(choices[0], CardChoice::CardA);
    EXPECT_EQ(choices[1], CardChoice::CardB);
    EXPECT_EQ(choices[2], CardChoice::Unselected);
    EXPECT_EQ(choices[3], CardChoice::None);
    EXPECT_EQ(choices[128], CardChoice::None); // past the block's 128 programs

    std::vector<CardChoice> edited(200, CardChoice::CardB);
    edited[0] = CardChoice::CardA;
    // The two directions differ: 11, not 00, unpacks to None, so a None written here would read
    // back as Unselected.
    edited[3] = CardChoice::None; // packed as 0
    const QByteArray packed = PackCardBytes(edited);
    ASSERT_EQ(packed.size(), kCardBytes);
    EXPECT_EQ(quint8(packed[0]), 0x68); // 01 10 10 00
    // Four times card B, 10 10 10 10; the choices past 128 are dropped.
    EXPECT_EQ(quint8(packed[31]), 0xAA);
}

namespace {

// A scripted device and a clock that moves only when the loop waits.
struct D92SearchScript
{
    // An empty optional in the queue stands for a request that got no answer.
    std::deque<std::optional<ProgramSearchStatus>> replies;
    std::optional<ProgramSearchStatus> repeat; // after the script runs out
    qint64 now = 0;
    std::vector<int> steps;
    QStringList messages;
    int requests = 0;

    std::optional<ProgramSearchStatus> Run()
    {
        ProgramSearchHooks hooks;
        hooks.nowMs = [this] { return now; };
        hooks.wait = [this](int ms) { now += ms; };
        hooks.requestStatus = [this]() -> std::optional<ProgramSearchStatus> {
            // Counted before the lookup, so unanswered requests count as well.
            ++requests;
            if (replies.empty())
                return repeat;
            auto r = replies.front();
            replies.pop_front();
            return r;
        };
        hooks.showSteps = [this](int n) { steps.push_back(n); };
        hooks.message = [this](const QString &t) { messages << t; };
        return RunProgramSearch(hooks);
    }
};

ProgramSearchStatus D92State(int state, int programs = 0)
{
    QByteArray bytes(kSearchStatusSize, '\0');
    bytes[0] = char(state);
    bytes[2] = 0x32; // strength
    bytes[3] = 100;  // quality
    bytes[4] = char(programs);
    return ProgramSearchStatus::Decode(bytes);
}

} // namespace

TEST(D92Search, EachStateEndsAsItShould)
{
    struct Case {
        const char *name;
        std::vector<int> states;
        std::vector<int> steps;
        QStringList messages;
        int requests;
    };
    // A repeated step is shown once: 1, 1, 2, 3 shows 1, 2, 3. State 3 ends with the total, 254
    // and 255 with a message, 4 without one; the values 9 and 0 keep the loop polling. Where a
    // script has states left after its end, the request count proves that polling stopped.
    const Case cases[] = {
        {"steps then total", {1, 1, 2, 3}, {1, 2, 3}, {QStringLiteral("Total: 7 Program")}, 4},
        {"no program", {1, 254, 1}, {1}, {QStringLiteral("no program!")}, 2},
        {"lock failed", {255}, {}, {QStringLiteral("lock failed!")}, 1},
        {"silent end", {2, 4, 1}, {2}, {}, 2},
        {"unknown states wait", {9, 0, 3}, {3}, {QStringLiteral("Total: 7 Program")}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        D92SearchScript script;
        for (int s : c.states)
            script.replies.push_back(D92State(s, 7));
        const auto last = script.Run();
        EXPECT_EQ(script.steps, c.steps);
        EXPECT_EQ(script.messages, c.messages);
        EXPECT_EQ(script.requests, c.requests);
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->signalStrength, 0x32);
        EXPECT_EQ(last->signalQuality, 100);
    }
}

TEST(D92Search, StuckDeviceEndsAfterFifteenSecondsAndFailureEndsAtOnce)
{
    D92SearchScript stuck;
    stuck.repeat = D92State(1);
    EXPECT_TRUE(stuck.Run().has_value());
    // The clock moves only through wait, so the number of requests is exactly the timeout divided
    // by the poll interval.
    EXPECT_EQ(stuck.requests, kSearchTimeoutMs / kSearchPollMs);
    EXPECT_EQ(stuck.steps, std::vector<int>{1});
    EXPECT_TRUE(stuck.messages.isEmpty());

    D92SearchScript silent;
    silent.replies = {D92State(1), std::nullopt};
    // Would bring a total if the loop asked again after the unanswered request.
    silent.repeat = D92State(3);
    EXPECT_FALSE(silent.Run().has_value());
    EXPECT_EQ(silent.requests, 2);
    EXPECT_TRUE(silent.messages.isEmpty());
}
