/*
 * Checks the rules applied when a scrambler edit loses focus, and the decoding of the scrambler's
 * link status and output program records. The exit checks are run from one table: each takes the
 * typed text and returns the text to show, a message, whether focus goes back and an optional
 * value to store. The block tests build their input byte by byte, so field offsets, byte order and
 * upper limits are fixed by the expected values.
 */
#include "panels/core/scrambler_blocks.h"
#include "panels/core/scrambler_checks.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace orvik::panels {
namespace {

// One exit check on one text: what the edit shows, the message, focus back and the stored value.
struct ScramblerCheckCase
{
    const char *what;
    // A std::function lets plain functions share the table with lambdas that carry a channel or a
    // minimum.
    std::function<ScramblerExit(const QString &)> check;
    const char *text;
    const char *shown;
    const char *message;
    bool focusBack;
    int stored; // -1: nothing stored
};

TEST(ScramblerChecks, ExitChecksAsTabledPerChannel)
{
    // The expected messages are the English texts, so the language must be set before any check
    // runs.
    SetLanguage(kLanguageEnglish);
    // The channel is captured by value because the returned lambda is used after this helper's
    // parameter is gone.
    const auto emm = [](int ch) { return [ch](const QString &t) { return ScramblerEmmPidExit(ch, t); }; };
    const auto ecm = [](int ch) { return [ch](const QString &t) { return ScramblerEcmPidExit(ch, t); }; };
    const auto crypto = [](int minimum) { return [minimum](const QString &t) { return ScramblerCryptoPeriodExit(minimum, t); }; };
    const char *empty = "param not allow empty";
    const char *range = "Range Hex(0--1fff)";
    const char *ipError = "IP Address Error";
    // The channels differ on purpose in what is expected here, so one channel's row can't stand
    // for another. CH1 pads 1F to 001F while CH3 keeps it as typed. An EMM PID out of range
    // returns focus on CH2 but not on CH1, and an empty one does the reverse. Ports are corrected
    // without a message: 70000 becomes 64000, and 0 or an empty text becomes 1.
    const ScramblerCheckCase cases[] = {
        {"address ok", ScramblerAddressExit, "192.168.1.10", "192.168.1.10", "", false, -1},
        {"address empty", ScramblerAddressExit, "", "", empty, false, -1},
        {"address two dots", ScramblerAddressExit, "192.168.1", "192.168.1", ipError, true, -1},
        {"address leading dot", ScramblerAddressExit, ".1.2.3", ".1.2.3", ipError, true, -1},
        {"address trailing dot", ScramblerAddressExit, "1.2.3.", "1.2.3.", ipError, true, -1},
        {"address empty group", ScramblerAddressExit, "1..2.3", "1..2.3", ipError, true, -1},
        {"address 256", ScramblerAddressExit, "1.2.3.256", "1.2.3.256", ipError, true, -1},
        {"address 300 first", ScramblerAddressExit, "300.1.1.1", "300.1.1.1", ipError, true, -1},
        {"address four digits", ScramblerAddressExit, "1.2.3.1234", "1.2.3.1234", ipError, true, -1},
        {"port above", ScramblerPortExit, "70000", "64000", "", false, -1},
        {"port zero", ScramblerPortExit, "0", "1", "", false, -1},
        {"port empty", ScramblerPortExit, "", "1", "", false, -1},
        {"port ok", ScramblerPortExit, "5000", "5000", "", false, -1},
        {"channel id empty", ScramblerChannelIdExit, "", "", "channel param not allow empty", false, -1},
        {"super cas padded", ScramblerSuperCasIdExit, "1A2B", "00001A2B", "", false, -1},
        {"super cas full", ScramblerSuperCasIdExit, "12345678", "12345678", "", false, -1},
        {"super cas empty", ScramblerSuperCasIdExit, "", "", empty, false, -1},
        {"CH1 EMM PID padded", emm(0), "1F", "001F", "", false, 0x1F},
        {"CH1 EMM PID range", emm(0), "2000", "2000", range, false, -1},
        {"CH1 EMM PID empty", emm(0), "", "", empty, true, -1},
        {"CH2 EMM PID range", emm(1), "2000", "2000", range, true, -1},
        {"CH2 EMM PID empty", emm(1), "", "", empty, false, -1},
        {"CH3 EMM PID as typed", emm(2), "1F", "1F", "", false, 0x1F},
        {"CH4 EMM PID empty", emm(3), "", "", empty, true, -1},
        {"CH1 ECM PID padded", ecm(0), "1F", "001F", "", false, 0x1F},
        {"CH2 ECM PID range", ecm(1), "1FFF0", "1FFF0", range, true, -1},
        {"CH3 ECM PID as typed", ecm(2), "1F", "1F", "", false, 0x1F},
        {"CH4 ECM PID empty", ecm(3), "", "", empty, true, -1},
        {"CH4 ECM PID top", ecm(3), "1fff", "1fff", "", false, 0x1FFF},
        {"crypto 1 with minimum", crypto(5), "1", "1", "input value very small", true, -1},
        {"crypto 5 with minimum", crypto(5), "5", "5", "", false, -1},
        {"crypto 1 without minimum", crypto(0), "1", "1", "", false, -1},
        {"crypto empty", crypto(0), "", "", empty, false, -1},
        {"bitrate empty", ScramblerBitrateExit, "", "", empty, false, -1},
    };
    for (const ScramblerCheckCase &c : cases) {
        const ScramblerExit result = c.check(QLatin1String(c.text));
        EXPECT_EQ(result.text.toStdString(), c.shown) << c.what;
        EXPECT_EQ(result.message.toStdString(), c.message) << c.what;
        EXPECT_EQ(result.focusBack, c.focusBack) << c.what;
        // A missing value is mapped to -1, which no stored PID can equal, so "nothing stored" and
        // a stored 0 stay apart.
        EXPECT_EQ(result.value ? int(*result.value) : -1, c.stored) << c.what;
    }
    // Text that is no number at all is not reported through the message field: the conversion
    // error reaches the caller, who has to handle it.
    EXPECT_THROW(ScramblerPortExit(QStringLiteral("12a")), ConversionError);
    EXPECT_THROW(ScramblerEcmPidExit(0, QStringLiteral("XY")), ConversionError);
}

TEST(ScramblerBlock, LinkStatusAndRateText)
{
    // After a 5-byte head come three 4-byte groups: ECMG flags at offset 5, EMMG flags at 9 and
    // the input rate at 13, where 0x9664 is 38500. The shortest whole reply is thus 5 + 12 = 17
    // bytes.
    QByteArray reply = QByteArray::fromHex("4791220102" "01000000" "00010000" "00009664") + QByteArray(20, '\0');
    const auto status = DecodeScramblerLinkStatus(reply, WireOrder::BigEndian);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->ecmg[0]);
    EXPECT_FALSE(status->ecmg[1]);
    EXPECT_TRUE(status->emmg[1]);
    EXPECT_EQ(status->inputRateKbps, 38500u);
    // Only the rate is turned round for the little-endian read; the flags are single bytes and
    // have no byte order.
    reply.replace(13, 4, QByteArray::fromHex("64960000"));
    EXPECT_EQ(DecodeScramblerLinkStatus(reply, WireOrder::LittleEndian)->inputRateKbps, 38500u);
    // Too short for its 12 status bytes: no reply.
    EXPECT_FALSE(DecodeScramblerLinkStatus(reply.left(16), WireOrder::BigEndian));

