#pragma once

#include "panels/ipmux/d79_ip_mux_two_output.h"

namespace orvik {

// Panel of the older twelve-input two-output IP multiplexer (device type 0x60): the remultiplexer
// panel without original network id, EIT, ECM descriptor and network settings, without snapshots,
// with PID pass-through for inputs 1 to 8.
class TfmMul12In2Out : public TfmIpMux2Out {
    Q_OBJECT

public:
    explicit TfmMul12In2Out(QWidget *owner = nullptr);
    void InitUI() override;
};

TfmDev *CreateTfmMul12In2Out(QWidget *owner);

} // namespace orvik
