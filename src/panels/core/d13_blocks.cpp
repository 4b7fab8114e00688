/*
 * Maps the DTMB modulator's parameter block to captioned fields and offers named presets for its
 * transmission settings. The preset table feeds the list shown to the user as well as
 * ApplyDtmbPreset, which looks a name up and overwrites four bytes of a block. Applying a preset
 * changes just the caller's bytes; sending them is a separate step with the write header from
 * DtmbParamRequests.
 */
#include "panels/core/d13_blocks.h"

#include <array>

namespace orvik::panels {

namespace {

constexpr TTextValue kD13RunningStates[] = {{"SFN", 0}, {"MFN", 1}};
// The numbers of the SFN adapter's modulation and first-frame lists; this panel shows the numbers.
constexpr TTextValue kD13ModulationModes[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5},
                                              {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}, {"10", 10}};
constexpr TTextValue kD13TimeInterleaves[] = {{"240", 0}, {"720", 1}};
constexpr TTextValue kD13GuardIntervals[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
constexpr TTextValue kD13CarrierModes[] = {{"1", 0}, {"3780", 1}};
constexpr TTextValue kD13InputChoices[] = {{"SPI", 1}};

// The rows run without gaps from byte 1 to byte 22, and the four-byte fields start at the
// unaligned offsets 6, 10 and 15. A changed width would shift every row after it.
constexpr TFieldRow kD13ParamRows[] = {
    ChoiceRow("cbRunning_State", 1, 1, kD13RunningStates).Caption("Running State"),
    ChoiceRow("cbMod_State", 2, 1, kD13ModulationModes).Caption("Modulate Mode"),
    ChoiceRow("cbTime_Inter_Depth", 3, 1, kD13TimeInterleaves).Caption("Time Interleave"),
    ChoiceRow("cbDMB_TH_GI", 4, 1, kD13GuardIntervals).Caption("Guard Interval"),
    ChoiceRow("cbTrans_mode", 5, 1, kD13CarrierModes).Caption("FFT"),
    WholeRow("edtFreq", 6, 4).Caption("RF Frequency").Unit("MHz"),
    WholeRow("edtIF_freq", 10, 4).Caption("IF Frequency").Unit("MHz"),
    DecimalRow("edtRf", 14, 1, 1).Limits({0, 16, 0.5}).Caption("RF Attenuation").Unit("db"),
    DecimalRow("edtIf_electrical_level", 15, 4, 1).Limits({0, 31, 1}).Caption("IF Attenuation").Unit("db"),
    FlagRow("chkSpec_Inv", 19, 1).Caption("Spec Inv"),
    FlagRow("chkModu_On", 20, 1).Caption("Modu On"),
    ChoiceRow("cbInput_Sel", 21, 1, kD13InputChoices).Caption("Input Select"),
    FlagRow("chkInsertNIT", 22, 1).Caption("NIT Insert"),
};

// These repeat the codes of kD13CarrierModes and have to change together with them.
constexpr std::uint8_t kD13SingleCarrier = 0; // "1"
constexpr std::uint8_t kD13MultiCarrier = 1;  // "3780"

// The values are codes, not list texts: an interleave of 1 shows as "720". The size must match the
// number of sets, since a missing one would leave an entry with a null name. Names must differ,
// because the lookup stops at the first match.
constexpr std::array<TDtmbPreset, 7> kD13Presets{{
    {"S-4QAM-0.8-595", 3, 1, 2, kD13SingleCarrier},
    {"S-16QAM-0.8-595", 6, 1, 2, kD13SingleCarrier},
    {"S-32QAM-0.8-595", 7, 1, 2, kD13SingleCarrier},
    {"M-16QAM-0.4-945", 4, 1, 4, kD13MultiCarrier},
    {"M-16QAM-0.6-945", 5, 1, 4, kD13MultiCarrier},
    {"M-16QAM-0.8-420", 6, 1, 1, kD13MultiCarrier},
    {"M-64QAM-0.6-420", 9, 1, 1, kD13MultiCarrier},
}};

// Built from the presets at compile time, so names and index values follow when sets are added or
// reordered.
constexpr auto kD13PresetChoices = [] {
    std::array<TTextValue, kD13Presets.size()> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = TTextValue{kD13Presets[i].name, std::int32_t(i)};
    return rows;
}();

} // namespace

// Byte 0 has no row, so a Set has to start from the last block read to preserve it.
const TBlockLayout kDtmbParamLayout{"DtmbParamBlock", kDtmbParamSize, kD13ParamRows, SetStart::LastRead};

TBlockRequests DtmbParamRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArrayLiteral("GT\x03");
    requests.writeHeader = QByteArrayLiteral("GT\x04");
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    return requests;
}

std::span<const TDtmbPreset> DtmbPresets()
{
    // The span points into a constant with static storage and stays valid for the whole run.
    return kD13Presets;
}

TextValueTable DtmbPresetChoices()
{
    return kD13PresetChoices;
}

bool ApplyDtmbPreset(QByteArray &block, QStringView name)
{
    // Rejects an empty or partial block before bytes 2 to 5 are written, which would otherwise
    // fall outside it or produce a block of the wrong length.
    if (block.size() != kDtmbParamSize)
        return false;
    for (const TDtmbPreset &preset : kD13Presets) {
        // The whole name must match, including case. "S-16QAM-0.8-595" puts 6, 1, 2 and 0 into
        // bytes 2 to 5 and leaves frequencies, attenuations and switches as they were.
        if (name != QLatin1String(preset.name))
            continue;
        block[2] = char(preset.modulationMode);
        block[3] = char(preset.timeInterleave);
        block[4] = char(preset.guardInterval);
        block[5] = char(preset.carrierMode);
        return true;
    }
    return false;
}

} // namespace orvik::panels
