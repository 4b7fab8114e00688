/*
 * Builds the SDI encoder panel on the IP encoder's page: a constant profile hands the base
 * constructor the device type, block layout and request builder, and the subclass adds only its
 * object name.
 */
#include "panels/d62/tfm_sdi_encoder.h"

#include "panels/core/ip_encoder_blocks.h"

namespace orvik {

namespace {

const TfmIp_Encoder::Profile kSdiEncProfile{panels::kSdiEncoderType, panels::kSdiEncoderType,
                                            &panels::kSdiEncoderLayout, &panels::SdiEncoderRequests,
                                            panels::kSdiEncoderVbrAt, false};

} // namespace

TfmSDI_Encoder::TfmSDI_Encoder(QWidget *owner) : TfmIp_Encoder(owner, kSdiEncProfile)
{
    setObjectName(QStringLiteral("TfmSDI_Encoder"));
}

TfmDev *CreateTfmSDI_Encoder(QWidget *owner)
{
    return new TfmSDI_Encoder(owner);
}

} // namespace orvik
