#pragma once

#include "panels/d9a/d9a_channel_frame.h"
#include "panels/encmux/d9a_enc_mux_panel.h"

namespace orvik {

// The one encoder channel of 0x9B: video and audio input interfaces, a second audio program and
// the audio output choice; no audio gain bar.
class TD9BParams : public TD99Params
{
    Q_OBJECT

public:
    explicit TD9BParams(QWidget *parent = nullptr);
};

// The one-channel SD encoder-multiplexer (device type 0x9B): the encoder and an ASI input feed
// its multiplexer, whose channel nodes are "Encode" and "ASI".
class TfmD9B : public TfmEncMux {
    Q_OBJECT

public:
    explicit TfmD9B(QWidget *owner = nullptr);
};

TfmDev *CreateTfmD9B(QWidget *owner);

} // namespace orvik
