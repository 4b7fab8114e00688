/*
 * Checks the record of which channels were read from which unit, which decides whether a write may
 * go ahead. Record() takes the answers of one read, Unread() and Mask() report them for a given
 * unit, and Require() throws while a channel is missing. The tests also clear the record through
 * its owner's parent and ask about a unit that was not read.
 */
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/kept_channels.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

// The two units differ only in their address; the port and the part are equal.
const TUnitPart kChannelsA{QStringLiteral("10.0.0.1"), 5000, {}};
const TUnitPart kChannelsB{QStringLiteral("10.0.0.2"), 5000, {}};

TEST(KeptChannels, AGetMarksOnlyTheChannelsThatAnsweredAndOnlyForItsUnit)
{
    QObject owner;
    TKeptChannels reads(&owner, 4, QStringLiteral("PID pass-through"));
    EXPECT_EQ(reads.Unread(kChannelsA), (std::vector<int>{1, 2, 3, 4}));
    // Entry 0 stands for channel 1, so the false at entry 1 is channel 2, and channel 4 has no
    // entry at all. The result lists the channels still unread.
    EXPECT_EQ(reads.Record(kChannelsA, {true, false, true}), (std::vector<int>{2, 4})) << "a short answer list: the rest did not answer";
    EXPECT_EQ(reads.Mask(kChannelsA), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(reads.Unread(kChannelsB), (std::vector<int>{1, 2, 3, 4})) << "read from another unit";
    // Channels count from 1 to 4 here; numbers just outside that range are simply not read.
    EXPECT_FALSE(reads.IsRead(kChannelsA, 0));
    EXPECT_FALSE(reads.IsRead(kChannelsA, 5));

    // A later Get starts over: a channel that answered before and not now is not read.
    reads.Record(kChannelsA, {false, true, true, true});
    EXPECT_EQ(reads.Unread(kChannelsA), (std::vector<int>{1}));
}

TEST(KeptChannels, RebindingTheOwnerForgetsEveryChannel)
{
    QObject panel;
    auto *page = new QObject(&panel);
    TKeptChannels reads(page, 2, QStringLiteral("remapping"));
    reads.Record(kChannelsA, {true, true});
    ASSERT_TRUE(reads.Unread(kChannelsA).empty());
    // Called on the panel although the record belongs to its child page, so the search must go
    // down the object tree. Only the marks go: the two items are still found afterwards.
    ForgetKeptState(&panel);
    EXPECT_EQ(reads.Unread(kChannelsA), (std::vector<int>{1, 2}));
    EXPECT_EQ(KeptItemsUnder(&panel).size(), 2u) << "one record per channel";
}

TEST(KeptChannels, RequireRefusesUntilEveryChannelWasReadAndNamesTheFirstMissing)
{
    QWidget page;
    TKeptChannels reads(&page, 3, QStringLiteral("input"));
    reads.Record(kChannelsA, {true, false, true});
    // Caught by hand because the text matters too: it must name the page, the unit and the
    // channel. FAIL() leaves the test if nothing is thrown.
    try {
        reads.Require(kChannelsA, &page, QStringLiteral("Input"));
        FAIL() << "channel 2 was not read";
    } catch (const ConversionError &error) {
        // The refusal names the unit the write would have gone to.
        EXPECT_TRUE(error.message().startsWith(ReadFirstMessage(QStringLiteral("Input"), QStringLiteral("10.0.0.1:5000"))))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("from the device at 10.0.0.1:5000 since")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("input of channel 2"))) << error.message().toStdString();
    }
    // A new read in which all three channels answer lifts the refusal.
    reads.Record(kChannelsA, {true, true, true});
    EXPECT_NO_THROW(reads.Require(kChannelsA, &page, QStringLiteral("Input")));
    try {
        // All channels are marked by now, but for the first unit. Those marks must not allow a
        // write to the second.
        reads.Require(kChannelsB, &page, QStringLiteral("Input"));
        FAIL() << "nothing was read from the other unit";
    } catch (const ConversionError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("from the device at 10.0.0.2:5000 since")))
            << error.message().toStdString();
    }
}

} // namespace
} // namespace orvik::test
