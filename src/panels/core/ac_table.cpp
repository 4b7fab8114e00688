/*
 * Converts the rows of an AC table between the list, a saved file and the entry stream exchanged
 * with a device. Saving encodes the rows behind a marker; opening looks for that marker and hands
 * the bytes to one of two readers, the current form or the older fixed-size one. Sending goes
 * through BuildAcTableStream and then AcTableSetDatagrams, while received bytes go through
 * ParseAcTableStream and then AcTableRowOf for each entry. The functions share no state; file
 * decoding and stream building report failure as a text in their result and hand back no partial
 * rows or stream.
 */
#include "panels/core/ac_table.h"

#include "toolbox/texts/device_text.h"
#include "toolbox/transport/hex_text.h"

#include <QtCore/QStringList>
#include <QtCore/QtEndian>

#include <algorithm>
#include <limits>

namespace orvik {

namespace {

// Writes the number low byte first whatever the host's byte order, matching the little-endian
// reads in acTableReadCurrent.
void acTablePutU32(QByteArray &out, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray acTableTextBytes(const QString &text)
{
    return EncodeDeviceText(text, std::numeric_limits<int>::max()).bytes;
}

// Reads the current form; false when a count or length runs past the end.
bool acTableReadCurrent(QByteArrayView bytes, QList<AcTableRow> &rows)
{
    // DecodeAcTableFile has already found the marker with its NUL at offset 36, so at least 37
    // bytes exist and the remaining size starts at zero or more.
    qsizetype at = kAcTableMarkerSize;
    auto readU32 = [&](std::uint32_t &value) {
        if (bytes.size() - at < 4)
            return false;
        value = qFromLittleEndian<std::uint32_t>(bytes.data() + at);
        at += 4;
        return true;
    };
    auto readText = [&](QString &text) {
        std::uint32_t length = 0;
        // `at` never passes the end, so the remaining size is not negative and the cast is sound.
        // Comparing in 64 bits unsigned keeps a huge length from turning negative before it has
        // been rejected.
        if (!readU32(length) || std::uint64_t(bytes.size() - at) < length)
            return false;
        text = DecodeDeviceText(bytes.sliced(at, qsizetype(length)));
        at += qsizetype(length);
        return true;
    };
    std::uint32_t count = 0;
    if (!readU32(count))
        return false;
    // Every entry needs at least its two lengths.
    if (std::uint64_t(count) * 8 > std::uint64_t(bytes.size() - at))
        return false;
    // The check above rejects an absurd count before any row is read: a count of 1000 needs at
    // least 8000 more bytes. Rows read before a later failure stay in `rows`, so the caller has to
    // clear them.
    for (std::uint32_t i = 0; i < count; ++i) {
        QString caption;
        QString subItems;
        if (!readText(caption) || !readText(subItems))
            return false;
        rows.append(AcTableRow::fromTexts(caption, subItems));
    }
    // Bytes after the last counted entry are ignored.
    return true;
}

// The older form: caption 'd' sub-items 'd', repeated; an 'r' after an entry ends the table.
QString acTableReadLegacy(QByteArrayView bytes, QList<AcTableRow> &rows)
{
    // A longer file is accepted too, but nothing beyond the first 8196 bytes is looked at.
    if (bytes.size() < kAcTableLegacySize)
        return QStringLiteral("File Error");
    if (qFromLittleEndian<std::uint32_t>(bytes.data()) != kAcTableLegacyKind)
        return QStringLiteral("File Type Error");
    // The text begins after the 32-bit kind. Its byte 0 is skipped unexamined, and the first
    // caption must be a single byte followed by 'd'.
    const QByteArrayView text = bytes.sliced(4, kAcTableLegacySize - 4);
    if (text.at(1) == 0 || text.at(2) != 'd')
        return QStringLiteral("File Type Error");
    qsizetype at = 1;
    // With "1d05\r\n0A\r\ndr" from offset 1, the caption is "1", the sub-items are "05\r\n0A\r\n",
    // and the 'r' then stops the loop. A NUL or a missing 'd' also ends the table without an
    // error, and an entry lacking its closing 'd' is dropped.
    while (at < text.size() && text.at(at) != 0) {
        const qsizetype captionEnd = text.indexOf('d', at);
        if (captionEnd < 0)
            break;
        const qsizetype subEnd = text.indexOf('d', captionEnd + 1);
        if (subEnd < 0)
            break;
        rows.append(AcTableRow::fromTexts(DecodeDeviceText(text.sliced(at, captionEnd - at)),
                                          DecodeDeviceText(text.sliced(captionEnd + 1, subEnd - captionEnd - 1))));
        at = subEnd + 1;
        if (at < text.size() && text.at(at) == 'r')
            break;
    }
    return {};
}

} // namespace

QString AcTableRow::subItemsText() const
{
    return acIndex + QStringLiteral("\r\n") + data + QStringLiteral("\r\n");
}

AcTableRow AcTableRow::fromTexts(const QString &caption, const QString &subItems)
{
    // Split on the line-break characters themselves: the text may hold stand-ins for bytes the code
    // page does not decode, which a pattern match over the text would not get past.
    QStringList parts;
    // "A\r\nB\r\n" gives the parts "A", "B" and an empty rest that is removed, so subItemsText and
    // this split undo each other for texts without line breaks of their own. CR LF counts as one
    // break, a lone CR or LF as one each.
    qsizetype start = 0;
    for (qsizetype i = 0; i < subItems.size(); ++i) {
        const QChar c = subItems.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        parts.append(subItems.mid(start, i - start));
        if (c == u'\r' && i + 1 < subItems.size() && subItems.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    parts.append(subItems.mid(start));
    if (parts.last().isEmpty())
        parts.removeLast();
    AcTableRow row;
    row.caption = caption;
    // value() returns an empty string for a part that is not there, so short or empty texts need
    // no check. Parts after the second are dropped.
    row.acIndex = parts.value(0);
    row.data = parts.value(1);
    return row;
}

QByteArray EncodeAcTableFile(const QList<AcTableRow> &rows)
{
    // The explicit size of 37 takes the NUL along; DecodeAcTableFile needs it to recognise the
    // marker.
    QByteArray out(kAcTableFileMarker, kAcTableMarkerSize);
    acTablePutU32(out, std::uint32_t(rows.size()));
    for (const AcTableRow &row : rows) {
        // Caption first, then sub-items, as acTableReadCurrent expects. With one byte per
        // character, the row "1", "A", "FF" takes 4 + 1 for the caption and 4 + 7 for
        // "A\r\nFF\r\n", 16 bytes in all.
        for (const QByteArray &text : {acTableTextBytes(row.caption), acTableTextBytes(row.subItemsText())}) {
            acTablePutU32(out, std::uint32_t(text.size()));
            out.append(text);
        }
    }
    return out;
}

AcTableFileRead DecodeAcTableFile(QByteArrayView bytes)
{
    AcTableFileRead result;
    // The search for the NUL stays within the first 37 bytes. A shorter or unmarked file is not an
    // error yet; it goes to the older reader, which checks its size and kind.
    const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), kAcTableMarkerSize));
    const qsizetype nul = head.indexOf('\0');
    const bool marked = nul >= 0 && head.first(nul) == QByteArrayView(kAcTableFileMarker);
    if (marked) {
        if (!acTableReadCurrent(bytes, result.rows)) {
            result.rows.clear();
            result.error = QStringLiteral("File Error");
        }
        return result;
    }
    result.error = acTableReadLegacy(bytes, result.rows);
    if (!result.ok())
        result.rows.clear();
    return result;
}

QList<AcTableEntry> ParseAcTableStream(QByteArrayView stream)
{
    QList<AcTableEntry> entries;
    qsizetype at = 0;
    // The bytes 03 02 41 42 01 FF 00 give index 3, the two-byte name 41 42 and the data FF; `at`
    // moves by 3 + 2 + 1 = 6 and the 0 found there ends the loop.
    do {
        if (stream.size() - at < 3)
            break;
        AcTableEntry entry;
        entry.index = std::uint8_t(stream.at(at));
        // The cast to an unsigned byte keeps lengths from 128 to 255 from becoming negative where
        // char is signed. Each length is read after a check that its byte exists, and used after a
        // second check that the bytes it counts do.
        const qsizetype nameLength = std::uint8_t(stream.at(at + 1));
        if (stream.size() - at < 3 + nameLength)
            break;
        // toByteArray copies, so the entries do not depend on the received buffer staying alive.
        entry.name = stream.sliced(at + 2, nameLength).toByteArray();
        const qsizetype dataLength = std::uint8_t(stream.at(at + 2 + nameLength));
        if (stream.size() - at < 3 + nameLength + dataLength)
            break;
        entry.data = stream.sliced(at + 3 + nameLength, dataLength).toByteArray();
        entries.append(entry);
        at += 3 + nameLength + dataLength;
    } while (at < stream.size() && stream.at(at) != 0);
    if (entries.isEmpty())
        entries.append(AcTableEntry{});
    return entries;
}

AcTableStreamBuild BuildAcTableStream(const QList<AcTableRow> &rows, int maxSize)
{
    AcTableStreamBuild result;
    for (const AcTableRow &row : rows) {
        bool isNumber = false;
        // Spaces around the number are allowed. Text that is no number, or too large for an int,
        // clears isNumber.
        const int index = row.caption.trimmed().toInt(&isNumber);
        if (!isNumber || index < 0 || index > 255) {
            result.error = QStringLiteral("'%1' is not a valid entry number (0 to 255)").arg(row.caption);
            break;
        }
        const DeviceTextBytes name = EncodeDeviceText(row.acIndex, 256);
        // The limit applies to the encoded bytes, not the characters, because the length byte
        // counts bytes.
        if (!name.ok() || name.bytes.size() > 255) {
            result.error = name.ok() ? QStringLiteral("AC Index '%1' is longer than 255 bytes").arg(row.acIndex)
                                     : name.error;
            break;
        }
        // An odd last digit is dropped.
        const QString digits = row.data.left(row.data.size() / 2 * 2);
        // The count is taken after the odd digit has gone: "A1B" has become "A1", and 511 digits
        // have become 510, which is 255 bytes and still fits.
        if (digits.size() > 510) {
            result.error = QStringLiteral("The AC data of entry %1 is longer than 255 bytes").arg(row.caption);
            break;
        }
        std::array<std::uint8_t, 256> data{};
        // Empty data is valid and goes out with length 0 without calling HexToBytes. A negative
        // result is taken as text that is not hexadecimal.
        const int dataLength = digits.isEmpty() ? 0 : HexToBytes(data, digits);
        if (dataLength < 0) {
            result.error = QStringLiteral("The AC data of entry %1 is not hexadecimal").arg(row.caption);
            break;
        }
        result.stream.append(char(index));
        result.stream.append(char(name.bytes.size()));
        result.stream.append(name.bytes);
        result.stream.append(char(dataLength));
        result.stream.append(reinterpret_cast<const char *>(data.data()), dataLength);
        result.names.append(name.bytes);
        // Tested after each row, so the stream may pass maxSize by part of one entry before it is
        // discarded. A stream of exactly maxSize is accepted.
        if (result.stream.size() > maxSize) {
            result.error = QStringLiteral("The AC table is longer than %1 bytes").arg(maxSize);
            break;
        }
    }
    if (!result.ok()) {
        result.stream.clear();
        result.names.clear();
    }
    return result;
}

QList<QByteArray> AcTableSetDatagrams(const std::array<std::uint8_t, 5> &header, QByteArrayView stream,
                                      int chunkSize)
{
    QList<QByteArray> datagrams;
    // With 1000-byte chunks, 2500 bytes give 3 datagrams of 1000, 1000 and 500 bytes; exactly 2000
    // also give 3, the last without data. chunkSize must be above 0, and since index and count
    // travel in one byte each, the stream must stay below 255 * chunkSize.
    const qsizetype count = stream.size() / chunkSize + 1;
    for (qsizetype k = 0; k < count; ++k) {
        QByteArray datagram(reinterpret_cast<const char *>(header.data()), 5);
        datagram.append(char(0));
        datagram.append(char(k));
        datagram.append(char(count));
        const qsizetype from = k * chunkSize;
        datagram.append(stream.sliced(from, std::min<qsizetype>(chunkSize, stream.size() - from)).toByteArray());
        datagrams.append(datagram);
    }
    return datagrams;
}

// Index 7 with the data bytes 0A FF becomes caption "7" and data "0AFF", forms that
// BuildAcTableStream accepts again.
AcTableRow AcTableRowOf(const AcTableEntry &entry)
{
    AcTableRow row;
    row.caption = QString::number(entry.index);
    row.acIndex = DecodeDeviceText(entry.name);
    row.data = QString::fromLatin1(entry.data.toHex().toUpper());
    return row;
}

} // namespace orvik
