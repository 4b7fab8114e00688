#include "editors/core/frames_dvbt_out.h"

#include "editors/core/frames_bytes.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/block_fields.h"

#include <algorithm>
#include <limits>

namespace orvik::frames {

TDvbtOutBlock TDvbtOutBlock::allOnes()
{
    return *decode(QByteArray(kSize, char(0xFF)));
}

namespace {

// The block's seventeen words, low byte first; each pair of words holds the first output, then the
// second.
template <class Block, class Field>
void DvbtOutFields(Block &b, Field &&field)
{
    field(0, b.bandwidth);
    field(4, b.dacDsc);
    field(8, b.dacSnc);
    field(12, b.dacLat);
    field(16, b.guardInterval);
    field(24, b.constellation);
    field(32, b.codeRate);
    field(40, b.frequencyKhz);
    field(48, b.outputOn);
    field(56, b.gainCode);
    field(64, b.commonGainCode);
}

} // namespace

std::optional<TDvbtOutBlock> TDvbtOutBlock::decode(QByteArrayView wire)
{
    if (wire.size() != kSize)
        return std::nullopt;
    TDvbtOutBlock b;
    DvbtOutFields(b, FieldReader<WireOrder::LittleEndian>{BlockBytes(wire)});
    return b;
}

QByteArray TDvbtOutBlock::encode() const
{
    QByteArray wire(kSize, '\0');
    DvbtOutFields(*this, FieldWriter<WireOrder::LittleEndian>{BlockBytes(wire)});
    return wire;
}

static QByteArray DvbtOutHeader(std::uint8_t command, std::uint8_t card, std::uint8_t pair)
{
    QByteArray header;
    header.reserve(kDvbtOutHeaderSize + TDvbtOutBlock::kSize);
    header.append(char(0x47)).append(char(kDvbtOutType)).append(char(command)).append(char(card)).append(char(pair));
    for (std::uint8_t b : kDvbtOutBlockMarker)
        header.append(char(b));
    return header;
}

QByteArray BuildDvbtOutReadRequest(std::uint8_t card, std::uint8_t pair)
{
    return DvbtOutHeader(kDvbtOutReadCommand, card, pair);
}

QByteArray BuildDvbtOutWriteRequest(std::uint8_t card, std::uint8_t pair, const TDvbtOutBlock &block)
{
    return DvbtOutHeader(kDvbtOutWriteCommand, card, pair) + block.encode();
}

std::optional<TDvbtOutBlock> DecodeDvbtOutReadReply(QByteArrayView reply, QByteArrayView request)
{
    if (!EchoedWithLength(reply, request, kDvbtOutHeaderSize + TDvbtOutBlock::kSize))
        return std::nullopt;
    return TDvbtOutBlock::decode(reply.sliced(kDvbtOutHeaderSize, TDvbtOutBlock::kSize));
}

std::optional<std::array<TDvbtOutStatus, 2>> DecodeDvbtOutStatus(QByteArrayView wire)
{
    if (wire.size() < 2 * kDvbtOutStatusEntrySize)
        return std::nullopt;
    std::array<TDvbtOutStatus, 2> entries;
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = i * kDvbtOutStatusEntrySize;
        entries[i] = {GetBe32(wire, at), GetBe32(wire, at + 4) != 0, GetBe32(wire, at + 8)};
    }
    return entries;
}

// ---- Gain tables ------------------------------------------------------------------------------------

GainTable DvbtOutputGainTable()
{
    GainTable table;
    for (std::uint32_t code = 0; code <= 40; ++code)
        table.push_back({-20 + int(code), code});
    return table;
}

GainTable DvbtCommonGainTable()
{
    GainTable table;
    for (std::uint32_t code = 0; code <= 44; ++code)
        table.push_back({60 - 5 * int(code), code});
    std::sort(table.begin(), table.end(), [](const GainRow &a, const GainRow &b) { return a.tenths < b.tenths; });
    return table;
}

std::optional<GainRow> GainRowForCode(const GainTable &table, std::uint32_t code)
{
    for (const GainRow &row : table)
        if (row.code == code)
            return row;
    return std::nullopt;
}

GainRow SnapGainText(const GainTable &table, QStringView text)
{
    const double number = StrToFloat(text); // raises for a text that is not a number
    // The typed number rounded up to whole tenths, exactly: toward zero first, then one tenth up
    // when a positive number had finer digits. Numbers beyond any row go to the ends.
    std::int64_t ceilTenths = 0;
    if (const auto tenths = TryDecimalToUnits(text, 1, FinerDigits::Drop)) {
        ceilTenths = *tenths;
        if (number > 0 && !TryDecimalToUnits(text, 1, FinerDigits::Reject))
            ++ceilTenths;
    } else {
        ceilTenths = number > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    for (const GainRow &row : table)
        if (row.tenths >= ceilTenths)
            return row;
    return table.back();
}

FrameChoices DvbtOutGuardIntervals()
{
    return {{QStringLiteral("1/32"), 0}, {QStringLiteral("1/16"), 1}, {QStringLiteral("1/8"), 2},
            {QStringLiteral("1/4"), 3}};
}

FrameChoices DvbtOutConstellations()
{
    return {{QStringLiteral("QPSK"), 0}, {QStringLiteral("16QAM"), 1}, {QStringLiteral("64QAM"), 2}};
}

FrameChoices DvbtOutCodeRates()
{
    return {{QStringLiteral("1/2"), 0}, {QStringLiteral("2/3"), 1}, {QStringLiteral("3/4"), 2},
            {QStringLiteral("5/6"), 3}, {QStringLiteral("7/8"), 4}};
}

FrameChoices DvbtOutBandwidths()
{
    return {{QStringLiteral("8MHz"), 0}, {QStringLiteral("7MHz"), 1}, {QStringLiteral("6MHz"), 2}};
}

FrameChoices DvbtOutTransmissionModes()
{
    return {{QStringLiteral("2K"), 0}, {QStringLiteral("8K"), 1}, {QStringLiteral("4K"), 2}};
}

FrameChoices DvbtOutPairs() { return {{QStringLiteral("OUT01"), 1}, {QStringLiteral("OUT02"), 2}}; }

} // namespace orvik::frames
