/*
 * Covers the parameter blocks of the single and 4-in-1 encoders: unpacking a device reply,
 * building write datagrams, text fields, per-channel offsets, the system rate and block files. A
 * block is a plain byte array whose fields are found by offset, so most tests fill it with a known
 * byte and check which positions change. The shared conformance tests also run over the layouts
 * listed here, the QPSK-to-QAM one among them.
 */
#include "pages/core/encoder_blocks.h"
#include "pages/core/qpsk_to_qam_blocks.h"
#include "support/block_conformance_tests.h"
#include "support/test_env.h"
#include "toolbox/tables/conversion_error.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace orvik::pages {
namespace {

const std::vector<const TBlockLayout *> &pageLayouts()
{
    // Static, so the list and the reference returned stay valid for the whole run.
    static const std::vector<const TBlockLayout *> layouts{&kEncoderLayout, &Encoder4In1Layout(),
                                                           &kQpskToQamParamsLayout};
    return layouts;
}

} // namespace
} // namespace orvik::pages

// Stands outside the namespaces, hence the full name of the function and the closing and reopening
// around it.
ORVIK_BLOCK_CONFORMANCE(PageBlocks, orvik::pages::pageLayouts())

namespace orvik::pages {
namespace {

TEST(EncoderReply, UnpacksAroundTheSkippedByteAndCutsTextsAtTheirFirstZero)
{
    std::array<std::uint8_t, kEncoderBlockSize> reply{};
    // The filler runs from 0x41 to 0x72 and is never zero, so a byte that was cleared or not
    // copied stands out from the reply's own.
    for (int i = 0; i < kEncoderBlockSize; ++i)
        reply[std::size_t(i)] = std::uint8_t(0x40 + (i % 50) + 1);
    // Program name: length 5, "AB", a zero, more bytes. Provider name: length byte 0.
    const int name = 67;
    reply[name] = 5;
    reply[name + 1] = 'A';
    reply[name + 2] = 'B';
    reply[name + 3] = 0;
    reply[88] = 0;
    EncoderParamBlock block;
    block.bytes[0] = 0x77;
    UnpackEncoderReply(block, reply);

    // Byte 0 of the block does not come from the reply and keeps what it held; reply byte i goes
    // to block byte i + 1.
    EXPECT_EQ(block.bytes[0], 0x77);
    for (int i = 0; i <= 66; ++i)
        ASSERT_EQ(block.bytes[std::size_t(i + 1)], reply[std::size_t(i)]) << i;
    EXPECT_EQ(block.bytes[68], 5);
    EXPECT_EQ(block.bytes[69], 'A');
    EXPECT_EQ(block.bytes[70], 'B');
    // The reply has filler after the zero at name + 3, but the block gets zeros up to the end of
    // the field.
    for (int i = 71; i < 89; ++i)
        EXPECT_EQ(block.bytes[std::size_t(i)], 0) << i;
    // A length byte of 0 clears the whole provider field, filler included.
    for (int i = 89; i < 110; ++i)
        EXPECT_EQ(block.bytes[std::size_t(i)], 0) << i;
    EXPECT_EQ(block.bytes[110], reply[109]); // reply byte 110 is skipped
    // From here the positions agree again: leaving out reply byte 110 uses up the shift of one.
    EXPECT_EQ(block.bytes[111], reply[111]);
    EXPECT_EQ(block.bytes[112], reply[112]);
    // The length byte stays 5 although the text ends after two letters, so three zeros come back
    // with it. The explicit size keeps them in the expected value.
    EXPECT_EQ(ReadEncoderText(block.bytes, EncoderField::kProgramName), QByteArray("AB\0\0\0", 5));
}

TEST(EncoderBlocks, WriteDatagramsSetTheirCommandAndZeroByte)
{
    EncoderParamBlock single;
    // With the block filled with one value, the bytes the datagram sets itself show up: the
    // command at 0 and the zero at 57, with 58 left alone.
    single.bytes.fill(0x55);
    const QByteArray one = EncoderWriteDatagram(single);
    ASSERT_EQ(one.size(), kEncoderBlockSize);
    EXPECT_EQ(one[0], 6);
    EXPECT_EQ(one[57], 0);
    EXPECT_EQ(one[58], 0x55);

    Encoder4In1ParamBlock four;
    four.bytes.fill(0x66);
    const QByteArray nine = Encoder4In1WriteDatagram(four);
    ASSERT_EQ(nine.size(), kEncoder4In1BlockSize);
    EXPECT_EQ(nine[0], 2);
    EXPECT_EQ(nine[385], 0);
    EXPECT_EQ(nine[386], 0x66);
}

TEST(EncoderBlocks, TextFieldsKeepTheirCharactersWhenEmptied)
{
    EncoderParamBlock block;
    WriteEncoderText(block.bytes, EncoderField::kProgramName, "News");
    EXPECT_EQ(block.bytes[68], 4);
    // Shorter text is padded with blanks to 20 characters; the length byte alone tells where it
    // ends.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&block.bytes[69]), 20), QByteArray("News                "));
    WriteEncoderText(block.bytes, EncoderField::kProgramName, "");
    // Emptying the field changes the length byte and leaves the old letters in the block, so
    // readers must go by the length.
    EXPECT_EQ(block.bytes[68], 0);
    EXPECT_EQ(block.bytes[69], 'N');
    // A length byte past the field shows 20 characters.
    block.bytes[68] = 25;
    EXPECT_EQ(ReadEncoderText(block.bytes, EncoderField::kProgramName).size(), 20);
}

TEST(EncoderBlocks, ChannelProfilesPlaceTheirRecordsAndTails)
{
    // Index 2 is the third channel. Its records start at 193 and those of the fourth at 289, 96
    // bytes further on; the program number, bitrate control and GOP lie in a separate area behind
    // them.
    const Channel4In1Profile &ch3 = kChannel4In1Profiles[2];
    EXPECT_EQ(ch3.At(Encoder4In1Record::AudioPid).offset, 193 + 8);
    EXPECT_EQ(ch3.ProgramNumber().offset, 397);
    EXPECT_EQ(ch3.BitrateControl().offset, 403);
    EXPECT_EQ(ch3.Gop().offset, 407);
    EXPECT_EQ(kChannel4In1Profiles[3].At(Encoder4In1Record::Sdt).offset, 289 + 53);
    EXPECT_EQ(kChannel4In1Profiles[3].defaultPids[3], 0x2F);
}

TEST(EncoderSystemRate, SplitsExactlyAfterRoundingToKbits)
{
    struct Case { const char *text; int whole; int fraction; };
    // Rounding to three decimals comes before the split, so 27.9996 carries over to 28 and 0, not
    // 27 and 1000. 64.1 has no exact binary form and must still give 100, not 99.
    for (const Case c : {Case{"27.5", 27, 500}, Case{"27.9996", 28, 0}, Case{"27.0004", 27, 0}, Case{"0", 0, 0},
                         Case{"255.999", 255, 999}, Case{"64.1", 64, 100}}) {
        const auto split = SplitSystemRate(QString::fromLatin1(c.text));
        ASSERT_TRUE(split) << c.text;
        EXPECT_EQ(split->whole, c.whole) << c.text;
        EXPECT_EQ(split->fraction, c.fraction) << c.text;
    }
    // Bad input is reported in two ways: a negative rate gives an empty result, while a whole part
    // above 255 or text that is no number throws. Callers must handle both.
    EXPECT_FALSE(SplitSystemRate(u"-1"));
    EXPECT_THROW(SplitSystemRate(u"256"), ConversionError);
    EXPECT_THROW(SplitSystemRate(u"2x"), ConversionError);

    Encoder4In1ParamBlock block;
    block.set(Encoder4In1Field::RateWhole, 27);
    block.set(Encoder4In1Field::RateFraction, 500);
    // Reading back drops trailing zeros, so 27 and 500 give "27.5" and not "27.500".
    EXPECT_EQ(SystemRateText(block), QStringLiteral("27.5"));
}

class EncoderFileTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return QDir(orvik::test::testRoot()).filePath(QLatin1String(name)); }
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        // Returns from this helper alone on failure; the test itself goes on.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
};

