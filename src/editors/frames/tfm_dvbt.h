#pragma once

#include "editors/frames/tuner_frame_base.h"

namespace orvik {

// The DVB-T input of a receiver channel (also shown as ISDB-T, without the transmission mode). The
// owning panel fills the two choice lists.
class TfmDvbt : public TTunerFrameBase
{
    Q_OBJECT

public:
    explicit TfmDvbt(QWidget *parent = nullptr);
    void InitTexts();

    QLineEdit *edtdvbtFreq = nullptr; // MHz
    QComboBox *cbdvbtBandwidth = nullptr;
    QComboBox *cbdvbtTransMode = nullptr;
    QLabel *lbldvbtFreq = nullptr;
    QLabel *lbldvbtBandwidth = nullptr;
    QLabel *lbldvbtTransMode = nullptr;
};

} // namespace orvik
