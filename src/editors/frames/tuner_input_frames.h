#pragma once

#include "toolbox/psi/tuner_input_params.h"

#include <cstdint>

namespace orvik {

class TfmAsi;
class TfmDvbc;
class TfmDvbs;
class TfmDvbt;

// Shows the frame of the input kind (0 ASI; 2 DVB-C; 3, 4, 7 DVB-S/S2; 5 DVB-T; 6 ISDB-T; other
// kinds none) and loads the parameters into all three tuner frames: DVB-T frequency in kHz, DVB-C
// in units of 10 kHz, DVB-S as typed.
void ShowTunerInputFrame(std::uint8_t kind, TfmDvbt *dvbt, TfmDvbc *dvbc, TfmDvbs *dvbs, TfmAsi *asi,
                         const TTunerInputParams &params);

// Reads the frame of the kind back into the record; fields the kind does not cover stay, and so
// does a selection whose choice shows no row (the record holds the value read). Raises
// ConversionError for a text that is not a number, and then leaves the record as it was.
void ReadTunerInputFrame(std::uint8_t kind, const TfmDvbt *dvbt, const TfmDvbc *dvbc, const TfmDvbs *dvbs,
                         const TfmAsi *asi, TTunerInputParams &params);

} // namespace orvik
