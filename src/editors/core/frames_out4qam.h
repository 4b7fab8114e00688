#pragma once

#include "editors/core/frames_choice_table.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>

// The settings and status records of a four-output QAM module (four RF outputs on adjacent
// channels) and the choice lists that follow the module's hardware variant. Two owners carry the
// settings: the 0x4A card page as a packed 48-byte record at the start of its block, the 0x4F card
// page as fifteen 32-bit words. Both travel big-endian on the wire.

namespace orvik::frames {

inline constexpr std::uint8_t kNoByteChoice = 0xFF;
inline constexpr std::uint16_t kNoWordChoice = 0xFFFF;
inline constexpr std::uint32_t kNoDwordChoice = 0xFFFFFFFF;

// The packed settings record, host order in the struct, big-endian on the wire.
struct TOut4QamParams {
    std::uint32_t startFrequency = 0;   //  0: units of 10 kHz (MHz x 100)
    std::uint32_t bandwidth = 0;        //  4: bandwidth code
    std::uint32_t symbolRate = 0;       //  8: ksym/s
    std::uint16_t outputLevel = 0;      // 12: common output level value
    std::array<std::uint8_t, 4> gain{}; // 14: gain value of outputs 1-4
    std::uint8_t constellation = 0;     // 18
    std::uint8_t rfLevelOffset = 0;     // 19
    std::uint8_t frequencyMode = 0;     // 20: 0-4
    std::array<std::uint8_t, 23> other{};       // 21-43: the owner's, kept as they came
    std::array<std::uint8_t, 4> outputSwitch{}; // 44: 1 on, 0 off

    static constexpr qsizetype kSize = 48;
    // Decodes the first kSize bytes; nothing when fewer came.
    static std::optional<TOut4QamParams> decode(QByteArrayView wire);
    QByteArray encode() const;
    bool operator==(const TOut4QamParams &) const = default;
};

// The 0x4F owner's record: fifteen 32-bit words; byte-sized values sit in the low byte.
struct TOut4QamWideParams {
    std::uint32_t constellation = 0;        //  0
    std::uint32_t symbolRate = 0;           //  4: ksym/s
    std::uint32_t startFrequency = 0;       //  8: units of 10 kHz
    std::uint32_t bandwidth = 0;            // 12
    std::uint32_t rollOff = 0;              // 16
    std::array<std::uint32_t, 4> outputSwitch{}; // 20
    std::array<std::uint32_t, 4> gain{};         // 36
    std::uint32_t outputLevel = 0;          // 52: low 16 bits used
    std::uint32_t frequencyMode = 0;        // 56

    static constexpr qsizetype kSize = 60;
    static std::optional<TOut4QamWideParams> decode(QByteArrayView wire);
    QByteArray encode() const;
    bool operator==(const TOut4QamWideParams &) const = default;
};

// Packed form of a wide record (the roll-off travels beside it). The RF level offset, which the wide
// record does not carry, is left as "nothing chosen".
TOut4QamParams PackedFromWide(const TOut4QamWideParams &wide, std::uint8_t &rollOff);
// Wide form of a packed record and its roll-off byte; every field is widened with zeros.
TOut4QamWideParams WideFromPacked(const TOut4QamParams &packed, std::uint8_t rollOff);

// The status of one output as the frame shows it.
struct TOut4QamOutputStatus {
    bool overflow = false;
    std::optional<bool> locked;      // the 0x4F status carries no lock flag
    std::int64_t bitsPerSecond = 0;  // exact rate

    bool operator==(const TOut4QamOutputStatus &) const = default;
};
using TOut4QamStatus = std::array<TOut4QamOutputStatus, 4>;

// The 0x4A owner's 224-byte status block (big-endian words): lock flags at 48-51, overflow flags at
// 52-55, a rate in bytes per second at 64 + 16 i. Nothing when the block is shorter.
inline constexpr qsizetype kD4AStatusBlockSize = 224;
std::optional<TOut4QamStatus> DecodeD4AStatusBlock(QByteArrayView wire);
// The 0x4F owner's four 16-byte entries (big-endian words: 1 overflow, 2 rate in kbit/s).
inline constexpr qsizetype kD4FStatusEntriesSize = 64;
std::optional<TOut4QamStatus> DecodeD4FStatusEntries(QByteArrayView wire);

// ---- Choice lists ---------------------------------------------------------------------------------

enum class J83Annex : std::uint32_t { A = 0, C = 1, B = 2 };

FrameChoices Out4QamConstellations();      // the five codes 0-4
FrameChoices Out4QamConstellationsAnnexB(); // "64QAM" 5, "256QAM" 6
FrameChoices Out4QamConstellationsAnnexC(); // "64QAM" 2, "256QAM" 4
FrameChoices Out4QamBandwidthsAtCreation(); // "6MHz" 1, "8MHz" 0
FrameChoices Out4QamBandwidthsKhz();        // "6MHz" 6000, "8MHz" 8000
FrameChoices Out4QamBandwidth6Mhz();
FrameChoices Out4QamBandwidth8Mhz();
FrameChoices Out4QamRollOffs();
FrameChoices Out4QamAnnexes();
FrameChoices Out4QamGains();                // 33 rows 0 .. -16 dB, values 0, 5, ... 160
FrameChoices Out4QamRfLevelOffsets();       // 41 rows 2 .. -2, values 0 .. 40
FrameChoices Out4QamFrequencyModes();       // "MODE 1" .. "MODE 5", values 0 .. 4

// The common output level list and its caption unit, chosen by the low four bits of the variant.
enum class OutputLevelUnit { Db, Dbm };
struct OutputLevelList {
    OutputLevelUnit unit = OutputLevelUnit::Db;
    FrameChoices rows;
};
// Nothing for variants that keep the list as it is.
std::optional<OutputLevelList> OutputLevelListForVariant(std::uint16_t variant);
OutputLevelList OutputLevelListAtCreation();

// What the variant step does to the constellation and bandwidth lists. `rollOffValue` is the roll-off
// choice's value before the step (-1 when nothing is chosen).
struct Out4QamVariantForm {
    FrameChoices constellations;
    FrameChoices bandwidths;
    bool annexShown = false;       // J.83 choice shown, roll-off choice hidden
    QString symbolRateText;        // empty: leave the symbol rate edit alone
};
Out4QamVariantForm Out4QamFormForVariant(std::uint16_t variant, int rollOffValue);

// The lists an annex choice selects.
Out4QamVariantForm Out4QamFormForAnnex(J83Annex annex);

// The J.83 annex that a roll-off byte stands for on annex hardware (nothing for 4 or more).
std::optional<J83Annex> AnnexForRollOff(std::uint8_t rollOff);
// The roll-off that an annex and constellation stand for (nothing: leave the roll-off choice).
std::optional<std::uint8_t> RollOffForAnnex(J83Annex annex, std::uint32_t constellation);
// The symbol rate text that a constellation sets on annex-B hardware (empty for others).
QString AnnexBSymbolRateText(std::uint32_t constellation);

// The five channel slots of a frequency mode: 0 = the free slot, else the output number 1-4.
std::array<int, 5> SlotsForFrequencyMode(int mode);
// Step between adjacent channels in MHz for a bandwidth value.
int ChannelStepMhz(std::uint32_t bandwidthValue);

} // namespace orvik::frames
