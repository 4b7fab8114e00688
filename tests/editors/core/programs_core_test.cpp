/*
 * Checks the byte layouts and text conversions behind the program editors. Blocks and records are
 * built as raw wire bytes, decoded, looked at and encoded again, and have to match the bytes they
 * came from. Dialog texts go through ReadCaDescriptorTexts, which gives checked values or an error
 * text, and the values then build a new item or change an existing one. Input that is too short or
 * claims too many entries is either refused or read within its bounds, depending on the type.
 */
#include "editors/core/programs_ca_descriptor.h"
#include "editors/core/programs_field_check.h"
#include "editors/core/programs_mux_record.h"
#include "editors/core/programs_spare_prg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>

using namespace orvik;

namespace {

// Takes ints because a value such as 0xC0 in a list of char would be a narrowing error where char
// is signed.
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
    // The count is 32 bits, low byte first, followed by rows of four bytes: 4 + 2 x 4 = 12 bytes
    // in use, and zeros up to the fixed size.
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
    // A row that differs from those in the cases, so a block changed by a refused decode would no
    // longer equal the copy.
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
    // Later calls may still be made after a refusal, but the first message stays: 300 is above
    // 255, and the bad PID text does not replace that.
    check.dec(QStringLiteral("300"), 0, 255, QStringLiteral("channel"));
    check.hex(QStringLiteral("xyz"), 0x1FFF, QStringLiteral("PID"));
    EXPECT_FALSE(check.ok());
    EXPECT_TRUE(check.error().startsWith(QStringLiteral("channel: 300 is out of range"))) << check.error().toStdString();

    FieldCheck pid;
    // A value refused by hex() is named in hexadecimal in the message.
    pid.hex(QStringLiteral("2000"), 0x1FFF, QStringLiteral("PID"));
    EXPECT_TRUE(pid.error().contains(QStringLiteral("0x2000"))) << pid.error().toStdString();
    FieldCheck empty;
    // Empty text is refused and not taken as 0.
    empty.dec(QString(), 0, 255, QStringLiteral("channel"));
    EXPECT_FALSE(empty.ok());
}

// ---- CA descriptors --------------------------------------------------------------------------------

TEST(CaDescriptor, AddBuildsTheItemOfTheDialogTexts)
{
    QString error;
    // The texts are tag, length, system id, PID and private data. The length may stay blank, as it
    // is worked out from the rest: 4 bytes for the two ids plus 2 private bytes make 6.
    const auto values = ReadCaDescriptorTexts({QStringLiteral("9"), QString(), QStringLiteral("B00"),
                                               QStringLiteral("1FF"), QStringLiteral("ABC0")},
                                              error);
    ASSERT_TRUE(values) << error.toStdString();
    const TTSDescItem item = NewPmtItem(*values);
    EXPECT_EQ(item.tag, 9);
    EXPECT_EQ(item.length, 6);
    // Both ids are stored high byte first, and a new item has zeros in the three bits above the
    // 13-bit PID.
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
    // E1 23 is PID 0x0123 with the three reserved bits above it set.
    const QByteArray data = bytes({0x01, 0x00, 0xE1, 0x23, 0x11, 0x22, 0x33});
    std::memcpy(item.data.data(), data.constData(), size_t(data.size()));
    CaDescriptorValues values;
    values.tag = 9;
    values.caSystemId = 0x0100;
    values.caPid = 0x0456;
    values.privateData = bytes({0x44});
    ApplyToPmtItem(values, item);
    EXPECT_EQ(item.length, 5);
    // E0 is kept from the old byte and 04 comes from the new PID, which gives E4 56. The length
    // falls from 7 to 4 + 1 = 5; all 7 old bytes are compared to show that the leftover 22 33 is
    // cleared.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(item.data.data()), 7), bytes({0x01, 0x00, 0xE4, 0x56, 0x44, 0, 0}));
    EXPECT_EQ(PmtItemCaPid(item), 0x0456);
}

TEST(CaDescriptor, RefusesFieldsPastTheirRangeWithAMessage)
{
    // The first three values lie one past their limits of 0x1FFF, 0xFF and 0xFFFF. 504 digits are
    // 252 private bytes, while a length byte of at most 255, less the 4 bytes of ids, leaves room
    // for 251.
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
    // 502 digits are 251 bytes, the largest private data accepted.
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
    // Counts the private bytes alone; the length shown for the descriptor adds the 4 bytes of ids
    // and comes to 6.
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
    // Three digits need two bytes, so 4 + 2 = 6, the same as for four digits.
    EXPECT_EQ(TypedDescriptorLength(QStringLiteral("ABC")), 6);
    EXPECT_EQ(TypedDescriptorLength(QStringLiteral("ABCD")), 6);
}

// ---- Multiplexer node record -----------------------------------------------------------------------

// A record on the wire: bytes 0..19 as given, then a name, a count and streams.
QByteArray muxWire(const QByteArray &head, const QByteArray &name, quint32 count, int streamsGiven)
{
    // The head takes 20 bytes and the two names 32 each, which puts the count at offset 84 and the
    // streams, 8 bytes each, at 88.
    QByteArray wire = head.leftJustified(20, '\0');
    // The last argument cuts a longer name at 32 bytes, so the fields behind it keep their
    // offsets.
    wire += name.leftJustified(32, '\0', true);
    wire += QByteArray("Service").leftJustified(32, '\0');
    wire += bytes({int(count >> 24), int((count >> 16) & 0xFF), int((count >> 8) & 0xFF), int(count & 0xFF)});
    // streamsGiven is separate from count so that a record can claim more streams than it carries.
    // Stream s gets PID 0x100 + s.
    for (int s = 0; s < streamsGiven; ++s)
        wire += bytes({0, 0, 0x01, s, 0, 0, 0, 0x1B});
    return wire.leftJustified(TMuxPrgRecord::kSize, '\0');
}

