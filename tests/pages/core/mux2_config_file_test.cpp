/*
 * Checks the two byte forms built from a Mux2Config's data: the fixed-size image of the whole
 * configuration, and the record of one stored program. The first test encodes a filled
 * configuration, reads chosen offsets straight from the image, decodes it back, then damages one
 * place at a time and expects the matching fault. The second builds a record from a TPrgInfo and a
 * CA list and compares it byte for byte, so a changed offset, byte order or limit shows up here.
 */
#include "pages/core/mux2_config_file.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::Mux2Config;
using pages::Mux2ConfigFault;

TEST(Mux2ConfigFileTest, ImageRoundTripsAndRefusesWhatItsFieldsCannotHold)
{
    auto config = std::make_unique<Mux2Config>();
    config->lists.channel(1).count = 2;
    config->lists.channel(1).prg[1].programNumber = 0x1234;
    config->lists.outputCa.count = 1;
    config->lists.outputCa.caSystemId[0] = 0x0B00;
    config->bitrateMbits = 54.25;
    config->tsId = 0x1000;
    config->sdt = true;
    // The explicit length keeps the zero bytes; without it the literal would end at its first
    // zero, after two bytes.
    config->pidBlocks[2] = QByteArray("\x01\x01\x00\x02\x00", 5);
    config->nitBlock = QByteArray(300, 'n');

    const QByteArray image = pages::EncodeMux2Config(*config);
    ASSERT_EQ(image.size(), 550248);
    EXPECT_EQ(image.left(8), QByteArray("\x4D\x55\x4C\x0A\x00\x00\x00\x00", 8));
    EXPECT_EQ(qFromLittleEndian<quint32>(image.constData() + 480568), 0x1000u);
    // Each PID block has a stride of 516 bytes, a four-byte length and room for 512, so block 2
    // has its length at 480576 + 1032 = 481608.
    EXPECT_EQ(qFromLittleEndian<quint32>(image.constData() + 480576 + 2 * 516), 5u);
    EXPECT_EQ(qFromLittleEndian<quint32>(image.constData() + 484704), 300u);

    // Starts as a fault, so that None below proves a good decode sets it.
    Mux2ConfigFault fault = Mux2ConfigFault::BadField;
    const auto back = pages::DecodeMux2Config(image, fault);
    ASSERT_TRUE(back);
    EXPECT_EQ(fault, Mux2ConfigFault::None);
    EXPECT_EQ(back->lists.channels, config->lists.channels);
    EXPECT_EQ(back->lists.outputCa, config->lists.outputCa);
    EXPECT_EQ(back->bitrateMbits, 54.25);
    EXPECT_EQ(back->tsId, 0x1000u);
    EXPECT_TRUE(back->sdt);
    EXPECT_EQ(back->pidBlocks, config->pidBlocks);
    EXPECT_EQ(back->nitBlock, config->nitBlock);

    struct Case {
        const char *what;
        int offset;   // -1: the image cut short
        quint32 value;
        Mux2ConfigFault fault;
    };
    for (const Case &c : {Case{"another magic", 0, 0x12345678, Mux2ConfigFault::NotThisKind},
                          Case{"short", -1, 0, Mux2ConfigFault::Short},
                          Case{"list count 129", 8 + 60036 * 3, 129, Mux2ConfigFault::BadField},
                          Case{"CA count 65", 480296, 65, Mux2ConfigFault::BadField},
                          Case{"PID block 513", 480576 + 7 * 516, 513, Mux2ConfigFault::BadField},
                          Case{"NIT block 32769", 484704, 32769, Mux2ConfigFault::BadField}}) {
        SCOPED_TRACE(c.what);
        QByteArray bad = image;
        if (c.offset < 0)
            bad.chop(1);
        else if (c.offset == 480296)
            bad[c.offset] = char(c.value);
        else
            qToLittleEndian(c.value, bad.data() + c.offset);
        EXPECT_FALSE(pages::DecodeMux2Config(bad, fault));
        EXPECT_EQ(fault, c.fault);
    }
}

TEST(Mux2ConfigFileTest, StoredRecordsCarryTheirStreamsAndChannelOneItsCaRows)
{
    TPrgInfo record;
    record.channel = 1;
    record.index = 1;
    record.pmtPid = 0x100;
    record.pcrPid = 0x101;
    record.esCount = 2;
    record.esTypes[0] = 1;
    record.esPids[0] = 0x101;
    record.esTypes[1] = 3;
    record.esPids[1] = 0x123;
    record.setName("A name longer than fifteen");
    record.routing = 1;
    record.scrambled = 1;
    record.ecmCount = 1;
    record.ecmPids[0] = 0x60;
    record.programNumber = 7;
    TCaList ca;
    ca.count = 2;
    ca.caSystemId = {0x0B00, 0x0B01};
    ca.emmPid = {0x50, 0x51};

    const auto first = pages::Mux2StoredProgramRecord(record, ca);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 60);
    // The index goes out one-based (1 becomes 0x02) and the PIDs low byte first. A stream word is
    // the type shifted left by 13 plus the PID: type 3 with PID 0x0123 gives 0x6123, sent as 0x23
    // 0x61.
    EXPECT_EQ(first->left(12), QByteArray("\x47\x07\x01\x02\x00\x01\x01\x01\x01\x21\x23\x61", 12));
    EXPECT_EQ(first->mid(24, 15), QByteArray("A name longer t"));
    // 0x0E is the length of two rows of 7 bytes, here high byte first. The record has only one ECM
    // PID, so the second row ends in zeros.
    EXPECT_EQ(first->mid(44), QByteArray("\xCA\x0E\x0B\x00\x00\x50\x01\x00\x60\x0B\x01\x00\x51\x01\x00\x00", 16));

    record.channel = 3;
    EXPECT_EQ(pages::Mux2StoredProgramRecord(record, ca)->size(), 44);
    record.channel = 1;
    // Thirteen rows are refused outright, not cut to the number that fits.
    ca.count = 13;
    EXPECT_FALSE(pages::Mux2StoredProgramRecord(record, ca));
}

} // namespace
} // namespace orvik::test
