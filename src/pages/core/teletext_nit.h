#pragma once

// The teletext multiplexer's NIT: the multiplexer pages' NIT list and section with its own
// datagram head and list file, which also keeps the network id, the network name and the
// private descriptor's flag, data and tag as texts.

#include "pages/core/mux_nit.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvik::pages {

inline constexpr int kTeleNitFileSize = 4368;
inline constexpr int kTeleNitTextField = 64;

// 'G' 'C' 0x04, a 4368-byte list file with the length byte at 12 and the rows before 4108.
MuxNitVariant TeletextNitVariant();

struct TeletextNitTexts {
    QString networkId;
    QString networkName;
    bool privateOn = false;
    QString privateData; // hexadecimal digits
    QString privateTag;  // hexadecimal digits
    bool operator==(const TeletextNitTexts &) const = default;
};

struct TeletextNitListFile {
    std::vector<MuxNitRow> rows;
    TeletextNitTexts texts;
};

// The file image. Nothing, with the reason in `why`, when the rows do not fit or a text does not
// fit its 64-byte field (a text is never cut).
std::optional<QByteArray> WriteTeletextNitListFile(const TeletextNitListFile &file, QString *why = nullptr);
// The texts of an image of the file's length (each up to its first NUL); nothing for another length.
std::optional<TeletextNitTexts> ReadTeletextNitTexts(const QByteArray &image);

// The private descriptor of the texts: tag and data as hexadecimal digits. Nothing (with the
// reason) for an empty or odd data text, a digit that is not hexadecimal, or a tag past one byte.
std::optional<MuxNitTable::Private> TeletextNitPrivate(const QString &tag, const QString &data, QString *why = nullptr);

} // namespace orvik::pages
