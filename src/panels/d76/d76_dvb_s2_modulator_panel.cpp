/*
 * Sets up the shared satellite modulator panel with this device's type and parameter layout, plus
 * a factory creating it.
 */
#include "panels/d76/d76_dvb_s2_modulator_panel.h"

#include "panels/core/d76_blocks.h"

namespace orvik {

TfmD76::TfmD76(QWidget *owner)
    : TSatModulatorPanel({panels::kD76DeviceType, &panels::kD76ParamLayout, true, 0.05, "Output"}, owner)
{
    setObjectName(QStringLiteral("TfmD76"));
}

TfmDev *CreateTfmD76(QWidget *owner)
{
    return new TfmD76(owner);
}

} // namespace orvik
