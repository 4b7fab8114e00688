/*
 * Describes the DVB-T output block as a table of rows, each tying an edit's name to an offset and
 * a width, and builds the requests that read and write it. The value tables behind the choice rows
 * are also handed out by the accessors at the end, so both use the same codes. Status entries do
 * not go through the layout: they are decoded by hand from big-endian words.
 */
#include "editors/core/frames_dvbt_out.h"

#include "editors/core/frames_bytes.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "editors/core/frames_tuner_units.h"

#include <algorithm>
#include <limits>

namespace orvik::frames {

namespace {

constexpr TTextValue kDvbtOutGuardIntervals[] = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
constexpr TTextValue kDvbtOutConstellations[] = {{"QPSK", 0}, {"16QAM", 1}, {"64QAM", 2}};
constexpr TTextValue kDvbtOutCodeRates[] = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};
constexpr TTextValue kDvbtOutBandwidths[] = {{"8MHz", 0}, {"7MHz", 1}, {"6MHz", 2}};
// The codes do not follow the size: 8K is 1 and 4K is 2. No row of the block uses this list; only
// its accessor hands it out.
constexpr TTextValue kDvbtOutTransmissionModes[] = {{"2K", 0}, {"8K", 1}, {"4K", 2}};

// The frequency edits show MHz; the block keeps kHz.
constexpr TFieldRow kDvbtOutRows[] = {
    ChoiceRow("cbbandwith", 0, 4, kDvbtOutBandwidths),
    WholeRow("edtDAC_DSC", 4, 4),
    WholeRow("edtDAC_SNC", 8, 4),
    WholeRow("edtDAC_LAT", 12, 4),
    ChoiceRow("cbGuardIntervalCh1", 16, 4, kDvbtOutGuardIntervals),
    ChoiceRow("cbGuardIntervalCh2", 20, 4, kDvbtOutGuardIntervals),
    ChoiceRow("cbConstellationCh1", 24, 4, kDvbtOutConstellations),
    ChoiceRow("cbConstellationCh2", 28, 4, kDvbtOutConstellations),
    ChoiceRow("cbConvRateCh1", 32, 4, kDvbtOutCodeRates),
    ChoiceRow("cbConvRateCh2", 36, 4, kDvbtOutCodeRates),
    DecimalRow("edtfrequency11", 40, 4, kDvbtFrequencyScale),
    DecimalRow("edtfrequency12", 44, 4, kDvbtFrequencyScale),
    FlagRow("chk_output_switch_11", 48, 4),
    FlagRow("chk_output_switch_12", 52, 4),
};

// Fourteen four-byte rows cover bytes 0 to 55, so the gain words at 56, 60 and 64 keep their
// all-ones start in a write unless the caller fills them in.
constexpr TBlockLayout kDvbtOutLayout{"DVB-T outputs", kDvbtOutBlockSize, kDvbtOutRows, SetStart::AllOnes};

QByteArray DvbtOutHeader(std::uint8_t command, std::uint8_t card, std::uint8_t pair)
{
    QByteArray header;
    // Room for header and block together, 9 + 68 = 77 bytes, so that appending the settings to a
    // write header need not grow the buffer.
    header.reserve(kDvbtOutHeaderSize + kDvbtOutBlockSize);
    header.append(char(0x47)).append(char(kDvbtOutType)).append(char(command)).append(char(card)).append(char(pair));
    for (std::uint8_t b : kDvbtOutBlockMarker)
        header.append(char(b));
    return header;
}

} // namespace

// The reference stays valid for the whole run, since the layout is a namespace-scope constant.
const TBlockLayout &DvbtOutLayout() { return kDvbtOutLayout; }

QByteArray BuildDvbtOutReadRequest(std::uint8_t card, std::uint8_t pair)
{
    return DvbtOutHeader(kDvbtOutReadCommand, card, pair);
}

TBlockRequests DvbtOutRequests(std::uint8_t card, std::uint8_t pair)
{
    TBlockRequests requests;
    requests.readRequest = DvbtOutHeader(kDvbtOutReadCommand, card, pair);
    requests.writeHeader = DvbtOutHeader(kDvbtOutWriteCommand, card, pair);
    requests.readTimeoutMs = 500;
    requests.writeTimeoutMs = 500;
    return requests;
}

std::optional<std::array<TDvbtOutStatus, 2>> DecodeDvbtOutStatus(QByteArrayView wire)
{
    // Two entries of 16 bytes are the least; anything after byte 31 is ignored.
    if (wire.size() < 2 * kDvbtOutStatusEntrySize)
        return std::nullopt;
    std::array<TDvbtOutStatus, 2> entries;
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = i * kDvbtOutStatusEntrySize;
        // Only the first 12 bytes of an entry are read. The second output's words are at 16, 20
        // and 24, and any nonzero overflow word counts as set.
        entries[i] = {GetBe32(wire, at), GetBe32(wire, at + 4) != 0, GetBe32(wire, at + 8)};
    }
    return entries;
}

TextValueTable DvbtOutGuardIntervals() { return kDvbtOutGuardIntervals; }
TextValueTable DvbtOutConstellations() { return kDvbtOutConstellations; }
TextValueTable DvbtOutCodeRates() { return kDvbtOutCodeRates; }
TextValueTable DvbtOutBandwidths() { return kDvbtOutBandwidths; }
TextValueTable DvbtOutTransmissionModes() { return kDvbtOutTransmissionModes; }

FrameChoices DvbtOutPairs() { return {{QStringLiteral("OUT01"), 1}, {QStringLiteral("OUT02"), 2}}; }

} // namespace orvik::frames
