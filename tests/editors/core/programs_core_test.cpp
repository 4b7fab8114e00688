#include "editors/core/programs_ca_descriptor.h"
#include "editors/core/programs_field_check.h"
#include "editors/core/programs_mux_record.h"
#include "editors/core/programs_spare_prg.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvik;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// ---- Backup program block -------------------------------------------------------------------------

TEST(SparePrgBlock, TwoRowsRoundTripAndFixedLength)
{
    QByteArray wire(TSparePrgBlock::kSize, '\0');
    wire.replace(0, 12, bytes({2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    TSparePrgBlock block;
    ASSERT_TRUE(block.decode(wire));
    ASSERT_EQ(block.rows.size(), 2);
    EXPECT_EQ(block.rows[0], (TSparePrgItem{1, 2, 3, 4}));
    EXPECT_EQ(block.rows[1], (TSparePrgItem{5, 6, 7, 8}));
    EXPECT_EQ(block.encode(), wire);

    EXPECT_EQ(TSparePrgBlock{}.encode(), QByteArray(TSparePrgBlock::kSize, '\0'));
}

TEST(SparePrgBlock, RefusesCountsPastTheBlockOrTheBytesGiven)
{
    TSparePrgBlock block;
    block.rows = {{9, 9, 9, 9}};
    const TSparePrgBlock before = block;
    const struct {
        QByteArray bytes;
    } cases[] = {
        {bytes({1, 1, 0})},                 // shorter than the count
        {bytes({1, 1, 0, 0, 1, 2, 3, 4})},  // count 257
        {bytes({2, 0, 0, 0, 1, 2, 3, 4})},  // second row missing
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(block.decode(c.bytes)) << c.bytes.toHex().constData();
        EXPECT_EQ(block, before);
    }
}

// ---- Field checks ----------------------------------------------------------------------------------

TEST(FieldCheck, FirstRefusalSticksAndValuesInRangePass)
{
    FieldCheck check;
    EXPECT_EQ(check.hex(QStringLiteral("1fff"), 0x1FFF, QStringLiteral("PID")), 0x1FFFu);
    EXPECT_EQ(check.dec(QStringLiteral("255"), 0, 255, QStringLiteral("channel")), 255);
    EXPECT_TRUE(check.ok());
    check.dec(QStringLiteral("300"), 0, 255, QStringLiteral("channel"));
    check.hex(QStringLiteral("xyz"), 0x1FFF, QStringLiteral("PID"));
    EXPECT_FALSE(check.ok());
    EXPECT_TRUE(check.error().startsWith(QStringLiteral("channel: 300 is out of range"))) << check.error().toStdString();

    FieldCheck pid;
    pid.hex(QStringLiteral("2000"), 0x1FFF, QStringLiteral("PID"));
    EXPECT_TRUE(pid.error().contains(QStringLiteral("0x2000"))) << pid.error().toStdString();
    FieldCheck empty;
    empty.dec(QString(), 0, 255, QStringLiteral("channel"));
    EXPECT_FALSE(empty.ok());
}

// ---- CA descriptors --------------------------------------------------------------------------------

TEST(CaDescriptor, AddBuildsTheItemOfTheDialogTexts)
{
    QString error;
    const auto values = ReadCaDescriptorTexts({QStringLiteral("9"), QString(), QStringLiteral("B00"),
                                               QStringLiteral("1FF"), QStringLiteral("ABC0")},
                                              error);
    ASSERT_TRUE(values) << error.toStdString();
    const TTSDescItem item = NewPmtItem(*values);
    EXPECT_EQ(item.tag, 9);
    EXPECT_EQ(item.length, 6);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(item.data.data()), 6), bytes({0x0B, 0x00, 0x01, 0xFF, 0xAB, 0xC0}));
    EXPECT_EQ(PmtItemFieldTexts(item),
              (QStringList{QStringLiteral("descriptor_tag:0x9"), QStringLiteral("descriptor_length:0x6"),
                           QStringLiteral("CA_system_ID:0xB00"), QStringLiteral("CA_PID:0x1FF"),
                           QStringLiteral("Private Data Byte:ABC0")}));
}

TEST(CaDescriptor, EditKeepsTheReservedBitsAndRewritesThePrivateData)
{
    TTSDescItem item;
    item.tag = 9;
    item.length = 7;
    const QByteArray data = bytes({0x01, 0x00, 0xE1, 0x23, 0x11, 0x22, 0x33});
    std::memcpy(item.data.data(), data.constData(), size_t(data.size()));
    CaDescriptorValues values;
    values.tag = 9;
    values.caSystemId = 0x0100;
    values.caPid = 0x0456;
    values.privateData = bytes({0x44});
    ApplyToPmtItem(values, item);
    EXPECT_EQ(item.length, 5);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(item.data.data()), 7), bytes({0x01, 0x00, 0xE4, 0x56, 0x44, 0, 0}));
    EXPECT_EQ(PmtItemCaPid(item), 0x0456);
}

