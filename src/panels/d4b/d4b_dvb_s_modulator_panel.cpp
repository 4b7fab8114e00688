/*
 * Configures the shared satellite modulator panel purely through constructor arguments, with a
 * factory that returns it as a plain TfmDev.
 */
#include "panels/d4b/d4b_dvb_s_modulator_panel.h"

#include "panels/core/d76_blocks.h"

namespace orvik {

TfmD4B::TfmD4B(QWidget *owner)
    : TSatModulatorPanel({panels::kD4BDeviceType, &panels::kD4BParamLayout, false, 1.0, "IF Output"}, owner)
{
    setObjectName(QStringLiteral("TfmD4B"));
}

TfmDev *CreateTfmD4B(QWidget *owner)
{
    return new TfmD4B(owner);
}

} // namespace orvik