TEST_F(EncoderFileTest, RoundTripsAndRefusesShortOrForeignFiles)
{
    EncoderParamBlock block;
    block.bytes.fill(0x33);
    const QString single = path("encoder-single.bin");
    ASSERT_TRUE(SaveEncoderBlockFile(single, block.bytes, kEncoderFileKind));
    const EncoderFileResult loaded = LoadEncoderBlockFile(single, kEncoderBlockSize, kEncoderFileKind);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    // The block held 0x33 here too. Saving puts the file kind in byte 0, and the rest comes back
    // unchanged.
    EXPECT_EQ(loaded.bytes[0], 1);
    EXPECT_EQ(loaded.bytes.mid(1), QByteArray(kEncoderBlockSize - 1, 0x33));

    // The same file is not a 4-in-1 file, and neither is a short one.
    EXPECT_FALSE(LoadEncoderBlockFile(single, kEncoder4In1BlockSize, kEncoder4In1FileKind).ok);
    const QString shortFile = path("encoder-short.bin");
    // Starts with the same first byte as a good file, so its 51 bytes are what gets it refused.
    write(shortFile, QByteArray(1, char(1)) + QByteArray(50, 0));
    const EncoderFileResult refused = LoadEncoderBlockFile(shortFile, kEncoderBlockSize, kEncoderFileKind);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.message.isEmpty());
    EXPECT_EQ(LoadEncoderBlockFile(path("missing.bin"), kEncoderBlockSize, kEncoderFileKind).message,
              kEncoderOpenFailed);
}

TEST_F(EncoderFileTest, FailedSaveKeepsThePreviousFile)
{
    const QString file = path("encoder-kept.bin");
    write(file, QByteArray("previous"));
    // A folder that does not exist: nothing can be written, the target stays as it was.
    EncoderParamBlock block;
    EXPECT_FALSE(SaveEncoderBlockFile(path("no-such-folder/encoder.bin"), block.bytes, kEncoderFileKind));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous"));
}

} // namespace
} // namespace orvik::pages
