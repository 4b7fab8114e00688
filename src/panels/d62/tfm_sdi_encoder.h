#pragma once

#include "panels/d15/d15_ip_encoder_panel.h"

namespace orvik {

// The SDI encoder panel (type 0x62, shown as "Transcoder"): the IP encoder's page reduced to its
// 204-byte main block, with YPbPr picture levels and no gain, delay, GOP, service address, E1
// outputs or table editor.
class TfmSDI_Encoder : public TfmIp_Encoder {
    Q_OBJECT

public:
    explicit TfmSDI_Encoder(QWidget *owner = nullptr);
};

TfmDev *CreateTfmSDI_Encoder(QWidget *owner);

} // namespace orvik