TEST(MuxPrgRecord, BothLayoutsReadBytesEightToElevenTheirWay)
{
    // Bytes 8 to 11 are 00 01 00 2A. Canonical reads them as service type 1 and program number 42;
    // First reads one number, 65536 + 42 = 65578, and leaves the service type at 0.
    const QByteArray head = bytes({0, 0, 0, 2, 0, 0, 0, 9, 0x00, 0x01, 0x00, 0x2A, 0, 0, 0x01, 0x00, 0, 0, 0x01, 0x01});
    const QByteArray wire = muxWire(head, QByteArray(32, 'N'), 2, 2);
    const auto span = std::span(reinterpret_cast<const std::uint8_t *>(wire.constData()), size_t(wire.size()));

    const TMuxPrgRecord canonical = TMuxPrgRecord::decode(span, MuxPrgLayout::Canonical);
    EXPECT_EQ(canonical.sourceInput, 2u);
    EXPECT_EQ(canonical.serviceType, 1);
    EXPECT_EQ(canonical.programNumber, 42u);
    EXPECT_EQ(canonical.pmtPid, 0x100u);
    // This name fills its field with no zero behind it, so reading has to stop after 32 bytes and
    // not run on into the service name.
    EXPECT_EQ(canonical.programNameText(), QByteArray(32, 'N'));
    EXPECT_EQ(canonical.serviceNameText(), QByteArray("Service"));
    EXPECT_EQ(canonical.streams[1], (TMuxPrgStream{0x101, 0x1B}));
    EXPECT_EQ(canonical.encode(MuxPrgLayout::Canonical), wire);

    const TMuxPrgRecord first = TMuxPrgRecord::decode(span, MuxPrgLayout::First);
    EXPECT_EQ(first.programNumber, 65578u);
    EXPECT_EQ(first.serviceType, 0);
    EXPECT_EQ(first.encode(MuxPrgLayout::First), wire);
}

TEST(MuxPrgRecord, CountsBeyondTheRoomAndShortRepliesStayInside)
{
    // A count of 99 reads 30 entries and goes back unchanged; a short reply reads zeros past its end.
    const QByteArray wire = muxWire(QByteArray(), "P", 99, 30);
    const auto span = std::span(reinterpret_cast<const std::uint8_t *>(wire.constData()), size_t(wire.size()));
    const TMuxPrgRecord r = TMuxPrgRecord::decode(span, MuxPrgLayout::Canonical);
    // The count is kept as received so that encode can write it back; shownStreamCount() holds the
    // number of entries that can be read.
    EXPECT_EQ(r.streamCount, 99u);
    EXPECT_EQ(r.shownStreamCount(), 30);
    EXPECT_EQ(r.encode(MuxPrgLayout::Canonical), wire);
    // 22 bytes end just after the name's P and one zero, well before the count at offset 84.
    const TMuxPrgRecord cut = TMuxPrgRecord::decode(span.first(22), MuxPrgLayout::Canonical);
    EXPECT_EQ(cut.programNameText(), QByteArray("P"));
    EXPECT_EQ(cut.streamCount, 0u);
}

TEST(MuxPrgRecord, HostConversionsTouchTheSourceWordsOfOutputRecordsOnly)
{
    const QByteArray head = bytes({0, 0, 0, 2, 0, 0, 0, 9, 0x00, 0x01, 0x00, 0x2A, 0, 0, 0x01, 0x00, 0, 0, 0x01, 0x01});
    const QByteArray wire = muxWire(head, "P", 40, 30);
    std::array<std::uint8_t, TMuxPrgRecord::kSize> out{}, in{};
    std::memcpy(out.data(), wire.constData(), out.size());
    in = out;
    MuxOutRecordToHost(out, MuxPrgLayout::Canonical);
    MuxInRecordToHost(in, MuxPrgLayout::Canonical);
    // Copies the word out in the host's own byte order, which also works at an offset that is not
    // aligned.
    const auto host32 = [](const std::array<std::uint8_t, TMuxPrgRecord::kSize> &r, int at) {
        quint32 v;
        std::memcpy(&v, r.data() + at, 4);
        return v;
    };
    // In this layout the program number is a 16-bit field at offset 10 and is converted at that
    // width, apart from the two bytes before it.
    quint16 number;
    std::memcpy(&number, out.data() + 10, 2);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(host32(out, 0), 2u);
    EXPECT_EQ(host32(out, 12), 0x100u);
    // The count of 40 is converted but not capped, while the entries stop at 30. The last one
    // starts at 88 + 8 x 29 = 320 and has PID 0x100 + 29 = 0x11D.
    EXPECT_EQ(host32(out, 84), 40u);
    EXPECT_EQ(host32(out, 88 + 8 * 29), 0x11Du);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(in.data()), 8), head.left(8)); // as received
    // Past the source words an input record is converted too, here the word at offset 16.
    EXPECT_EQ(host32(in, 16), 0x101u);
}

} // namespace
