#pragma once

#include "toolbox/psi/tuner_input_params.h"

#include <cstdint>

class QWidget;

namespace orvik {

class TfmAsi;
class TfmDvbc;
class TfmDvbs;
class TfmDvbt;

// The four tuner input frames of one input channel (DVB-C, DVB-S/S2, DVB-T/ISDB-T, ASI), laid on
// one tab. Show and Read go through ShowTunerInputFrame and ReadTunerInputFrame, so the kinds and
// the unit rules are theirs.
struct TTunerInputFrames
{
    TfmDvbc *dvbc = nullptr;
    TfmDvbs *dvbs = nullptr;
    TfmDvbt *dvbt = nullptr;
    TfmAsi *asi = nullptr;

    // Makes the four frames in `tab` (DVB-C shown, the others hidden), sets their captions and
    // gauge captions, and fills their lists from the shared tuner tables, first row selected.
    static TTunerInputFrames Make(QWidget *tab);

    // Shows the frame of the kind and loads the record into every tuner frame.
    void Show(std::uint8_t kind, const TTunerInputParams &params) const;
    // Reads the frame of the kind into the record (ConversionError leaves it as it was).
    void Read(std::uint8_t kind, TTunerInputParams &params) const;
    // Strength and quality gauges of the three tuner frames.
    void ShowSignal(std::uint8_t strength, std::uint8_t quality) const;
};

} // namespace orvik