    // The rate is shown divided by 1000 with trailing zeros dropped, and the point goes too when
    // nothing follows it: 38500 gives 38.5, 50000 gives 50.
    const struct {
        std::uint32_t kbps;
        const char *text;
    } rates[] = {{38500, "38.5"}, {500, "0.5"}, {0, "0"}, {50000, "50"}, {1234, "1.234"}};
    for (const auto &r : rates)
        EXPECT_EQ(ScramblerRateText(r.kbps).toStdString(), r.text);
}

TEST(ScramblerBlock, ProgramRecordNameStopsAt32BytesAndStreamsAt30)
{
    // The fields are copied in with memcpy, so the decoder is expected to read them in host order,
    // not in wire order.
    std::array<std::uint8_t, kOutputProgramRecordSize> record{};
    const std::uint16_t number = 0x0102;
    std::memcpy(record.data() + 10, &number, 2);
    // The 64 bytes run from offset 20 right up to the count at 84, so nothing inside the field
    // ends the name early.
    std::memset(record.data() + 20, 'N', 64); // no NUL: at most 32 bytes are the name
    // A count beyond the 30 stream slots must be cut to 30 instead of being followed past them.
    const std::uint32_t count = 99;
    std::memcpy(record.data() + 84, &count, 4);
    const std::uint32_t lastPid = 0x1FF;
    // Streams start at offset 88 and take 8 bytes each, so the thirtieth is at 88 + 29 * 8 = 320.
    // Its PID shows that the limit still lets the last slot through.
    std::memcpy(record.data() + 88 + 29 * 8, &lastPid, 4);
    const OutputProgramRecord program = DecodeOutputProgramRecord(record);
    EXPECT_EQ(program.number, 0x0102);
    EXPECT_EQ(program.name, QString(32, u'N'));
    ASSERT_EQ(program.streams.size(), 30);
    EXPECT_EQ(program.streams.last().pid, 0x1FFu);
}

} // namespace
} // namespace orvik::panels
