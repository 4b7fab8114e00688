/*
 * Supplies the shape that makes the shared TfmEncMux panel the four-channel 0x9A one; the
 * behaviour comes from that base class.
 */
#include "panels/d9a/d9a_four_channel_enc_mux_panel.h"

#include "panels/core/d9a_blocks.h"

namespace orvik {

namespace {

EncMuxShape d99Shape()
{
    EncMuxShape shape;
    shape.type = panels::kD9ADeviceType;
    shape.channels = panels::kD9AChannels;
    shape.channelLayout = &panels::kD9AChannelLayout;
    shape.commonLayout = &panels::kD9ACommonLayout;
    // One node more than there are encoder channels, so the list length is not the channel count.
    shape.channelNodes = {QStringLiteral("CH1"), QStringLiteral("CH2"), QStringLiteral("CH3"), QStringLiteral("CH4"),
                          QStringLiteral("CH5")};
    return shape;
}

} // namespace

TfmD99::TfmD99(QWidget *owner) : TfmEncMux(d99Shape(), owner)
{
    setObjectName(QStringLiteral("TfmD99"));
}

TfmDev *CreateTfmD99(QWidget *owner)
{
    return new TfmD99(owner);
}

} // namespace orvik
