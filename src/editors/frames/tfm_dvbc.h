#pragma once

#include "editors/frames/tuner_frame_base.h"
#include "toolbox/psi/tuner_input_params.h"

namespace orvik {

// The DVB-C input of a receiver channel, with its own constellation list. Its parameter operations
// carry the frequency in kHz (the 0x5B modulator's unit).
class TfmDvbc : public TTunerFrameBase
{
    Q_OBJECT

public:
    explicit TfmDvbc(QWidget *parent = nullptr);
    void InitTexts();

    void SetParams(const TTunerInputParams &params);
    // Reads the controls into the record the frame was shown from: a constellation showing no row
    // leaves the record's value as read. Raises ConversionError for a symbol rate or frequency that
    // is not a number.
    void GetParams(TTunerInputParams &params) const;

    QLineEdit *edtdvbcFreq = nullptr; // MHz
    QLineEdit *edtdvbcSymbolRate = nullptr;
    QComboBox *cbdvbcConstellation = nullptr;
    QLabel *lbldvbcFreq = nullptr;
    QLabel *lbldvbcSymbolRate = nullptr;
    QLabel *lbldvbcConstellation = nullptr;
};

} // namespace orvik
