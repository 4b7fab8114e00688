/*
 * Turns list rows into a NIT datagram for the device, and keeps the same rows in a fixed-size list
 * file. On the way to the device, MuxNitEntryFromRow converts a row's texts, BuildMuxNitSection
 * encodes the entries and adds the CRC, MuxNitPackets cuts the section up, MuxNitDatagram frames
 * the packets and SendMuxNitDatagram checks the reply. The list file works on the raw texts
 * without converting them, so it can also hold a row whose numbers do not convert. Number texts
 * fail with ConversionError, while data that does not fit gives an empty optional.
 */
#include "pages/core/mux_nit.h"

#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/device_link.h"

namespace orvik::pages {

namespace {

constexpr int kMuxNitPacketBytes = 188;
constexpr int kMuxNitPayloadBytes = 184;
constexpr int kMuxNitMaxSectionLength = 1021;

// The text's value in units of 10^-4 as `digits` decimal digits, most significant first.
std::vector<int> muxNitDigits(const QString &text, int digits)
{
    // With 8 digits the limit is 10^8, so 9999.9999 is the largest value taken; with 7 it is
    // 999.9999. Without the check the split below would lose the leading digits unnoticed.
    const std::int64_t units = DecimalToUnits(text, 4, FinerDigits::Drop);
    std::int64_t limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    if (units < 0 || units >= limit)
        throw ConversionError(QStringLiteral("'%1' is out of range").arg(text));
    std::vector<int> out(std::size_t(digits), 0);
    std::int64_t rest = units;
    for (int i = digits - 1; i >= 0; --i) {
        out[std::size_t(i)] = int(rest % 10);
        rest /= 10;
    }
    return out;
}

std::uint16_t muxNitWord(const QString &text)
{
    const int value = StrToInt(text);
    if (value < 0 || value > 0xFFFF)
        throw ConversionError(QStringLiteral("'%1' is out of range (0 to 65535)").arg(text));
    return std::uint16_t(value);
}

void muxNitPutLength(QByteArray &out, int length)
{
    // Twelve length bits under four set bits, high byte first: 300 is 0x12C and goes out as 0xF1
    // 0x2C.
    out.append(char(0xF0 | ((length >> 8) & 0x0F))).append(char(length & 0xFF));
}

} // namespace

MuxNitVariant Mux2NitVariant()
{
    // The rows start at byte 12 and may run to the end of the file, which leaves 4095 bytes for
    // them and the end mark.
    return {QByteArray("\x47\x04", 2), 4107, 11, 4107};
}

const QStringList &MuxNitModeTexts()
{
    // The position in this list is the code MuxNitModulation returns, so reordering the texts
    // changes what is sent.
    static const QStringList texts{QStringLiteral("QPSK"),  QStringLiteral("16QAM"),  QStringLiteral("32QAM"),
                                   QStringLiteral("64QAM"), QStringLiteral("128QAM"), QStringLiteral("256QAM")};
    return texts;
}

std::array<std::uint8_t, 4> MuxNitFrequencyBcd(const QString &mhz)
{
    // "314.5" is 3145000 units, the digits 03145000 and the bytes 0x03 0x14 0x50 0x00.
    const std::vector<int> d = muxNitDigits(mhz, 8);
    return {std::uint8_t(d[0] << 4 | d[1]), std::uint8_t(d[2] << 4 | d[3]), std::uint8_t(d[4] << 4 | d[5]),
            std::uint8_t(d[6] << 4 | d[7])};
}

std::array<std::uint8_t, 4> MuxNitSymbolRateBcd(const QString &msymbols)
{
    // Seven digits leave the last nibble 0 for the inner FEC: "6.875" gives 0068750 and the bytes
    // 0x00 0x68 0x75 0x00.
    const std::vector<int> d = muxNitDigits(msymbols, 7);
    return {std::uint8_t(d[0] << 4 | d[1]), std::uint8_t(d[2] << 4 | d[3]), std::uint8_t(d[4] << 4 | d[5]),
            std::uint8_t(d[6] << 4)};
}

std::optional<std::uint8_t> MuxNitModulation(const QString &mode)
{
    const int index = MuxNitModeTexts().indexOf(mode.trimmed());
    // Covers both -1 for an unknown text and 0 for QPSK, which has no cable modulation code.
    if (index < 1)
        return std::nullopt;
    return std::uint8_t(index);
}

std::optional<MuxNitEntry> MuxNitEntryFromRow(const MuxNitRow &row)
{
    MuxNitEntry entry;
    entry.tsId = muxNitWord(row.tsId);
    // value() yields an empty string for a sub-item the row lacks, so a short row is never indexed
    // past its end. The numbers are converted before the mode is looked at, so a bad number raises
    // even in a QPSK row.
    entry.originalNetworkId = muxNitWord(row.items.value(0));
    entry.frequency = MuxNitFrequencyBcd(row.items.value(1));
    entry.symbolRate = MuxNitSymbolRateBcd(row.items.value(2));
    const auto modulation = MuxNitModulation(row.items.value(3));
    if (!modulation)
        return std::nullopt;
    entry.modulation = *modulation;
    return entry;
}

std::optional<QByteArray> BuildMuxNitSection(const MuxNitTable &table, int version)
{
    // Each descriptor states its length in one byte, hence the limit of 255.
    if (table.networkName.size() > 255 || (table.privateDescriptor && table.privateDescriptor->data.size() > 255))
        return std::nullopt;
    QByteArray descriptors;
    descriptors.append(char(0x40)).append(char(table.networkName.size())).append(table.networkName);
    if (table.privateDescriptor) {
        descriptors.append(char(table.privateDescriptor->tag)).append(char(table.privateDescriptor->data.size()));
        descriptors.append(table.privateDescriptor->data);
    }
    const qsizetype loopLength = qsizetype(kMuxNitEntryBytes) * qsizetype(table.entries.size());
    // Everything after the length field: 5 header bytes, both loops with their lengths, the CRC.
    const qsizetype sectionLength = 5 + 2 + descriptors.size() + 2 + loopLength + 4;
    if (sectionLength > kMuxNitMaxSectionLength)
        return std::nullopt;

    QByteArray section;
    section.append(char(0x40));
    muxNitPutLength(section, int(sectionLength));
    section.append(char(table.networkId >> 8)).append(char(table.networkId & 0xFF));
    // Reserved bits and the current flag around the five version bits: version 5 gives 0xCB. The
    // two zeros are this section's number and the last one's, as the table is a single section.
    section.append(char(0xC1 | ((version & 0x1F) << 1))).append(char(0)).append(char(0));
    muxNitPutLength(section, int(descriptors.size()));
    section.append(descriptors);
    muxNitPutLength(section, int(loopLength));
    for (const MuxNitEntry &e : table.entries) {
        section.append(char(e.tsId >> 8)).append(char(e.tsId & 0xFF));
        section.append(char(e.originalNetworkId >> 8)).append(char(e.originalNetworkId & 0xFF));
        // 13 descriptor bytes follow: the cable delivery tag 0x44, its length 11, then 4 + 2 + 1 +
        // 4 bytes of data. With the six bytes before them they make the 19 of kMuxNitEntryBytes,
        // so a change here must change that constant too.
        section.append(char(0xF0)).append(char(0x0D)).append(char(0x44)).append(char(0x0B));
        for (std::uint8_t b : e.frequency)
            section.append(char(b));
        section.append(char(0xFF)).append(char(0xF1)).append(char(e.modulation));
        for (std::uint8_t b : e.symbolRate)
            section.append(char(b));
    }
    // Must come last, since the CRC covers all the bytes before it; the section length already
    // counts its four.
    AppendCrc32Mpeg2(section);
    return section;
}

QByteArray MuxNitPackets(const QByteArray &section)
{
    const QByteArray payload = QByteArray(1, '\0') + section; // the pointer field first
    // Rounds up: a 183-byte section and its pointer field fill one packet exactly, a 184-byte one
    // needs two.
    const int count = int((payload.size() - 1) / kMuxNitPayloadBytes + 1);
    QByteArray packets(qsizetype(count) * kMuxNitPacketBytes, char(0xFF));
    for (int k = 0; k < count; ++k) {
        char *packet = packets.data() + qsizetype(k) * kMuxNitPacketBytes;
        packet[0] = 0x47;
        packet[1] = k == 0 ? 0x40 : 0x00;
        packet[2] = 0x10;
        // Payload only, with a four-bit continuity counter that starts at 0 again for each call.
        packet[3] = char(0x10 | (k & 0x0F));
        const QByteArray part = payload.mid(qsizetype(k) * kMuxNitPayloadBytes, kMuxNitPayloadBytes);
        std::copy(part.begin(), part.end(), packet + 4);
    }
    return packets;
}

std::optional<QByteArray> MuxNitDatagram(const MuxNitVariant &variant, const QByteArray &packets)
{
    // Five packets carry 920 payload bytes, so a section past 919 bytes is refused here even
    // though BuildMuxNitSection allows up to 1024.
    if (packets.size() > qsizetype(kMuxNitMaxPackets) * kMuxNitPacketBytes)
        return std::nullopt;
    QByteArray datagram = variant.datagramHead + packets.leftJustified(kMuxNitPacketArea, char(0xFF));
    return datagram.leftJustified(kMuxNitDatagramBytes, '\0');
}

bool SendMuxNitDatagram(const QString &ip, int port, const MuxNitVariant &variant, const QByteArray &datagram,
                        int timeoutMs)
{
    // Only a reply that echoes the datagram's head counts as taken.
    std::vector<std::uint8_t> reply(kMuxNitDatagramBytes, 0);
    return bool(ExchangeOnce(ip, port, LinkBytes(QByteArrayView(datagram)), reply, timeoutMs,
                             TReplyRule{LinkBytes(QByteArrayView(variant.datagramHead))}));
}

std::optional<QByteArray> WriteMuxNitListFile(const MuxNitVariant &variant, const std::vector<MuxNitRow> &rows,
                                              const QByteArray &carried)
{
    QByteArray text;
    for (const MuxNitRow &row : rows) {
        text.append(row.tsId.toLatin1()).append('d');
        for (const QString &item : row.items)
            text.append(item.toLatin1()).append("\r\n");
        text.append('d');
    }
    const int rowsAt = variant.listLengthOffset + 1;
    // The extra 1 is the end mark, which must also stay before listRowsEnd.
    if (rowsAt + text.size() + 1 > variant.listRowsEnd)
        return std::nullopt;
    QByteArray image(variant.listFileSize, '\0');
    const QByteArray head = carried.left(variant.listLengthOffset);
    std::copy(head.begin(), head.end(), image.begin());
    // Counts the rows and the end mark but keeps only the low byte: 300 row bytes store 301 as
    // 0x2D. ReadMuxNitListFile does not use it and goes by the end mark.
    image[variant.listLengthOffset] = char((text.size() + 1) & 0xFF);
    image.replace(rowsAt, text.size(), text);
    image[rowsAt + text.size()] = 'r';
    return image;
}

std::optional<std::vector<MuxNitRow>> ReadMuxNitListFile(const MuxNitVariant &variant, const QByteArray &image)
{
    if (image.size() != variant.listFileSize)
        return std::nullopt;
    std::vector<MuxNitRow> rows;
    qsizetype at = variant.listLengthOffset + 1;
    const qsizetype end = std::min<qsizetype>(variant.listRowsEnd, image.size());
    while (at < end && image[at] != 'r') {
        const qsizetype captionEnd = image.indexOf('d', at);
        if (captionEnd <= at || captionEnd >= end)
            return std::nullopt;
        MuxNitRow row;
        row.tsId = QString::fromLatin1(image.mid(at, captionEnd - at));
        const qsizetype close = image.indexOf('d', captionEnd + 1);
        if (close < 0 || close >= end)
            return std::nullopt;
        const QByteArray items = image.mid(captionEnd + 1, close - captionEnd - 1);
        // Each sub-item is ended by CR LF.
        QStringList lines = QString::fromLatin1(items).split(QStringLiteral("\r\n"));
        // The split leaves an empty last element when the final CR LF is present; anything else
        // there means an unfinished sub-item. A row without sub-items is refused as well.
        if (lines.size() < 2 || !lines.last().isEmpty())
            return std::nullopt;
        lines.removeLast();
        for (const QString &line : lines)
            if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')) || line.contains(QChar(u'\0')))
                return std::nullopt;
        row.items = lines;
        if (row.tsId.contains(QLatin1Char('\r')) || row.tsId.contains(QLatin1Char('\n'))
            || row.tsId.contains(QChar(u'\0')))
            return std::nullopt;
        rows.push_back(row);
        at = close + 1;
    }
    // The rows ran up to the limit without an end mark.
    if (at >= end)
        return std::nullopt;
    return rows;
}

} // namespace orvik::pages
