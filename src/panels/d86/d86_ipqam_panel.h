#pragma once

class QWidget;

namespace orvik {

class TfmDev;

// Panel of the IPQAM chassis (type 0x86): three card pages on the tabs Card1 to Card3, and the service address on the Parameters tab (src/panels/qam).
TfmDev *CreateTfmD86(QWidget *owner);

} // namespace orvik
