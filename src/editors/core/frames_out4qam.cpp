/*
 * Converts the settings of four QAM outputs between a packed record and a wide one of 32-bit
 * words, decodes two forms of status, and supplies the matching choice lists. One list of offsets
 * per record drives both decode and encode, so the two directions cannot drift apart, and a third
 * list pairs the members for conversion. The lookups at the end tie variant, annex, roll-off,
 * constellation and symbol rate together; their values repeat across several functions and must be
 * changed together.
 */
#include "editors/core/frames_out4qam.h"

#include "editors/core/frames_bytes.h"
#include "toolbox/transport/block_fields.h"

#include <type_traits>

namespace orvik::frames {

namespace {

// The packed record's fields, big-endian.
template <class Params, class Field>
void PackedFields(Params &p, Field &&field)
{
    // Params is deduced const for encode and mutable for decode, which lets one list serve reader
    // and writer.
    field(0, p.startFrequency);
    field(4, p.bandwidth);
    field(8, p.symbolRate);
    field(12, p.outputLevel);
    field(14, p.gain);
    field(18, p.constellation);
    field(19, p.rfLevelOffset);
    field(20, p.frequencyMode);
    field(21, p.other);
    field(44, p.outputSwitch);
}

// The wide record's fifteen words, big-endian.
template <class Params, class Field>
void WideFields(Params &w, Field &&field)
{
    field(0, w.constellation);
    field(4, w.symbolRate);
    field(8, w.startFrequency);
    field(12, w.bandwidth);
    field(16, w.rollOff);
    // Switch and gain take four words each, bytes 20 to 35 and 36 to 51, which makes 5 + 4 + 4 + 2
    // = 15 words.
    field(20, w.outputSwitch);
    field(36, w.gain);
    field(52, w.outputLevel);
    field(56, w.frequencyMode);
}

// The settings both records carry, the packed field first.
template <class Packed, class Wide, class Pair>
void SharedFields(Packed &p, Wide &w, Pair &&pair)
{
    // Fields that only one record has are left out: rollOff is wide only, rfLevelOffset and other
    // are packed only. The two conversions below deal with the first two; other keeps its default.
    pair(p.constellation, w.constellation);
    pair(p.symbolRate, w.symbolRate);
    pair(p.startFrequency, w.startFrequency);
    pair(p.bandwidth, w.bandwidth);
    for (std::size_t i = 0; i < 4; ++i) {
        pair(p.outputSwitch[i], w.outputSwitch[i]);
        pair(p.gain[i], w.gain[i]);
    }
    pair(p.outputLevel, w.outputLevel);
    pair(p.frequencyMode, w.frequencyMode);
}

} // namespace

std::optional<TOut4QamParams> TOut4QamParams::decode(QByteArrayView wire)
{
    // A longer block is accepted and its tail ignored.
    if (wire.size() < kSize)
        return std::nullopt;
    TOut4QamParams p;
    PackedFields(p, FieldReader<WireOrder::BigEndian>{BlockBytes(wire)});
    return p;
}

QByteArray TOut4QamParams::encode() const
{
    // The zero fill decides what any byte not covered by a field carries.
    QByteArray wire(kSize, '\0');
    PackedFields(*this, FieldWriter<WireOrder::BigEndian>{BlockBytes(wire)});
    return wire;
}

std::optional<TOut4QamWideParams> TOut4QamWideParams::decode(QByteArrayView wire)
{
    if (wire.size() < kSize)
        return std::nullopt;
    TOut4QamWideParams w;
    WideFields(w, FieldReader<WireOrder::BigEndian>{BlockBytes(wire)});
    return w;
}

QByteArray TOut4QamWideParams::encode() const
{
    QByteArray wire(kSize, '\0');
    WideFields(*this, FieldWriter<WireOrder::BigEndian>{BlockBytes(wire)});
    return wire;
}

TOut4QamParams PackedFromWide(const TOut4QamWideParams &wide, std::uint8_t &rollOff)
{
    TOut4QamParams p;
    // Each wide word narrowed to the packed field's width.
    SharedFields(p, wide, [](auto &packed, std::uint32_t word) {
        // The cast keeps the low bits, so an all-ones word stays all ones in a narrower field:
        // 0xFFFFFFFF becomes 0xFF in a byte.
        packed = static_cast<std::remove_reference_t<decltype(packed)>>(word);
    });
    // The wide record has no such setting, and 0 would not do as a blank because it is a real row
    // of Out4QamRfLevelOffsets.
    p.rfLevelOffset = kNoByteChoice;
    // The packed record has no place for the roll-off, so it travels beside it and WideFromPacked
    // needs it back.
    rollOff = static_cast<std::uint8_t>(wide.rollOff);
    return p;
}

TOut4QamWideParams WideFromPacked(const TOut4QamParams &packed, std::uint8_t rollOff)
{
    TOut4QamWideParams w;
    // The pairing keeps its order, but here the second argument is the target.
    SharedFields(packed, w, [](auto value, std::uint32_t &word) { word = value; });
    w.rollOff = rollOff;
    return w;
}

std::optional<TOut4QamStatus> DecodeD4AStatusBlock(QByteArrayView wire)
{
    if (wire.size() < kD4AStatusBlockSize)
        return std::nullopt;
    TOut4QamStatus status;
    for (int i = 0; i < 4; ++i) {
        status[i].locked = wire[48 + i] != 0;
        status[i].overflow = wire[52 + i] != 0;
        // The rate words are at 64, 80, 96 and 112. Widening comes before the multiplication
        // because a word of 536870912 or more, times 8, no longer fits 32 bits.
        status[i].bitsPerSecond = std::int64_t(GetBe32(wire, 64 + 16 * i)) * 8;
    }
    return status;
}

std::optional<TOut4QamStatus> DecodeD4FStatusEntries(QByteArrayView wire)
{
    if (wire.size() < kD4FStatusEntriesSize)
        return std::nullopt;
    TOut4QamStatus status;
    for (int i = 0; i < 4; ++i) {
        // No lock state is read from these entries, so locked keeps its default. The rate word
        // counts thousands: 38000 becomes 38000000 bit/s.
        status[i].overflow = GetBe32(wire, 16 * i + 4) != 0;
        status[i].bitsPerSecond = std::int64_t(GetBe32(wire, 16 * i + 8)) * 1000;
    }
    return status;
}

// ---- Choice lists ---------------------------------------------------------------------------------

FrameChoices Out4QamConstellations()
{
    return {{QStringLiteral("16QAM"), 0}, {QStringLiteral("32QAM"), 1}, {QStringLiteral("64QAM"), 2},
            {QStringLiteral("128QAM"), 3}, {QStringLiteral("256QAM"), 4}};
}

// Annex B has its own values for labels that annex C also shows: 64QAM is 5 here and 2 there.
// RollOffForAnnex and AnnexBSymbolRateText test for 5 and 6.
FrameChoices Out4QamConstellationsAnnexB() { return {{QStringLiteral("64QAM"), 5}, {QStringLiteral("256QAM"), 6}}; }
FrameChoices Out4QamConstellationsAnnexC() { return {{QStringLiteral("64QAM"), 2}, {QStringLiteral("256QAM"), 4}}; }
// These values are codes, while the lists below carry kHz; ChannelStepMhz accepts both kinds.
FrameChoices Out4QamBandwidthsAtCreation() { return {{QStringLiteral("6MHz"), 1}, {QStringLiteral("8MHz"), 0}}; }
FrameChoices Out4QamBandwidthsKhz() { return {{QStringLiteral("6MHz"), 6000}, {QStringLiteral("8MHz"), 8000}}; }
FrameChoices Out4QamBandwidth6Mhz() { return {{QStringLiteral("6MHz"), 6000}}; }
FrameChoices Out4QamBandwidth8Mhz() { return {{QStringLiteral("8MHz"), 8000}}; }

FrameChoices Out4QamRollOffs()
{
    return {{QStringLiteral("0.12"), 0}, {QStringLiteral("0.13"), 1}, {QStringLiteral("0.15"), 2},
            {QStringLiteral("0.18"), 3}};
}

FrameChoices Out4QamAnnexes()
{
    // The values do not follow the row order, so a row number cannot stand in for one.
    return {{QStringLiteral("J.83 A (DVB-C)"), 0}, {QStringLiteral("J.83 B"), 2}, {QStringLiteral("J.83 C"), 1}};
}

// From "0" down to "-16" in steps of 0.5; the value is the attenuation in tenths, 0 to 160.
FrameChoices Out4QamGains() { return TenthsRows(33, 0, -5, 0, 5); }
// From "2" down to "-2" in steps of 0.1; the value is the row number, 0 to 40.
FrameChoices Out4QamRfLevelOffsets() { return TenthsRows(41, 20, -1, 0, 1); }

FrameChoices Out4QamFrequencyModes()
{
    FrameChoices rows;
    for (std::uint32_t m = 0; m < 5; ++m)
        rows.push_back({QStringLiteral("MODE %1").arg(m + 1), m});
    return rows;
}

// The last row is "-31.5" with value 315.
OutputLevelList OutputLevelListAtCreation() { return {OutputLevelUnit::Db, TenthsRows(64, 0, -5, 0, 5)}; }

std::optional<OutputLevelList> OutputLevelListForVariant(std::uint16_t variant)
{
    // Only the low four bits choose the list, so 0x14 counts as 4.
    switch (variant & 0x0F) {
    case 1:
        return OutputLevelListAtCreation();
    case 2:
    case 3:
        // Values here are row numbers: 220 is "-16" in this list, while 62 is "-25" in the coarser
        // list of variant 4.
        return OutputLevelList{OutputLevelUnit::Dbm, TenthsRows(221, 60, -1, 0, 1)};
    case 4:
        return OutputLevelList{OutputLevelUnit::Dbm, TenthsRows(63, 60, -5, 0, 1)};
    default:
        return std::nullopt;
    }
}

Out4QamVariantForm Out4QamFormForAnnex(J83Annex annex)
{
    switch (annex) {
    case J83Annex::A:
        return {Out4QamConstellations(), Out4QamBandwidth8Mhz(), true, {}};
    case J83Annex::C:
        return {Out4QamConstellationsAnnexC(), Out4QamBandwidth6Mhz(), true, {}};
    case J83Annex::B:
        // Annex B leaves the switch for the final return, which also covers a value outside the
        // enum.
        break;
    }
    return {Out4QamConstellationsAnnexB(), Out4QamBandwidth6Mhz(), true, {}};
}

Out4QamVariantForm Out4QamFormForVariant(std::uint16_t variant, int rollOffValue)
{
    Out4QamVariantForm form{Out4QamConstellations(), Out4QamBandwidthsKhz(), false, {}};
    if ((variant & 0x0F) < 4)
        return form;
    form.annexShown = true;
    // Without a known roll-off the general lists stay, with the annex shown. The check also
    // guarantees that AnnexForRollOff has a value to dereference below, so both ranges must stay
    // equal.
    if (rollOffValue < 0 || rollOffValue > 3)
        return form;
    form = Out4QamFormForAnnex(*AnnexForRollOff(std::uint8_t(rollOffValue)));
    // Roll-offs 0 and 3 both mean annex B and differ by constellation: 0 goes with 256QAM, 3 with
    // 64QAM.
    if (rollOffValue == 0)
        form.symbolRateText = QStringLiteral("5.361");
    else if (rollOffValue == 3)
        form.symbolRateText = QStringLiteral("5.057");
    return form;
}

std::optional<J83Annex> AnnexForRollOff(std::uint8_t rollOff)
{
    switch (rollOff) {
    case 0:
    case 3:
        return J83Annex::B;
    case 1:
        return J83Annex::C;
    case 2:
        return J83Annex::A;
    default:
        return std::nullopt;
    }
}

// Reverses AnnexForRollOff. Annex B has two roll-offs, so the constellation decides, and any other
// constellation gives nothing.
std::optional<std::uint8_t> RollOffForAnnex(J83Annex annex, std::uint32_t constellation)
{
    switch (annex) {
    case J83Annex::A:
        return 2;
    case J83Annex::C:
        return 1;
    case J83Annex::B:
        if (constellation == 5)
            return 3;
        if (constellation == 6)
            return 0;
        return std::nullopt;
    }
    return std::nullopt;
}

QString AnnexBSymbolRateText(std::uint32_t constellation)
{
    if (constellation == 5)
        return QStringLiteral("5.057");
    if (constellation == 6)
        return QStringLiteral("5.361");
    return {};
}

std::array<int, 5> SlotsForFrequencyMode(int mode)
{
    // Outputs 1 to 4 fill the slots in order around the empty slot `mode`: mode 2 gives {1, 2, 0,
    // 3, 4}. A mode outside 0 to 4 leaves the last slot empty, {1, 2, 3, 4, 0}.
    std::array<int, 5> placed{};
    int output = 1;
    for (int slot = 0; slot < 5; ++slot)
        placed[slot] = slot == mode ? 0 : (output <= 4 ? output++ : 0);
    return placed;
}

int ChannelStepMhz(std::uint32_t bandwidthValue)
{
    // 1 is the 6 MHz code of the creation list and 6000 the kHz value; everything else counts as 8
    // MHz.
    return (bandwidthValue == 1 || bandwidthValue == 6000) ? 6 : 8;
}

} // namespace orvik::frames
