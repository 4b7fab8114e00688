/*
 * Checks how an alarm reply becomes a list: four leading bytes, of which the third is the family
 * and the fourth the claimed count, then two bytes per code.
 */
#include "toolbox/settings/alarm_list.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

QByteArray alarmBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

TEST(AlarmListTest, CodesAreCopiedAsTheyLieInTheReply)
{
    TAlarmList list;
    ASSERT_TRUE(ParseAlarmList(list, alarmBytes({0x47, 0x95, 0x48, 2, 0x04, 0x00, 0x01, 0x02})));
    EXPECT_EQ(list.family, 0x48);
    ASSERT_EQ(list.count, 2);
    quint16 expected0 = 0;
    quint16 expected1 = 0;
    // The expected values are built by the same raw copy, so the test holds whatever the byte
    // order of the host.
    std::memcpy(&expected0, "\x04\x00", 2);
    std::memcpy(&expected1, "\x01\x02", 2);
    EXPECT_EQ(list.codes[0], expected0);
    EXPECT_EQ(list.codes[1], expected1);
}

TEST(AlarmListTest, ShortRepliesKeepOnlyWhatTheyHold)
{
    TAlarmList list;
    // Claims three codes, holds one and a half.
    ASSERT_TRUE(ParseAlarmList(list, alarmBytes({0x47, 0x95, 0x01, 3, 0x05, 0x00, 0x07})));
    // Three bytes follow the header, enough for one whole code; the odd 0x07 is dropped.
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.codes[1], 0);

    EXPECT_FALSE(ParseAlarmList(list, alarmBytes({0x47, 0x95, 0x01})));
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.family, 0);
}

} // namespace
} // namespace orvik
