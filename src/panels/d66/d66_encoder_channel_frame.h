#pragma once

#include "panels/encoder4/encoder_channel_frame.h"

namespace orvik {

// One channel page of the four-channel H.264 encoder (type 0x66): the channel record, the
// channel's output resolution (kept in the common part of the main block) and its profile/level
// pair. The frame follows the device's hardware variant: the standard-definition variant (1)
// offers two resolutions, the high-definition variant (0x2001) fourteen, wider level ranges and an
// output-resolution choice.
class TfmD66EncoderCh : public TEncoderChannelFrame
{
    Q_OBJECT

public:
    explicit TfmD66EncoderCh(QWidget *parent = nullptr);

    // Builds the run-time UI once: captions, lists (first items), level ranges.
    void InitFrame();
    void ShowRecord(const QByteArray &record, std::int32_t outResolution,
                    const std::optional<panels::EncoderProfileLevel> &pair);
    // `outResolution` and `pair` come in as read; a list showing no row sends its value read.
    // Raises ConversionError (nothing changed) when a field does not convert.
    void CollectRecord(QByteArray &record, std::int32_t &outResolution, panels::EncoderProfileLevel &pair) const;
    // Adapts lists and ranges once per change of the variant's low 16 bits.
    void SetHardwareVariant(unsigned word);
    // The enable rules of the input mode.
    void ApplyInputMode();

    int rememberedVariant() const { return m_variant; }

private:
    int m_variant = -1000;
};

} // namespace orvik
