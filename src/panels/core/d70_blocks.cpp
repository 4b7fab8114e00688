/*
 * Maps the D70 configuration, ECM id, AC table, program list and link status bytes to values, and
 * checks two operator inputs. The configuration is reached in two ways over the same offsets: the
 * row table describes the declared fields, and the D70Config accessors cover those that need a
 * channel or program index. The accessors do not check their indexes, so callers must keep
 * channels within 0 to 3 and programs within 0 to 255. The list parsers take any length and stop
 * before the first entry that is not whole.
 */
#include "panels/core/d70_blocks.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace orvik::panels {

namespace {

constexpr TTextValue kD70CommTypes[] = {{"TCP", 0}, {"UDP", 1}};

// N counts from 1 because it is also part of the field names, whereas the accessors below count
// channels from 0. Channel 4's record therefore starts at 3 * 792 = 2376.
#define ORVIK_D70_CHANNEL_ROWS(N)                                                                             \
    IpRow("edtScramblerCh" #N "EcmgIp", (N - 1) * kD70RecordSize + 0).BigEndian(),                             \
        HexRow("edtScramblerCh" #N "Super_CAS_ID", (N - 1) * kD70RecordSize + 4, 4),                          \
        WholeRow("edtScramblerCh" #N "EcmgPort", (N - 1) * kD70RecordSize + 8, 2),                            \
        WholeRow("edtScramblerCh" #N "EcmChId", (N - 1) * kD70RecordSize + 10, 2),                            \
        HexRow("edtScramblerCh" #N "EmmPid", (N - 1) * kD70RecordSize + 12, 2),                               \
        ChoiceRow("cbScramblerCh" #N "EmmgCommType", (N - 1) * kD70RecordSize + kD70CommTypeOffset, 1,         \
                  kD70CommTypes),                                                                             \
        FlagRow("cbScramblerCh" #N "Enable", (N - 1) * kD70RecordSize + kD70EnableOffset, 1)

constexpr TFieldRow kD70Rows[] = {
    ORVIK_D70_CHANNEL_ROWS(1),
    ORVIK_D70_CHANNEL_ROWS(2),
    ORVIK_D70_CHANNEL_ROWS(3),
    ORVIK_D70_CHANNEL_ROWS(4),
    DecimalRow("edtScramblerOutputStream", kD70BitrateOffset, 4, 3),
    WholeRow("edtCryptoPeriod", kD70CryptoOffset, 4),
};

#undef ORVIK_D70_CHANNEL_ROWS

int d70RecordBase(int channel)
{
    return channel * kD70RecordSize;
}

std::uint16_t d70Read16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + offset);
}

void d70Write16(QByteArray &bytes, int offset, std::uint16_t value)
{
    qToLittleEndian<std::uint16_t>(value, bytes.data() + offset);
}

} // namespace

const TBlockLayout kD70ConfigLayout{"ScramblerV2 configuration", kD70BlockSize, kD70Rows, SetStart::LastRead};

// The block has its full size from the start, so the accessors work before anything was read. Code
// that replaces `bytes` must keep it at 3432 bytes.
D70Config::D70Config() : bytes(kD70BlockSize, '\0') {}

std::uint16_t D70Config::emmgPort(int channel) const
{
    return d70Read16(bytes, d70RecordBase(channel) + kD70EmmgPortOffset);
}

void D70Config::setEmmgPort(int channel, std::uint16_t value)
{
    d70Write16(bytes, d70RecordBase(channel) + kD70EmmgPortOffset, value);
}

std::uint8_t D70Config::commType(int channel) const
{
    return std::uint8_t(bytes[d70RecordBase(channel) + kD70CommTypeOffset]);
}

// Two bytes per program: channel 1, program 3 lies at 792 + 22 + 6 = 820. Program 255 ends at
// record offset 533, right before the AC indexes.
std::uint16_t D70Config::ecmPid(int channel, int program) const
{
    return d70Read16(bytes, d70RecordBase(channel) + kD70EcmPidOffset + 2 * program);
}

void D70Config::setEcmPid(int channel, int program, std::uint16_t value)
{
    d70Write16(bytes, d70RecordBase(channel) + kD70EcmPidOffset + 2 * program, value);
}

std::uint8_t D70Config::acIndex(int channel, int program) const
{
    return std::uint8_t(bytes[d70RecordBase(channel) + kD70AcIndexOffset + program]);
}

void D70Config::setAcIndex(int channel, int program, std::uint8_t value)
{
    bytes[d70RecordBase(channel) + kD70AcIndexOffset + program] = char(value);
}

// The masks lie behind the four records and take no channel: one byte per program serves all
// channels, from 3168 to 3423.
std::uint8_t D70Config::mask(int program) const
{
    return std::uint8_t(bytes[kD70MaskOffset + program]);
}

void D70Config::setMask(int program, std::uint8_t value)
{
    bytes[kD70MaskOffset + program] = char(value);
}

D70EcmIdTable::D70EcmIdTable() : bytes(kD70EcmIdTableSize, '\0') {}

std::uint16_t D70EcmIdTable::ecmId(int program) const
{
    return d70Read16(bytes, 2 * program);
}

void D70EcmIdTable::setEcmId(int program, std::uint16_t value)
{
    d70Write16(bytes, 2 * program, value);
}

// An entry is index, name length, name, data length, data. The bytes 00 02 41 42 01 07 make one
// entry with index 0, a two-byte name and one data byte, and the next would start at offset 6.
QList<AcTableEntry> ParseD70AcTable(QByteArrayView data)
{
    QList<AcTableEntry> entries;
    qsizetype at = 0;
    int previous = -1;
    while (at + 2 <= data.size()) {
        const auto index = std::uint8_t(data[at]);
        const auto nameLength = std::uint8_t(data[at + 1]);
        // This is also what ends a table built by D70AcSetDatagrams: its closing 0x00 reads as
        // index 0, which can never be the previous index + 1.
        if (previous >= 0 && (nameLength == 0 || index != previous + 1))
            break;
        const qsizetype dataLengthAt = at + 2 + nameLength;
        // The data length byte itself must lie inside the data before it may be read.
        if (dataLengthAt >= data.size())
            break;
        const auto dataLength = std::uint8_t(data[dataLengthAt]);
        if (dataLengthAt + 1 + dataLength > data.size())
            break;
        AcTableEntry entry;
        entry.index = index;
        entry.name = data.sliced(at + 2, nameLength).toByteArray();
        entry.data = data.sliced(dataLengthAt + 1, dataLength).toByteArray();
        entries.append(entry);
        previous = index;
        at = dataLengthAt + 1 + dataLength;
    }
    return entries;
}

QList<QByteArray> D70AcSetDatagrams(QByteArrayView stream)
{
    QByteArray image(kD70AcImageSize, char(0xFF));
    // Stopping at 7999 bytes leaves room for the closing 0x00 within the first 8000 image bytes;
    // anything beyond is dropped.
    const qsizetype written = std::min<qsizetype>(stream.size(), kD70AcStreamLimit - 1);
    std::copy_n(stream.data(), written, image.data());
    if (written > 0)
        image[written] = '\0';
    // Adding 1 instead of rounding up makes sure the closing 0x00 is sent: 2500 bytes need 3
    // datagrams, but 1000 bytes need 2, the second starting with the 0x00. An empty stream gives
    // one datagram of 0xFF fill.
    const int count = int(written / kD70AcChunk) + 1;
    QList<QByteArray> datagrams;
    for (int i = 0; i < count; ++i) {
        // The explicit length is needed because the header ends in a zero byte, which would
        // otherwise end the string after three bytes.
        QByteArray datagram("\x47\x70\x06\x00", 4);
        datagram.append(char(i));
        datagram.append(char(count));
        datagram.append(image.mid(qsizetype(i) * kD70AcChunk, kD70AcChunk));
        datagrams.append(datagram);
    }
    return datagrams;
}

QList<D70ProgramRecord> ParseD70ProgramRecords(QByteArrayView data)
{
    QList<D70ProgramRecord> records;
    const auto read16 = [](const char *at) {
        return std::uint16_t(std::uint8_t(at[0]) | (std::uint8_t(at[1]) << 8));
    };
    for (qsizetype at = 0; at + kD70ProgramRecordSize <= data.size(); at += kD70ProgramRecordSize) {
        const char *r = data.data() + at;
        D70ProgramRecord record;
        record.number = read16(r);
        record.pmtPid = read16(r + 2);
        record.pcrPid = read16(r + 4);
        // The types form one array at 6 to 13 and the PIDs a second at 14 to 29, paired by k. The
        // mask drops the upper three bits, so 0xE101 becomes 0x0101.
        for (int k = 0; k < kD70ProgramStreams && r[6 + k] != 0; ++k)
            record.streams.append({std::uint8_t(r[6 + k]), std::uint16_t(read16(r + 14 + 2 * k) & 0x1FFF)});
        const QByteArrayView name(r + 30, kD70ProgramNameSize);
        const qsizetype end = name.indexOf('\0');
        record.name = (end < 0 ? name : name.first(end)).toByteArray();
        records.append(record);
    }
    return records;
}

namespace {

// A set bit means the link is down. The bits do not follow channel order: channel 0 uses 0x04 and
// 0x08, channel 1 uses 0x01 and 0x02, so the masks are looked up and not shifted.
constexpr std::uint8_t kD70EmmgFaults[kD70Channels] = {0x04, 0x01, 0x10, 0x40};
constexpr std::uint8_t kD70EcmgFaults[kD70Channels] = {0x08, 0x02, 0x20, 0x80};

} // namespace

bool D70LinkStatus::emmgUp(int channel) const
{
    return (faults & kD70EmmgFaults[channel]) == 0;
}

bool D70LinkStatus::ecmgUp(int channel) const
{
    return (faults & kD70EcmgFaults[channel]) == 0;
}

std::optional<D70LinkStatus> DecodeD70LinkStatus(QByteArrayView reply)
{
    if (reply.size() < 6)
        return std::nullopt;
    // The high byte comes first here, unlike the little-endian numbers of the other blocks.
    const std::uint32_t v = std::uint32_t(std::uint8_t(reply[3])) * 256 + std::uint8_t(reply[4]);
    D70LinkStatus status;
    // The device counts 188-byte packets; each shift rounds down.
    status.rateKbps = (((v * 1504) >> 10) * 125) >> 7;
    status.faults = std::uint8_t(reply[5]);
    return status;
}

QString D70RootCaption(std::uint32_t rateKbps)
{
    return QStringLiteral("ASI IN (") + UnitsToDecimal(std::int64_t(rateKbps), 3) + QStringLiteral(" Mbps)");
}

ScramblerExit D70BitrateExit(const QString &text)
{
    if (text.isEmpty())
        return ScramblerExit{text, Text(TextId::ParamNotAllowEmpty), false, std::nullopt};
    const std::int64_t kbps = DecimalToUnits(text, 3);
    // The text is in Mbit/s and compared in kbit/s, both ends included: "1" and "64" pass, "0.999"
    // does not.
    if (kbps < 1000 || kbps > 64000)
        return ScramblerExit{text, QStringLiteral("out bitrate range(1--64)Mbps"), true, std::nullopt};
    return ScramblerExit{text, {}, false, std::nullopt};
}

ScramblerExit D70CryptoPeriodExit(const QString &text)
{
    return ScramblerCryptoPeriodExit(5, text);
}

} // namespace orvik::panels
