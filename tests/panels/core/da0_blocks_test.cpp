#include "panels/core/da0_blocks.h"

#include <gtest/gtest.h>

using namespace orvik::panels;

TEST(DA0Blocks, NibbleRules)
{
    struct Case {
        int stored;
        int selected;
        int track;
        int esMode;
    };
    // Byte 55 keeps its track count; byte 33 keeps its low bits; nothing selected: 55 as read,
    // the ES mode all ones.
    for (const Case &c : {Case{0x32, 1, 0x31, 0x12}, Case{0x3F, 0, 0x30, 0x0F}, Case{0xA5, -1, 0xA5, 0xF5},
                          Case{0x00, 2, 0x02, 0x20}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(DA0TrackByte(std::uint8_t(c.stored), c.selected), c.track);
        EXPECT_EQ(DA0EsModeByte(std::uint8_t(c.stored), c.selected), c.esMode);
    }
    EXPECT_EQ(DA0TrackCount(0x32), 3);
}

TEST(DA0Blocks, TrackNamesAndStatus)
{
    QByteArray names(kDA0AudioNamesSize, '\0');
    names.replace(1, 7, "English");
    names.replace(33, 32, QByteArray(32, 'x')); // a full field without a terminator
    const auto tracks = DA0TrackNames(names, 3);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0], QStringLiteral("English"));
    EXPECT_EQ(tracks[1], QString(32, u'x'));
    EXPECT_EQ(DA0TrackText(2, tracks[2]), QStringLiteral("3"));
    // Without names the tracks are there, blank.
    EXPECT_EQ(DA0TrackNames({}, 2), (std::vector<QString>{QString(), QString()}));

    const DA0Status status = DecodeDA0Status(QByteArray::fromHex("0c000000b80b0000"));
    EXPECT_EQ(status.programs, 12u);
    EXPECT_EQ(status.effectiveKbits, 3000u);
}
