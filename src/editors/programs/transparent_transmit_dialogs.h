#pragma once

// The named PID pass-through entry dialogs: each is one profile of TransparentTransmitEntryDialog.

#include "editors/programs/transparent_transmit_entry_dialog.h"

namespace orvik {

// Input channel, output A/B (values 0 and 1), output layer, old and new PID.
class TfrmD89TransparentTransmitTpl : public TransparentTransmitEntryDialog
{
    Q_OBJECT
public:
    explicit TfrmD89TransparentTransmitTpl(QWidget *parent = nullptr);
};

// The twin of TfrmD89TransparentTransmitTpl that the other ISDB panels use.
class TfrmIsdbTransparentTransmitTpl : public TransparentTransmitEntryDialog
{
    Q_OBJECT
public:
    explicit TfrmIsdbTransparentTransmitTpl(QWidget *parent = nullptr);
};

// Input channel (3 characters), output "1" or "2" (values 0 and 1), old and new PID; Execute sets
// the shared captions first.
class TfrmTransparentTransmitTpl : public TransparentTransmitEntryDialog
{
    Q_OBJECT
public:
    explicit TfrmTransparentTransmitTpl(QWidget *parent = nullptr);
};

// The template with the input channel shown but not editable and no output choice: the super
// encoder's pass-through rows.
class TfrmTransparentTransmit2 : public TfrmTransparentTransmitTpl
{
    Q_OBJECT
public:
    explicit TfrmTransparentTransmit2(QWidget *parent = nullptr);
};

// Input channel, old and new PID only; output channel and layer are never touched.
class TfrmTransparentTransmitTplIncludeInputport : public TransparentTransmitEntryDialog
{
    Q_OBJECT
public:
    explicit TfrmTransparentTransmitTplIncludeInputport(QWidget *parent = nullptr);
    void InitTexts() override;
};

// The multiplexer panels' row dialog: input channel, output routing A (1), B (2) or A,B (3), old
// and new PID. Owners show it with exec() and take values() after result 1.
class TfrmTransparentTransmit : public TransparentTransmitEntryDialog
{
    Q_OBJECT
public:
    explicit TfrmTransparentTransmit(QWidget *parent = nullptr);
    void InitTexts() override;
};

} // namespace orvik
