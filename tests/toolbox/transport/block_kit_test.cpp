/*
 * Checks the way a setting takes between a control and a device. A field row clamps the typed
 * text, turns it into an integer and places it in a byte block at its offset and width; the block
 * is then exchanged with the device or kept in a settings file. Layout checks report rows that
 * overlap, leave the block or have an impossible width. The exchanges run against a fake device
 * with scripted replies, and the file tests share one path that is cleared before each test.
 */
#include "shell/core/byte_compare.h"
#include "support/block_conformance_tests.h"
#include "support/fake_device.h"
#include "support/kit_sample_blocks.h"
#include "support/test_env.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_file.h"
#include "toolbox/transport/repeated_rows.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <tuple>

#include <array>

namespace orvik::test {
namespace {

// A view without a copy: the array has to outlive the span and must not be changed or resized
// while it is in use.
std::span<const std::uint8_t> Span(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size())};
}

// The bytes of one row holding the value typed into its control (after the control's exit clamp).
QByteArray TypedBytes(const TFieldRow &row, const QString &typed)
{
    // Long enough for the row at its own offset; the bytes in front of the row are cut off again
    // on return.
    QByteArray block(row.offset + row.width, '\0');
    // The clamp comes before the conversion: 17 in a field limited to 16 is already 16 when it is
    // scaled to 160, the byte a0.
    WriteFieldValue({reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size())}, row,
                    FieldValueFromText(row, ClampFieldText(row, typed)));
    return block.mid(row.offset);
}

constexpr TTextValue kDepths[] = {{"240", 240}, {"720", 720}};

// The one decimal rule and the other kinds, typed text -> bytes -> text shown again.
TEST(FieldRows, TypedTextBecomesExactBytesAndShowsBack)
{
    struct Case {
        TFieldRow row;
        const char *typed;
        // Lowest byte first unless the row says BigEndian: 12 with one decimal is 120, hexadecimal
        // 78, and fills four bytes as 78 00 00 00.
        QByteArray bytes;
        const char *shown;
    };
    // The numbers after the name are offset, width in bytes and decimal places. Limits are
    // minimum, maximum and step in the shown unit, not the stored one: 7.3 drops to 7.0 and is
    // stored as 70, the byte 46.
    const TFieldRow rf = DecimalRow("edtRf", 0, 1, 1).Limits({0, 16, 0.5});
    const TFieldRow ifAttenuation = DecimalRow("edtIf", 0, 4, 1).Limits({0, 31, 1});
    const Case cases[] = {
        {rf, "17", QByteArray::fromHex("a0"), "16"},               // clamped, then x 10
        {rf, "7.3", QByteArray::fromHex("46"), "7"},               // down to the 0.5 step
        {ifAttenuation, "12.7", QByteArray::fromHex("78000000"), "12"},
        {DecimalRow("edtDelay", 0, 4, 4), "1.5", QByteArray::fromHex("983a0000"), "1.5"},
        {DecimalRow("edtDelay", 0, 4, 4), "0.00019", QByteArray::fromHex("01000000"), "0.0001"}, // finer digits dropped
        {DecimalRow("edtFreq", 0, 4, 6).Fixed(6), "473", QByteArray::fromHex("4068311c"), "473.000000"},
        {DecimalRow("edtLevel", 0, 4, 1).Signed().BigEndian(), "-1.5", QByteArray::fromHex("fffffff1"), "-1.5"},
        {ChoiceRow("cbDepth", 0, 2, kDepths), "720", QByteArray::fromHex("d002"), "720"},
        {HexRow("edtPMTPID", 0, 4), "1fff", QByteArray::fromHex("ff1f0000"), "1FFF"},
        {HexRow("edtPMTPID", 0, 4), "", QByteArray::fromHex("00000000"), "0"},
        {HexRow("edtBD", 0, 2).Digits(4), "0x2a", QByteArray::fromHex("2a00"), "002A"},
        {IpRow("ipaddr", 0), "192.168.1.2", QByteArray::fromHex("0201a8c0"), "192.168.1.2"},
        {IpRow("ipaddr", 0).BigEndian(), "192.168.1.2", QByteArray::fromHex("c0a80102"), "192.168.1.2"},
        {WholeRow("edtPower", 0, 2).BigEndian(), "4660", QByteArray::fromHex("1234"), "4660"},
        {WholeRow("edtRate", 0, 4), "4294967295", QByteArray::fromHex("ffffffff"), "4294967295"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.control + std::string(" ") + c.typed);
        const QByteArray bytes = TypedBytes(c.row, QString::fromUtf8(c.typed));
        EXPECT_TRUE(SameBytes(bytes, c.bytes));
        QByteArray block = bytes;
        // The bytes were already cut at the row's offset, so reading them with the same row works
        // only because the rows of this table all have offset 0. A case with another offset would
        // need the whole block here.
        EXPECT_EQ(FieldText(c.row, ReadFieldValue(Span(block), c.row)), QString::fromUtf8(c.shown));
    }
}

