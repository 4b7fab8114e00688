/*
 * Supplies the shape that makes the shared TfmEncMux panel the one-channel 0x9B one, with its own
 * channel frame class.
 */
#include "panels/d9b/d9b_one_channel_enc_mux_panel.h"

#include "panels/core/d9a_blocks.h"

namespace orvik {

namespace {

EncMuxShape d9bShape()
{
    EncMuxShape shape;
    shape.type = panels::kD9BDeviceType;
    shape.channels = 1;
    shape.channelLayout = &panels::kD9BChannelLayout;
    shape.commonLayout = &panels::kD9BCommonLayout;
    shape.channelNodes = {QStringLiteral("Encode"), QStringLiteral("ASI")};
    // Makes the derived frame, so the channel gets the 0x9B layout; `parent` owns the result as
    // its Qt parent.
    shape.makeFrame = [](QWidget *parent) -> TD99Params * { return new TD9BParams(parent); };
    return shape;
}

} // namespace

TD9BParams::TD9BParams(QWidget *parent) : TD99Params(panels::kD9BChannelLayout, parent)
{
    setObjectName(QStringLiteral("TD9BParams"));
}

TfmD9B::TfmD9B(QWidget *owner) : TfmEncMux(d9bShape(), owner)
{
    setObjectName(QStringLiteral("TfmD9B"));
}

TfmDev *CreateTfmD9B(QWidget *owner)
{
    return new TfmD9B(owner);
}

} // namespace orvik