TEST(CaDescriptor, RefusesFieldsPastTheirRangeWithAMessage)
{
    const struct {
        CaDescriptorTexts texts;
        const char *message;
    } cases[] = {
        {{QStringLiteral("9"), {}, QStringLiteral("1"), QStringLiteral("2000"), {}}, "CA PID"},
        {{QStringLiteral("100"), {}, QStringLiteral("1"), QStringLiteral("20"), {}}, "descriptor tag"},
        {{QStringLiteral("9"), {}, QStringLiteral("10000"), QStringLiteral("20"), {}}, "CA system ID"},
        {{QStringLiteral("9"), {}, QStringLiteral("1"), QStringLiteral("20"), QString(504, QLatin1Char('A'))},
         "at most 251"},
        {{QStringLiteral("9"), {}, QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("AG")}, "hexadecimal"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(ReadCaDescriptorTexts(c.texts, error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
    QString error;
    EXPECT_TRUE(ReadCaDescriptorTexts({QStringLiteral("9"), {}, QStringLiteral("1"), QStringLiteral("20"),
                                       QString(502, QLatin1Char('A'))},
                                      error));
}

TEST(CaDescriptor, CatDescriptorRoundTripsThroughTheRecordEntry)
{
    TCA_desc desc;
    desc.tag = 9;
    desc.caSystemId = 0x4AE1;
    desc.caPid = 0x0123;
    desc.privateLength = 2;
    desc.privateData[0] = 0xAB;
    desc.privateData[1] = 0x01;
    const TCatDescriptor node = CatDescriptorFromDesc(desc);
    EXPECT_EQ(node.privateHex, QStringLiteral("AB01"));
    EXPECT_EQ(CatDescriptorFieldTexts(node)[1], QStringLiteral("descriptor_length:0x6"));
    EXPECT_EQ(CatDescriptorToDesc(node), desc);
    EXPECT_EQ(CatDescriptorTexts(node).length, QStringLiteral("6"));
}

TEST(CaDescriptor, TypedLengthRoundsHalfBytesUp)
{
    EXPECT_EQ(TypedDescriptorLength(QString()), 4);
    EXPECT_EQ(TypedDescriptorLength(QStringLiteral("ABC")), 6);
    EXPECT_EQ(TypedDescriptorLength(QStringLiteral("ABCD")), 6);
}

// ---- Multiplexer node record -----------------------------------------------------------------------

TEST(MuxProgramNodeRecord, NameStopsAtItsFirstZeroOrAfter32Bytes)
{
    MuxProgramNodeRecord record;
    std::memcpy(record.programName.data(), "News", 4);
    std::memcpy(record.serviceName.data(), "Service", 7);
    EXPECT_EQ(record.programNameText(), QByteArray("News"));
    record.programName.fill('N');
    EXPECT_EQ(record.programNameText(), QByteArray(32, 'N'));
    record.streamCount = 99;
    EXPECT_EQ(record.shownStreamCount(), 30);
}

} // namespace
