/*
 * Pins the byte layout of the encoder's channel and picture records and the contents of the lists
 * offered for video settings. Records are encoded, compared byte by byte and decoded again, so a
 * matching mistake in both directions cannot pass. The lists pair a display text with a number,
 * and the video lists depend on the TV standard and the encoding passed in.
 */
#include "pages/core/en_params.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvik::test {
namespace {

using pages::EncChannelRecord;
using pages::EncPictureRecord;

TEST(EnParamsTest, ChannelRecordLaysOutEveryField)
{
    EncChannelRecord r;
    r.videoBitrate = 19000;
    r.displayWidth = 720;
    r.displayHeight = 576;
    r.maxVideoBitrate = 0x01020304;
    r.audioPid = 0x0022;
    r.videoPid = 0x0021;
    r.pcrPid = 0x0123;
    r.sharpness = 1;
    r.filterNullPkt = 1;
    const QByteArray bytes = r.encode();
    ASSERT_EQ(bytes.size(), 36);
    // Numbers go low byte first: 19000 is 0x4A38, so 38 comes before 4A.
    EXPECT_EQ(bytes.mid(0, 4), QByteArray("\x38\x4A\x00\x00", 4));
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("\xD0\x02\x00\x00", 4)); // width 720
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("\x40\x02\x00\x00", 4)); // height 576
    EXPECT_EQ(bytes.mid(12, 4), QByteArray("\x04\x03\x02\x01", 4));
    // The audio PID comes first, then video, then PCR, two bytes each.
    EXPECT_EQ(bytes.mid(16, 6), QByteArray("\x22\x00\x21\x00\x23\x01", 6));
    EXPECT_EQ(bytes.at(22), 1);
    EXPECT_EQ(bytes.at(34), 1);
    EXPECT_EQ(bytes.at(35), 0);
    EncChannelRecord back;
    ASSERT_TRUE(back.decode(bytes));
    EXPECT_EQ(back, r);
    // One byte short of 36 is refused.
    EXPECT_FALSE(back.decode(bytes.left(35)));
}

TEST(EnParamsTest, PictureRecordCarriesSignedHueAndAFullProviderName)
{
    EncPictureRecord p;
    p.brightness = 200;
    p.hue = -100;
    p.provider = "ABCDEFGHIJKLMNOPQRST"; // exactly 20: no zero byte
    const QByteArray bytes = p.encode();
    ASSERT_EQ(bytes.size(), 24);
    EXPECT_EQ(std::uint8_t(bytes.at(0)), 200);
    // A negative hue is stored as a signed byte: 256 - 100 = 156, or 0x9C.
    EXPECT_EQ(std::uint8_t(bytes.at(3)), 0x9C);
    EXPECT_EQ(bytes.mid(4), p.provider);
    EncPictureRecord back;
    ASSERT_TRUE(back.decode(bytes));
    EXPECT_EQ(back, p);

    p.provider = "TV";
    EXPECT_EQ(p.encode().mid(4), QByteArray("TV") + QByteArray(18, '\0'));
    // The record being filled still holds the 20-letter name, so this also shows that a shorter
    // name replaces it whole and drops the zero padding.
    ASSERT_TRUE(back.decode(p.encode()));
    EXPECT_EQ(back.provider, QByteArray("TV"));
}

TEST(EnParamsTest, VideoBitratesFollowTheirRule)
{
    const auto &rates = pages::EnVideoBitrates();
    ASSERT_EQ(rates.size(), 152u);
    // Entry n stands for (n + 1) * 125 kbit/s. Entry 6 is 875 and stays in Kbps; entry 7 reaches
    // 1000 and turns into "1" Mbps; entry 151 is 19000, the last.
    const std::pair<int, const char *> samples[] = {
        {0, "125\tKbps"}, {6, "875\tKbps"}, {7, "1\tMbps"}, {8, "1.125\tMbps"}, {11, "1.5\tMbps"},
        {9, "1.25\tMbps"}, {151, "19\tMbps"}};
    for (const auto &[index, text] : samples) {
        EXPECT_EQ(rates[std::size_t(index)].first, QString::fromLatin1(text));
        EXPECT_EQ(rates[std::size_t(index)].second, (index + 1) * 125);
    }
}

TEST(EnParamsTest, VideoListsFollowTheStandards)
{
    struct Case {
        int tv;
        int enc;
        std::vector<const char *> rates;
        const char *selectedSize;
        const char *lastAspect;
    };
    // The second number decides how the aspect list ends, "40:33" for 1 and "2.21:1" for 0, while
    // the first decides the preselected size. The blank in " 8fps" is part of the text.
    const Case cases[] = {
        {1, 1, {"10fps", "15fps", "30fps", "60fps"}, "176*120", "40:33"},
        {4, 0, {"30fps"}, "176*120", "2.21:1"},
        {5, 0, {"25fps", "50fps"}, "720*576", "2.21:1"},
        {12, 1, {" 8fps", "12fps", "25fps"}, "720*576", "40:33"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tv * 10 + c.enc);
        const pages::EnVideoLists lists = pages::BuildEnVideoLists(c.tv, c.enc);
        QStringList rates;
        for (const auto &item : lists.frameRates)
            rates << item.first;
        QStringList expected;
        for (const char *rate : c.rates)
            expected << QString::fromLatin1(rate);
        EXPECT_EQ(rates, expected);
        EXPECT_EQ(lists.frameRateIndex, 0);
        EXPECT_EQ(lists.displaySizes[std::size_t(lists.displaySizeIndex)].first, QString::fromLatin1(c.selectedSize));
        EXPECT_EQ(lists.aspectRatios.back().first, QString::fromLatin1(c.lastAspect));
    }
    // A size packs the height into the upper 16 bits and the width into the lower: 576 * 65536 +
    // 720 = 37749456.
    EXPECT_EQ(pages::BuildEnVideoLists(5, 0).displaySizes.back().second, 576 * 65536 + 720);
}

} // namespace
} // namespace orvik::test
