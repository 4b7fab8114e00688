#pragma once

class QWidget;

namespace orvik {

class TfmDev;

// Panel of the EdgeQam chassis of type 0x4C: card 1's page over the panel, showing its outputs (src/panels/qam).
TfmDev *CreateTfmD4C(QWidget *owner);

} // namespace orvik
