#pragma once

#include "panels/encmux/d9a_enc_mux_panel.h"

namespace orvik {

// The four-channel SD encoder-multiplexer (device type 0x9A).
class TfmD99 : public TfmEncMux {
    Q_OBJECT

public:
    explicit TfmD99(QWidget *owner = nullptr);
};

TfmDev *CreateTfmD99(QWidget *owner);

} // namespace orvik
