/*
 * Keeps the settings rows of both transmux variants in one tagged table and splits it at compile
 * time into one row array per variant. Each layout is built on its own array, so the output
 * settings common to both are written once. The read and write requests are shared by the variants
 * and come from the D4E helper, given this device's type.
 */
#include "panels/core/d10_blocks.h"

#include "panels/core/d4e_blocks.h"

#include <array>
#include <cstddef>

namespace orvik::panels {

namespace {

constexpr TTextValue kD10QamModes[] = {{"16 QAM", 0}, {"32 QAM", 1}, {"64 QAM", 2}, {"128 QAM", 3}, {"256 QAM", 4}};
constexpr TTextValue kD10PassThrough[] = {{"mux", 0}, {"ASI1", 1}, {"ASI2", 2}, {"Tuner", 3}, {"ASI3", 4}};
constexpr TTextValue kD10Annexes[] = {{"Annex A", 0}, {"Annex B", 1}};
constexpr TTextValue kD10Reverse[] = {{"Yes", 1}, {"No", 0}};
constexpr TTextValue kD10Tone[] = {{"OFF", 0}, {"ON", 1}};
constexpr TTextValue kD10Nit[] = {{"Enable", 1}, {"Disable", 0}};
constexpr TTextValue kD10Polarisation[] = {{"Vertical (13V)", 0}, {"Horizontal (18V)", 1}};
constexpr TTextValue kD10IfSettings[] = {{"36 MHz", 0}, {"36.15 MHz", 1}};

// Which variant's layout a row belongs to.
constexpr unsigned kD10Satellite = 1;
// Separate bits, so a row tagged kD10Both (1 | 2 = 3) passes the mask test for either variant.
constexpr unsigned kD10QamInput = 2;
constexpr unsigned kD10Both = kD10Satellite | kD10QamInput;

struct TD10Row {
    unsigned variants;
    TFieldRow row;
};

// Offsets 0, 4 and 8 appear twice, once per variant, and a row keeps its relative order in the
// split arrays. The decimals scale the stored number: an attenuation of 16 with one decimal is
// 160, which still fits its single byte.
constexpr TD10Row kD10Rows[] = {
    {kD10Satellite, WholeRow("edtTunerFreq1", 0, 4)},
    {kD10QamInput, ChoiceRow("cbInQamMode", 0, 4, kD10QamModes)},
    {kD10Satellite, WholeRow("edtTunerFreq2", 4, 4)},
    {kD10QamInput, DecimalRow("edtInQamFreq", 4, 4, 2)},
    {kD10Satellite, DecimalRow("edtTunerSymbolRate", 8, 4, 3).Limits({1, 45, 0.001})},
    {kD10QamInput, DecimalRow("edtInQamSymbol_rate", 8, 4, 3)},
    {kD10Both, DecimalRow("edtFreq", 12, 4, 2).Limits({48, 870, 0.25})},
    {kD10Both, DecimalRow("edtSymbol_rate", 16, 4, 3).Limits({0, 6.952, 0.001})},
    {kD10Both, ChoiceRow("rgNitInsert", 20, 1, kD10Nit)},
    {kD10Both, ChoiceRow("rgFreqReverse", 21, 1, kD10Reverse)},
    {kD10Both, DecimalRow("edtRf", 22, 1, 1).Limits({0, 16, 0.5})},
    {kD10Both, ChoiceRow("cbQamMode", 23, 1, kD10QamModes)},
    {kD10Both, ChoiceRow("rgEncodeMode", 24, 1, kD10Annexes)},
    {kD10Both, ChoiceRow("cbCenterFreqMode", 25, 1, kD10IfSettings)},
    {kD10Both, ChoiceRow("rbTunerVolLnb", 26, 1, kD10Polarisation)},
    {kD10Both, ChoiceRow("rgTuner22KHz", 27, 1, kD10Tone)},
    {kD10QamInput, ChoiceRow("cbpassthroughCtrl", 29, 1, kD10PassThrough)},
};

// Counts first because a std::array needs its size before it can be filled. The test must stay the
// same as the one in d10RowsOf.
constexpr std::size_t d10RowCount(unsigned variant)
{
    std::size_t count = 0;
    for (const TD10Row &r : kD10Rows)
        count += (r.variants & variant) ? 1 : 0;
    return count;
}

// The variant is a template argument because it determines the size of the returned array. If the
// two tests drifted apart, an index past the end would stop compilation, while a count too high
// would leave blank rows.
template <unsigned Variant>
constexpr auto d10RowsOf()
{
    std::array<TFieldRow, d10RowCount(Variant)> rows{};
    std::size_t at = 0;
    for (const TD10Row &r : kD10Rows)
        if (r.variants & Variant)
            rows[at++] = r.row;
    return rows;
}

// Ten common rows plus three satellite rows make 13; ten plus four make 14 for the QAM input.
constexpr auto kD10SatelliteRows = d10RowsOf<kD10Satellite>();
constexpr auto kD10QamInputRows = d10RowsOf<kD10QamInput>();

} // namespace

// The caller has to pick the layout that matches the device: read with this one, an input QAM mode
// of 2 would appear as a satellite frequency of 2.
const TBlockLayout kD10SatelliteLayout{"QPSK transmux settings", kD10BlockSize, kD10SatelliteRows, SetStart::LastRead};
const TBlockLayout kD10QamInputLayout{"QAM-input transmux settings", kD10BlockSize, kD10QamInputRows,
                                      SetStart::LastRead};

TBlockRequests D10Requests()
{
    return D4ESettingsRequests(std::uint8_t(kD10DeviceType));
}

} // namespace orvik::panels
