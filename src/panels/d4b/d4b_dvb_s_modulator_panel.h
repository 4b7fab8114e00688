#pragma once

#include "panels/sat/sat_modulator_panel.h"

namespace orvik {

// Panel of the DVB-S satellite modulator (device type 0x4B): the DVB-S2 modulator's parameter
// block with the DVB-S2 and BISS controls kept hidden (their bytes go back as read), no input
// address and no SFN page.
class TfmD4B : public TSatModulatorPanel
{
    Q_OBJECT

public:
    explicit TfmD4B(QWidget *owner = nullptr);
};

TfmDev *CreateTfmD4B(QWidget *owner);

} // namespace orvik
