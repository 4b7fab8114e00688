#pragma once

#include "editors/frames/tuner_frame_base.h"

namespace orvik {

// The DVB-S/S2 input of a receiver channel. The owning panel fills the two choice lists.
class TfmDvbs : public TTunerFrameBase
{
    Q_OBJECT

public:
    explicit TfmDvbs(QWidget *parent = nullptr);
    void InitTexts();

    QLineEdit *edtdvbsSatFreq = nullptr;
    QLineEdit *edtdvbsLNBFreq = nullptr;
    QLineEdit *edtdvbsSymbolRate = nullptr;
    QComboBox *cbdvbsVolLNB = nullptr;
    QComboBox *cbdvbs22KHz = nullptr;
    QLabel *lbldvbsSatFreq = nullptr;
    QLabel *lbldvbsLNBFreq = nullptr;
    QLabel *lbldvbsSymbolRate = nullptr;
    QLabel *lbldvbsVolLNB = nullptr;
    QLabel *lbldvbs22KHz = nullptr;
};

} // namespace orvik
