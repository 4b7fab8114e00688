#pragma once

class QWidget;

namespace orvik {

class TfmDev;

// Panel of the multi-card QAM chassis of type 0x91: card 1's page over the panel, cards 2 and 3 beneath it (src/panels/qam).
TfmDev *CreateTfmD91(QWidget *owner);

} // namespace orvik
