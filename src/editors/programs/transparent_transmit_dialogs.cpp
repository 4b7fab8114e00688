/*
 * Defines the concrete pass-through dialogs as profiles of the common entry dialog, plus the
 * captions that differ. The profile fixes which rows exist, so a constructor or InitTexts() may
 * touch an optional label only if its profile creates it.
 */
#include "editors/programs/transparent_transmit_dialogs.h"

#include "toolbox/texts/language.h"

#include <QtWidgets/QLabel>

namespace orvik {

namespace {

// The value is one less than the text: choosing "2" stores 1.
constexpr OutputChoice kTemplateChoices[] = {{"1", 0}, {"2", 1}};

constexpr const char *kDotsInput = "(1..8)";
constexpr const char *kDotsPid = "(0x0000..0x1FFF)";

const TransparentTransmitProfile kIsdbProfile{2, kIsdbOutputChoices, true, false, kDotsInput, kDotsPid};
const TransparentTransmitProfile kTemplateProfile{3, kTemplateChoices, false, true, kDotsInput, kDotsPid};
const TransparentTransmitProfile kInputPortProfile{3, {}, false, true, kDotsInput, kDotsPid};
const TransparentTransmitProfile kRoutingProfile{2, kRoutingOutputChoices, false, false, "(1~8)", "(0x0000~0x1FFF)"};

} // namespace

TfrmD89TransparentTransmitTpl::TfrmD89TransparentTransmitTpl(QWidget *parent)
    : TransparentTransmitEntryDialog(kIsdbProfile, parent)
{
    // Execute() skips InitTexts() for this profile, so this caption stays until InitTexts() is
    // called and replaces it.
    lblOutLayer->setText(QStringLiteral("Output Layer Number"));
}

TfrmIsdbTransparentTransmitTpl::TfrmIsdbTransparentTransmitTpl(QWidget *parent)
    : TransparentTransmitEntryDialog(kIsdbProfile, parent)
{
    lblOutLayer->setText(QStringLiteral("Output Layer Number"));
}

TfrmTransparentTransmitTpl::TfrmTransparentTransmitTpl(QWidget *parent)
    : TransparentTransmitEntryDialog(kTemplateProfile, parent)
{
}

TfrmTransparentTransmit2::TfrmTransparentTransmit2(QWidget *parent) : TfrmTransparentTransmitTpl(parent)
{
    edtInChId->setEnabled(false);
    // The output box is hidden, not absent: Execute() and the OK handler still load and read it.
    lblOutput->setVisible(false);
    edtOutChId->setVisible(false);
    setWindowTitle(QStringLiteral("frmTransparentTransmit2"));
}

TfrmTransparentTransmitTplIncludeInputport::TfrmTransparentTransmitTplIncludeInputport(QWidget *parent)
    : TransparentTransmitEntryDialog(kInputPortProfile, parent)
{
}

// Execute() calls this. The profile has no output or layer row, so those labels must not be used
// here.
void TfrmTransparentTransmitTplIncludeInputport::InitTexts()
{
    lblInput->setText(Text(TextId::InputChannel));
    lblOldPid->setText(Text(TextId::InputPidHex));
    lblNewPid->setText(Text(TextId::OutputPidHex));
}

TfrmTransparentTransmit::TfrmTransparentTransmit(QWidget *parent)
    : TransparentTransmitEntryDialog(kRoutingProfile, parent)
{
}

// Execute() does not call this for the routing profile, so the owner must do so before showing the
// dialog.
void TfrmTransparentTransmit::InitTexts()
{
    lblInput->setText(Text(TextId::InputChannelNumber));
    lblOutput->setText(Text(TextId::OutputChannelNumber));
    lblOldPid->setText(Text(TextId::InputPidHex));
    lblNewPid->setText(Text(TextId::OutputPidHex));
    setWindowTitle(Text(TextId::PidPass));
}

} // namespace orvik
