#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/kept_channels.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

const TUnitPart kA{QStringLiteral("10.0.0.1"), 5000, {}};
const TUnitPart kB{QStringLiteral("10.0.0.2"), 5000, {}};

TEST(KeptChannels, AGetMarksOnlyTheChannelsThatAnsweredAndOnlyForItsUnit)
{
    QObject owner;
    TKeptChannels reads(&owner, 4, QStringLiteral("PID pass-through"));
    EXPECT_EQ(reads.Unread(kA), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(reads.Record(kA, {true, false, true}), (std::vector<int>{2, 4})) << "a short answer list: the rest did not answer";
    EXPECT_EQ(reads.Mask(kA), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(reads.Unread(kB), (std::vector<int>{1, 2, 3, 4})) << "read from another unit";
    EXPECT_FALSE(reads.IsRead(kA, 0));
    EXPECT_FALSE(reads.IsRead(kA, 5));

    // A later Get starts over: a channel that answered before and not now is not read.
    reads.Record(kA, {false, true, true, true});
    EXPECT_EQ(reads.Unread(kA), (std::vector<int>{1}));
}

TEST(KeptChannels, RebindingTheOwnerForgetsEveryChannel)
{
    QObject panel;
    auto *page = new QObject(&panel);
    TKeptChannels reads(page, 2, QStringLiteral("remapping"));
    reads.Record(kA, {true, true});
    ASSERT_TRUE(reads.Unread(kA).empty());
    ForgetKeptState(&panel);
    EXPECT_EQ(reads.Unread(kA), (std::vector<int>{1, 2}));
    EXPECT_EQ(KeptItemsUnder(&panel).size(), 2u) << "one record per channel";
}

TEST(KeptChannels, RequireRefusesUntilEveryChannelWasReadAndNamesTheFirstMissing)
{
    QWidget page;
    TKeptChannels reads(&page, 3, QStringLiteral("input"));
    reads.Record(kA, {true, false, true});
    try {
        reads.Require(kA, &page, QStringLiteral("Input"));
        FAIL() << "channel 2 was not read";
    } catch (const ConversionError &error) {
        EXPECT_TRUE(error.message().startsWith(ReadFirstMessage(QStringLiteral("Input")))) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("input of channel 2"))) << error.message().toStdString();
    }
    reads.Record(kA, {true, true, true});
    EXPECT_NO_THROW(reads.Require(kA, &page, QStringLiteral("Input")));
    EXPECT_THROW(reads.Require(kB, &page, QStringLiteral("Input")), ConversionError);
}

} // namespace
} // namespace orvik::test
