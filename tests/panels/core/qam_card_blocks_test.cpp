/*
 * Checks how the leading words of an answer choose a layout, and how a status table is gathered
 * over several requests. The first test hands byte strings built from big-endian words straight to
 * the classifier. The second runs the request code against a scripted fake device whose replies
 * are filled from the request itself, so the finished table shows which request supplied which
 * part.
 */
#include "panels/core/qam_card_blocks.h"
#include "support/fake_device.h"

#include <gtest/gtest.h>

using namespace orvik::panels;
using orvik::test::FakeDevice;

namespace {

// The shifts run 24, 16, 8, 0 and char() keeps the low eight bits, so 3 becomes 00 00 00 03.
QByteArray QamBlockWords(std::initializer_list<quint32> words)
{
    QByteArray bytes;
    for (quint32 w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char(w >> shift));
    return bytes;
}

TEST(QamCardBlocks, TheVariantAnswerSelectsTheLayout)
{
    // Ten words make 40 bytes and four make 16, so the left(39) and left(15) cases lack just one
    // byte of their pattern.
    const QByteArray three = QamBlockWords({3, 2, 1, 1, 2, 1, 1, 2, 1, 1});
    const QByteArray one = QamBlockWords({1, 2, 1, 1});
    struct Case {
        const char *name;
        QByteArray answer;
        QamVariantOutcome outcome;
    };
    const Case cases[] = {
        {"three-card pattern", three + QByteArray(216, '\x55'), QamVariantOutcome::ThreeCards},
        {"one-card pattern, then anything", one + QByteArray(24, '\x77'), QamVariantOutcome::OneCard},
        {"three-card pattern cut short", three.left(39), QamVariantOutcome::Default},
        {"one-card pattern cut short", one.left(15), QamVariantOutcome::Default},
        {"other words", QamBlockWords({2, 2, 1, 1}), QamVariantOutcome::Default},
        {"nothing", {}, QamVariantOutcome::Default},
    };
    for (const Case &c : cases) {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(c.answer.constData()),
                                     std::size_t(c.answer.size()));
        EXPECT_EQ(QamVariantOutcomeOf(bytes), c.outcome) << c.name;
    }
    EXPECT_EQ(QamGroupCaption(0), QStringLiteral("CH1-CH4"));
    EXPECT_EQ(QamGroupCaption(8), QStringLiteral("CH33-CH36"));
}

// 256 status records in 16 requests; any reply short of its 16 records gives nothing.
TEST(QamCardBlocks, StatusBlocksNeedEveryReplyWhole)
{
    FakeDevice device;
    int served = 0;
    const auto answer = [&](int shortAt) {
        device.clearScript();
        device.clearRequests();
        served = 0;
        // The handler outlives this call of answer, so it copies shortAt; served belongs to the
        // test and is shared by reference.
        device.onPrefix(QByteArray("\x47\x4F\x2D\x01", 4), [&, shortAt](const QByteArray &request) {
            ++served;
            // 448 bytes are 16 records of 28, all filled with the request's fifth byte.
            QByteArray records(448, char(request[4]));
            if (served == shortAt)
                records.chop(1);
            return std::vector<orvik::test::FakeDatagram>{orvik::test::FakeDatagram(request + records)};
        });
    };
    answer(0);
    const auto table = RequestStatusBlocks(1, device.ip(), device.port());
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 256 * 28);
    EXPECT_EQ(quint8(table->at(0)), 1);
    // The sixteenth request starts at record 15 * 16 + 1 = 241.
    EXPECT_EQ(quint8(table->at(448 * 15)), 241);
    EXPECT_EQ(device.requestCount(), 16u);

    answer(5);
    EXPECT_FALSE(RequestStatusBlocks(1, device.ip(), device.port()).has_value());
    // Reading stops at the short reply; that fifth request started at record 4 * 16 + 1 = 65, or
    // 0x41.
    EXPECT_EQ(device.requestCount(), 5u);
    EXPECT_EQ(device.requests()[4], QByteArray("\x47\x4F\x2D\x01\x41", 5));
}

} // namespace