TEST(FieldRows, ValuesPastTheFieldAreRefusedNeverCut)
{
    struct Case {
        TFieldRow row;
        const char *typed;
        const char *message;
    };
    // The bounds follow from width, sign and decimals. One byte with one decimal ends at 255
    // tenths, so 25.6 is one unit too many; two signed bytes end at 32767 tenths, so 3276.8 is
    // refused.
    const Case cases[] = {
        {WholeRow("edtByte", 0, 1), "256", "'256' is out of range (0 to 255)"},
        {WholeRow("edtByte", 0, 1), "-1", "'-1' is out of range (0 to 255)"},
        {DecimalRow("edtRf", 0, 1, 1), "25.6", "'25.6' is out of range (0 to 25.5)"},
        {DecimalRow("edtLevel", 0, 2, 1).Signed(), "3276.8", "'3276.8' is out of range (-3276.8 to 3276.7)"},
        {HexRow("edtPid", 0, 2), "10000", "'10000' is out of range (0 to FFFF)"},
        {WholeRow("edtCount", 0, 4), "12x", "'12x' is not a valid floating point value"},
        {WholeRow("edtCount", 0, 4), "1.5", "'1.5' is not a valid integer value"},
        {IpRow("ipaddr", 0), "192.168.1", "'192.168.1' is not a valid IP address"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        try {
            // Called without ClampFieldText, so the number arrives as typed and the range check of
            // the field has to catch it.
            FieldValueFromText(c.row, QString::fromUtf8(c.typed));
            // Reached when nothing was thrown. Unlike FAIL, this does not leave the function, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(FieldRows, ChoicesShowTheFirstRowForAnAbsentValueAndCollectAllOnesForNone)
{
    const TFieldRow mode = ChoiceRow("cbMode", 0, 1, kSampleModes);
    EXPECT_EQ(FieldText(mode, 2), QStringLiteral("4k"));
    EXPECT_EQ(FieldText(mode, 3), QStringLiteral("2k"));
    // No selection is stored with all bits of the field set: 255 in one byte, 0xFFFF in two. In
    // four bytes the same bits read as -1 when the row is signed and as 0xFFFFFFFF when it is not.
    EXPECT_EQ(NoneSelectedValue(mode), 255);
    EXPECT_EQ(NoneSelectedValue(ChoiceRow("cbDepth", 0, 2, kDepths)), 0xFFFF);
    EXPECT_EQ(NoneSelectedValue(ChoiceRow("cbRefch", 0, 4, kSampleChannels).Signed()), -1);
    EXPECT_EQ(NoneSelectedValue(ChoiceRow("cbBand", 0, 4, kSampleChannels)), 0xFFFFFFFF);
    // Both ends are included, so 0 to 10 makes eleven rows.
    const TextValueTable numbers = NumberedChoices(0, 10);
    ASSERT_EQ(numbers.size(), 11u);
    EXPECT_STREQ(numbers[10].text, "10");
    EXPECT_EQ(NumberedChoices(0, 10).data(), numbers.data()); // made once
}

// A flag shows checked for any value but its off value, or, with OnlyOnValue, for its on value alone.
TEST(FieldRows, AFlagIsOnForItsOnValueAloneWhenAsked)
{
    const TFieldRow plain = FlagRow("chkOn", 0, 4);
    const TFieldRow strict = FlagRow("chkOn", 0, 4).OnlyOnValue();
    // Each entry holds the stored value, then the text of the plain row and of the strict one.
    // They part at 2, which is neither the off value nor the on value.
    const std::tuple<std::int64_t, const char *, const char *> cases[] = {{0, "0", "0"}, {1, "1", "1"}, {2, "1", "0"}};
    for (const auto &[value, plainText, strictText] : cases) {
        EXPECT_EQ(FieldText(plain, value), QLatin1String(plainText)) << value;
        EXPECT_EQ(FieldText(strict, value), QLatin1String(strictText)) << value;
    }
}

TEST(BlockLayouts, FaultsOfADeclarationAreNamed)
{
    // One row can break several rules, each reported on its own: the second edtA covers bytes 5 to
    // 7, so it repeats a name, has width 3, and overlaps edtD at 7; cbE at 6 then falls inside it.
    static constexpr TFieldRow rows[] = {
        WholeRow("edtA", 0, 2),
        WholeRow("edtB", 1, 1),                  // overlaps edtA undeclared
        WholeRow("edtC", 4, 1).SharesBytes(),
        LampRow("shpC", 4, 1).SharesBytes(),     // declared overlap: fine
        WholeRow("edtD", 7, 2),                  // past the end
        WholeRow("edtA", 5, 3),                  // twice, width 3
        ChoiceRow("cbE", 6, 1, {}),              // no rows
    };
    const QStringList faults = LayoutFaults({"Faulty", 8, rows});
    const char *const expected[] = {
        "Faulty: edtB overlaps edtA without SharesBytes",
        "Faulty: edtD (7..8) lies outside the block of 8 bytes",
        "Faulty: edtA declared twice",
        "Faulty: edtA has width 3",
        "Faulty: edtA overlaps edtD without SharesBytes",
        "Faulty: cbE is a choice without rows",
        "Faulty: cbE overlaps edtA without SharesBytes",
    };
    for (const char *fault : expected)
        EXPECT_TRUE(faults.contains(QString::fromUtf8(fault))) << fault << "\n" << faults.join(QLatin1Char('\n')).toStdString();
    // The number has to match too, so a needless message, for instance about the declared overlap
    // of edtC and shpC, also fails.
    EXPECT_EQ(faults.size(), qsizetype(std::size(expected))) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(LayoutFaults(kSampleLayout).isEmpty());
}

// A repeated record: each copy at its own offset, its names numbered from 1, the block sound.
TEST(BlockLayouts, RepeatedRowsNumberTheCopiesAndPlaceThemByStride)
{
    static constexpr TFieldRow record[] = {WholeRow("edtValue", 0, 2), FlagRow("chkOn", 2, 1)};
    TRepeatedRows rows;
    // Repeat takes the record, the number of copies, the first offset and the stride. Copy 3
    // starts at 2 + 2 * 4 = 10, so its chkOn, at 2 within the record, lies at 12. The count row
    // and three copies of two rows make seven.
    rows.Add(WholeRow("edtCount", 0, 1)).Repeat(record, 3, 2, 4);
    ASSERT_EQ(rows.rows().size(), 7u);
    EXPECT_STREQ(rows.rows()[1].control, "edtValue1");
    EXPECT_EQ(rows.rows()[1].offset, 2);
    EXPECT_STREQ(rows.rows()[6].control, "chkOn3");
    EXPECT_EQ(rows.rows()[6].offset, 12);
    EXPECT_TRUE(LayoutFaults({"Repeated", 14, rows.rows()}).isEmpty());
    // Copies closer than the record is long overlap, and the declaration says so.
    TRepeatedRows tight;
    // The record is three bytes long, so with a stride of 2 the second edtValue starts on the
    // first chkOn, at byte 2.
    tight.Repeat(record, 2, 0, 2);
    EXPECT_FALSE(LayoutFaults({"Tight", 8, tight.rows()}).isEmpty());
}

TEST(BlockLayouts, SetStartsFromTheKeptBlockOrAFreshOne)
{
    const QByteArray kept = QByteArray::fromHex("0102030405060708");
    // The layout has no rows, so the kept bytes must come through although no field covers them.
    TBlockLayout layout{"Eight", 8, {}, SetStart::LastRead};
    EXPECT_EQ(SetStartBlock(layout, kept), kept);
    // A kept block of the wrong length counts as none: three bytes cannot start a block of eight,
    // and zeros are used instead.
    EXPECT_EQ(SetStartBlock(layout, QByteArray(3, 'x')), QByteArray(8, '\0'));
    layout.setStart = SetStart::Zeros;
    EXPECT_EQ(SetStartBlock(layout, kept), QByteArray(8, '\0'));
    layout.setStart = SetStart::AllOnes;
    EXPECT_EQ(SetStartBlock(layout, kept), QByteArray(8, char(0xFF)));
}

// ---- Exchanges -----------------------------------------------------------------------------------

class BlockExchanges : public testing::Test
{
protected:
    // A read reply is expected to repeat the three bytes of the request before the block; a write
    // sends its header before the block and expects the header back.
    TBlockRequests Requests() const
    {
        TBlockRequests r;
        r.readRequest = QByteArray::fromHex("475503");
        r.writeHeader = QByteArray::fromHex("475504");
        r.readTimeoutMs = 3000; // a loaded machine still answers in time
        r.writeTimeoutMs = 3000;
        return r;
    }
    // Built anew with the fixture, so scripts and request counts do not carry over from one test
    // to the next.
    FakeDevice device;
};

TEST_F(BlockExchanges, AReadTakesTheBlockOnlyFromACompleteEchoedReply)
{
    const QByteArray payload = QByteArray::fromHex("0102030405");
    struct Case {
        QByteArray reply; // empty: silence
        BlockExchangeResult result;
    };
    // Bytes after the block do no harm, as the tail in the first case shows. One payload byte too
    // few is Short, and a single differing byte in the head, 56 for 55, is NotEcho.
    const Case cases[] = {
        {QByteArray::fromHex("475503") + payload + "tail", BlockExchangeResult::Ok},
        {QByteArray::fromHex("475503") + payload.first(4), BlockExchangeResult::Short},
        {QByteArray::fromHex("475603") + payload, BlockExchangeResult::NotEcho},
        {QByteArray(), BlockExchangeResult::NoReply},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.toHex().toStdString());
        // The cases all script the same request, so the reply of the previous case has to go
        // first.
        device.clearScript();
        if (c.reply.isEmpty())
            device.silence(Requests().readRequest);
        else
            device.reply(Requests().readRequest, c.reply);
        // Filled with a byte absent from the payload, so that a failed read which copied even part
        // of a reply would show.
        QByteArray block(5, char(0x77));
        TBlockRequests requests = Requests();
        // Silence is recognised only when the time-out has run out, so this case waits 200 ms
        // instead of 3000.
        if (c.reply.isEmpty())
            requests.readTimeoutMs = 200;
        EXPECT_EQ(ReadDeviceBlock(device.ip(), device.port(), requests, block), c.result);
        EXPECT_EQ(block, c.result == BlockExchangeResult::Ok ? payload : QByteArray(5, char(0x77)));
    }
}

// A device whose reply head is not an echo: the head is skipped, the length rule still holds.
TEST_F(BlockExchanges, AReadWithoutEchoCheckSkipsTheHeadUncompared)
{
    TBlockRequests requests = Requests();
    requests.checkEcho = false;
    const QByteArray payload = QByteArray::fromHex("0102030405");
    QByteArray block(5, '\0');
    // The head still has the length of the request, three bytes; only its content is free.
    device.reply(requests.readRequest, QByteArray::fromHex("000000") + payload);
    EXPECT_EQ(ReadDeviceBlock(device.ip(), device.port(), requests, block), BlockExchangeResult::Ok);
    EXPECT_EQ(block, payload);
    device.clearScript();
    device.reply(requests.readRequest, QByteArray::fromHex("000000") + payload.first(4));
    EXPECT_EQ(ReadDeviceBlock(device.ip(), device.port(), requests, block), BlockExchangeResult::Short);
}

TEST_F(BlockExchanges, AWriteSendsHeaderAndBlockAndJudgesTheEcho)
{
    const QByteArray block = QByteArray::fromHex("0a0b0c");
    // The script is given the header alone, though the request that arrives carries the block
    // behind it in the same datagram.
    device.reply(Requests().writeHeader, Requests().writeHeader);
    EXPECT_EQ(WriteDeviceBlock(device.ip(), device.port(), Requests(), block), BlockExchangeResult::Ok);
    EXPECT_TRUE(SameBytes(device.lastRequest(), QByteArray::fromHex("4755040a0b0c")));

    device.clearScript();
    device.reply(Requests().writeHeader, QByteArray::fromHex("4755")); // too short to echo the header
    EXPECT_EQ(WriteDeviceBlock(device.ip(), device.port(), Requests(), block), BlockExchangeResult::NotEcho);

    TBlockRequests sendOnly = Requests();
    sendOnly.writeReply = WriteReply::None;
    sendOnly.writeTimeoutMs = 60000; // not waited for
    device.clearScript();
    device.silence(sendOnly.writeHeader);
    // Without a reply to wait for, Ok says that the datagram was sent, not that the device
    // accepted it.
    EXPECT_EQ(WriteDeviceBlock(device.ip(), device.port(), sendOnly, block), BlockExchangeResult::Ok);
    // The call above returned without waiting, so the datagram may still be on its way. It is the
    // third of this test, because clearScript leaves the count of requests alone.
    EXPECT_TRUE(device.waitForRequests(3));
}

// A datagram that cannot leave fails at once, not after its time-out: port 0 (a panel bound at
// start-up), port -1 (nothing selected), an IP text that is not an address.
TEST_F(BlockExchanges, ADatagramThatCannotBeSentFailsAtOnce)
{
    TBlockRequests slow = Requests();
    // Equal to the limit checked at the end, so a single call that waited for its time-out would
    // fail the test.
    slow.readTimeoutMs = 30000;
    QElapsedTimer clock;
    clock.start();
    for (const auto &[ip, port] : {std::pair{device.ip(), 0}, std::pair{device.ip(), -1}, std::pair{QStringLiteral("d"), 5000}}) {
        QByteArray block(5, '\0');
        EXPECT_EQ(ReadDeviceBlock(ip, port, slow, block), BlockExchangeResult::NotSent) << port;
        std::array<std::uint8_t, 16> buffer{0x47, 0x55, 0x03};
        EXPECT_EQ(SendRequest(ip, port, buffer, 3, 30000), -1) << port;
    }
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(device.requestCount(), 0u);
}

// ---- Settings files ------------------------------------------------------------------------------

class BlockFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir(testRoot()).mkpath(QStringLiteral("block_files"));
        path = testRoot() + QStringLiteral("/block_files/enc.cfg");
        // A file left from an earlier test could otherwise make a save that wrote nothing look
        // successful.
        QFile::remove(path);
    }
    // A block whose values the layout accepts; the refusal cases start from it and spoil one thing
    // at a time.
    static QByteArray Block()
    {
        QByteArray b = ConformanceBlock(kSampleLayout);
        b[20] = 7;
        return b;
    }
    void Write(const QByteArray &bytes) const
    {
        QFile f(path);
        // A failed ASSERT returns from this helper alone, and the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The destructor of QFile closes the file and writes out its buffer, so the test can open
        // the path right after this call.
        f.write(bytes);
    }
    QString path;
};

TEST_F(BlockFiles, SavedFileIsMagicThenBlockAndLoadsBack)
{
    const TBlockFileResult saved = SaveBlockFile(path, "ENC5", kSampleLayout, Block());
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Nothing but magic and block is in the file, so loading can judge it by the magic, the size
    // and the field values alone.
    EXPECT_TRUE(SameBytes(f.readAll(), QByteArray("ENC5") + Block()));
    const TBlockFileResult loaded = LoadBlockFile(path, "ENC5", kSampleLayout);
    EXPECT_TRUE(loaded.ok);
    EXPECT_TRUE(SameBytes(loaded.block, Block()));
}

TEST_F(BlockFiles, AWrongFileIsRefusedWithAMessage)
{
    QByteArray unknownMode = Block();
    unknownMode[8] = 3; // no such FFT row
    QByteArray tooHigh = Block();
    // WriteFieldValue does not apply the row's limits, so it can plant a value that the clamp on
    // typed text would have held to 870.
    WriteFieldValue({reinterpret_cast<std::uint8_t *>(tooHigh.data()), std::size_t(tooHigh.size())},
                    *FindRow(kSampleLayout, u"edtFrequency"),
                    871000000); // 871 MHz, past 870
    struct Case {
        QByteArray file;
        QString message;
    };
    const QString notOurs = path + QStringLiteral(" is not a settings file of this device.");
    // The first three files fail as a whole, by a wrong magic, missing bytes or one byte too many.
    // The last two have the right form and fail on one field, which the message names by its
    // label.
    const Case cases[] = {
        {QByteArray("ENC4") + Block(), notOurs},
        {QByteArray("ENC5") + Block().first(23), notOurs},
        {QByteArray("ENC5") + Block() + "x", notOurs},
        {QByteArray("ENC5") + unknownMode, QStringLiteral("FFT: the value 3 is not allowed.")},
        {QByteArray("ENC5") + tooHigh, QStringLiteral("RF Frequency: the value 871000000 is not allowed.")},
    };
    for (const Case &c : cases) {
        Write(c.file);
        const TBlockFileResult loaded = LoadBlockFile(path, "ENC5", kSampleLayout);
        EXPECT_FALSE(loaded.ok);
        // A refused file gives no block at all, not even the fields that were valid.
        EXPECT_TRUE(loaded.block.isEmpty());
        EXPECT_EQ(loaded.message, c.message);
    }
    QFile::remove(path);
    EXPECT_FALSE(LoadBlockFile(path, "ENC5", kSampleLayout).ok);
}

TEST_F(BlockFiles, AFailedSaveLeavesTheOldFile)
{
    Write("old");
    EXPECT_FALSE(SaveBlockFile(path, "ENC5", kSampleLayout, Block().first(5)).ok); // wrong size
    // Uses another path, in a folder that does not exist: here the failure has to be reported, and
    // it cannot touch the file checked below.
    EXPECT_FALSE(SaveBlockFile(testRoot() + QStringLiteral("/no/such/folder/x.cfg"), "ENC5", kSampleLayout, Block()).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first save was aimed at this path, so this fails if it emptied the file before it
    // checked the size of the block.
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

} // namespace


} // namespace orvik::test

// Adds the shared conformance tests for the sample blocks. It stands outside the namespace, so the
// table is named in full.
ORVIK_BLOCK_CONFORMANCE(Kit, orvik::test::kKitSampleBlocks)
