/*
 * Checks that a 16-byte tuner record is read from and written to any offset of a larger block, and
 * that a record crossing either end of the block is left alone.
 */
#include "toolbox/psi/tuner_input_params.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(TunerInputRecord, ReadsAndWritesLittleEndianRecordAtOffset)
{
    QByteArray block(40, '\x5A');
    // Three 32-bit fields, low byte first, then four single bytes: 00 e0 01 00 reads as
    // 0x0001E000.
    const QByteArray record = QByteArray::fromHex("785634124433221100e00100ff0c0d0e");
    block.replace(3, kTunerInputRecordSize, record);

    const TTunerInputParams p = TunerInputRecordAt(block, 3);
    EXPECT_EQ(p.frequency, 0x12345678u);
    EXPECT_EQ(p.lnbFrequency, 0x11223344u);
    EXPECT_EQ(p.symbolRate, 0x0001E000u);
    EXPECT_EQ(p.selection1, 0xFF);
    EXPECT_EQ(p.selection2, 0x0C);
    EXPECT_EQ(p.reserved1, 0x0D);
    EXPECT_EQ(p.reserved2, 0x0E);

    QByteArray written(40, '\x5A');
    PutTunerInputRecordAt(written, 3, p);
    EXPECT_EQ(written, block); // bytes around the record stay as they were
}

TEST(TunerInputRecord, RecordNotWhollyInsideReadsZeroAndWritesNothing)
{
    TTunerInputParams p;
    p.frequency = 1;
    p.reserved2 = 2;
    // In a block of 40 bytes the last offset that fits is 24, as 24 + 16 = 40; 25 is too far by
    // one byte.
    for (int at : {-1, 25, 40}) {
        SCOPED_TRACE(at);
        QByteArray block(40, '\x11');
        EXPECT_EQ(TunerInputRecordAt(block, at), TTunerInputParams{});
        PutTunerInputRecordAt(block, at, p);
        EXPECT_EQ(block, QByteArray(40, '\x11'));
    }
    QByteArray exact(16, '\0');
    PutTunerInputRecordAt(exact, 0, p);
    EXPECT_EQ(TunerInputRecordAt(exact, 0), p);
}

} // namespace
} // namespace orvik
