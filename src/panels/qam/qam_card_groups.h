#pragma once

#include "toolbox/transport/address_getters.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvik {

class TBlockBinding;

// The parameter groups that several QAM card pages share, each built once here.

// Data share (types 0x90, 0x4D, 0x4F): "ShareEMM", "ShareNIT", "FilterInputCaInfo" with Get and
// Set ('G' T 0x80 / 0x81).
struct TQamDataShareGroup
{
    QGroupBox *group = nullptr;
    QCheckBox *shareEmm = nullptr;
    QCheckBox *shareNit = nullptr;
    QCheckBox *filterInputCaInfo = nullptr;
    QPushButton *get = nullptr;
    QPushButton *set = nullptr;
    TBlockBinding *binding = nullptr;
};
TQamDataShareGroup MakeQamDataShareGroup(QWidget *parent, int type, TAddressGetters address);

// Packet count (types 0x4D, 0x4F): "PACKETS_COUNT", 0..255, with Get and Set ('G' T 0x35 / 0x34).
struct TQamPacketCountGroup
{
    QGroupBox *group = nullptr;
    QLineEdit *edit = nullptr;
    QPushButton *get = nullptr;
    QPushButton *set = nullptr;
    TBlockBinding *binding = nullptr;
};
TQamPacketCountGroup MakeQamPacketCountGroup(QWidget *parent, int type, TAddressGetters address);

} // namespace orvik
