#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvik {

// The output level tables of the QAM and DVB-T modulator cards: the operator types a gain in dB,
// the device takes a code. One table definition and one snap rule serve every frame and part that
// edits these gains.

// A gain row: value in tenths of a dB and the device code.
struct GainRow {
    int tenths = 0;
    std::uint32_t code = 0;
    bool operator==(const GainRow &) const = default;
};
// Sorted by value ascending.
using GainTable = std::vector<GainRow>;

GainTable ChannelGainTable();    // each channel: -2.0 .. +2.0 dB in 0.1 steps, codes 0 .. 40
GainTable AllChannelGainTable(); // all channels together: +6.0 .. -16.0 dB in 0.5 steps, codes 0 .. 44

// The row of the table whose code equals `code`.
std::optional<GainRow> GainRowForCode(const GainTable &table, std::uint32_t code);
// The first row, in ascending value, whose value is not below the typed number; the last row when
// the number is above all rows. The comparison is exact (no binary floating point). Raises
// ConversionError for a text that is not a number.
GainRow SnapGainText(const GainTable &table, QStringView text);
// The row's value in its shortest decimal form: "-2", "-0.1", "0", "1.5".
QString GainText(const GainRow &row);

} // namespace orvik
