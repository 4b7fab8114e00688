#pragma once

#include "panels/encoder4/encoder_channel_frame.h"

namespace orvik {

// One channel page of the four-channel H.264 encoder with IP output (type 0x87): its own lists, a
// 16-bit audio format, no audio gain and no output resolution. The picture levels are carried but
// not shown; the input and field modes are shown only.
class TfmD87Ch : public TEncoderChannelFrame
{
    Q_OBJECT

public:
    explicit TfmD87Ch(QWidget *parent = nullptr);

    void InitFrame();
    void ShowRecord(const QByteArray &record, const std::optional<panels::EncoderProfileLevel> &pair);
    // Raises ConversionError (nothing changed) when a field does not convert.
    void CollectRecord(QByteArray &record, panels::EncoderProfileLevel &pair) const;
    void ApplyResolution();
};

} // namespace orvik
