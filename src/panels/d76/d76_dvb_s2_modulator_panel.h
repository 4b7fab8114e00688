#pragma once

#include "panels/sat/sat_modulator_panel.h"

namespace orvik {

// Panel of the DVB-S / DVB-S2 satellite modulator (device type 0x76): parameters, IP input
// address, SFN input selection and BISS settings; made at start-up, so it reads nothing until it
// is shown for an online device.
class TfmD76 : public TSatModulatorPanel
{
    Q_OBJECT

public:
    explicit TfmD76(QWidget *owner = nullptr);
};

TfmDev *CreateTfmD76(QWidget *owner);

} // namespace orvik
