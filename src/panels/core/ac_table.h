#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>

// The access-criteria (AC) table of the CA scramblers: the rows the "AC Table" dialog edits, the
// AC table file it saves and opens, and the entry stream the scramblers send and receive.

namespace orvik {

// One row of the AC table list: the entry number (as text), the AC index text and the AC data as
// hexadecimal digits.
struct AcTableRow
{
    QString caption;
    QString acIndex;
    QString data;

    // The two sub-items as one text: AC index, CR LF, data, CR LF.
    QString subItemsText() const;
    // The sub-items of a text, split at its line breaks; a text without one is all AC index.
    static AcTableRow fromTexts(const QString &caption, const QString &subItems);

    bool operator==(const AcTableRow &) const = default;
};

// ---- AC table file -------------------------------------------------------------------------------

// The marker that opens a file of the current form (36 characters and a NUL, 37 bytes).
inline constexpr char kAcTableFileMarker[] = "0229ADD6-266C-4D4B-A1EC-8FCC586CE2BE";
inline constexpr int kAcTableMarkerSize = 37;
// The older form: one record of a 32-bit kind (6) and 8192 text bytes.
inline constexpr int kAcTableLegacySize = 8196;
inline constexpr std::uint32_t kAcTableLegacyKind = 6;

// The file bytes of the rows: marker, 32-bit count, per row the caption and the sub-items text,
// each after its 32-bit length (all numbers little-endian; texts in the device-text code page).
QByteArray EncodeAcTableFile(const QList<AcTableRow> &rows);

struct AcTableFileRead
{
    QList<AcTableRow> rows;
    QString error; // "File Error" or "File Type Error"; empty when the file was read
    bool ok() const { return error.isEmpty(); }
};

// Reads a whole file of either form. Every count and length is checked against the file before a
// row is taken, so a truncated or garbled file gives an error and no rows.
AcTableFileRead DecodeAcTableFile(QByteArrayView bytes);

// ---- AC table stream -----------------------------------------------------------------------------

// One entry on the wire: entry index, name length, name, data length, data.
struct AcTableEntry
{
    std::uint8_t index = 0;
    QByteArray name;
    QByteArray data;

    bool operator==(const AcTableEntry &) const = default;
};

// The entries of a received stream. The first entry is always taken; further entries follow while
// the byte where one would begin is not 0. Only the bytes given are read: an entry that runs past
// them ends the parse. A stream without a whole first entry gives one empty entry.
QList<AcTableEntry> ParseAcTableStream(QByteArrayView stream);

// The stream of the rows to send. Refused with the message (and nothing built) when a caption is
// not a number from 0 to 255, a name or the data does not fit its length byte, the data is not
// hexadecimal, or the stream is longer than `maxSize`.
struct AcTableStreamBuild
{
    QByteArray stream;
    QList<QByteArray> names; // the rows' names as sent, in order
    QString error;
    bool ok() const { return error.isEmpty(); }
};
AcTableStreamBuild BuildAcTableStream(const QList<AcTableRow> &rows, int maxSize);

// The set datagrams of a stream: the 5-byte header, 0, chunk index, chunk count, then at most
// `chunkSize` bytes. The count is size / chunkSize + 1, so an empty stream still sends one datagram.
QList<QByteArray> AcTableSetDatagrams(const std::array<std::uint8_t, 5> &header, QByteArrayView stream,
                                      int chunkSize = 1000);

// A row of the list for an entry received (data as upper-case hex).
AcTableRow AcTableRowOf(const AcTableEntry &entry);

} // namespace orvik
