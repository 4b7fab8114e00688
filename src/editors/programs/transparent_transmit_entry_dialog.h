#pragma once

#include "toolbox/transport/pid_lists.h"

#include <QtWidgets/QDialog>

#include <optional>
#include <span>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvik {

// One item of an output combo: its text and the device value it carries.
struct OutputChoice {
    const char *text;
    int value;
};

// What tells the pass-through entry dialogs apart; each named dialog is one row of these.
struct TransparentTransmitProfile {
    int inputLength;                      // characters of the input channel edit
    std::span<const OutputChoice> output; // empty: no output combo
    bool layer;                           // the ISDB output layer edit and its hint
    bool initTextsOnExecute;              // Execute sets the shared captions again first
    const char *inputRange;               // "(1..8)" or "(1~8)"
    const char *pidRange;                 // "(0x0000..0x1FFF)" or "(0x0000~0x1FFF)"
};

// The output choices of the ISDB dialogs: output A and output B.
extern const std::span<const OutputChoice> kIsdbOutputChoices;
// The output routing choices of TfrmTransparentTransmit: A, B and both.
extern const std::span<const OutputChoice> kRoutingOutputChoices;

// The values an entry dialog yields once every field has been read and checked.
struct TransparentTransmitValues {
    std::uint8_t inputChannel = 0;
    std::int32_t outputLayer = 0;
    std::optional<std::int32_t> outputChannel; // the chosen combo item's value, when there is a combo
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
};

// A modal dialog that edits one pass-through row: input channel, old and new PID, and on the
// devices that have them an output channel and an output layer. OK reads every field first; a
// text that does not convert or lies past its field (input channel above 255, PID above 0x1FFF)
// is refused with a message and the dialog stays open.
class TransparentTransmitEntryDialog : public QDialog
{
    Q_OBJECT

public:
    TransparentTransmitEntryDialog(const TransparentTransmitProfile &profile, QWidget *parent = nullptr);

    // Loads the item, shows the dialog and, on OK, writes the read values into it and returns true.
    // An item whose output channel is negative keeps it, and the combo's selection stays as it was.
    bool Execute(TTransparentTransmitItem &item);

    // The captions from the shared texts.
    virtual void InitTexts();

    // The owner's caption of the input channel; it stays when Execute sets the shared captions again.
    void SetInputCaption(const QString &caption) { m_inputCaption = caption; }

    // The input channels OK accepts (0..255 unless set).
    void SetInputChannelLimits(int minimum, int maximum)
    {
        m_inputMin = minimum;
        m_inputMax = maximum;
    }
    // The values read by the last OK.
    const TransparentTransmitValues &values() const { return m_values; }

    QLabel *lblInput = nullptr;
    QLabel *lblInputRange = nullptr;
    QLabel *lblOutput = nullptr;
    QLabel *lblOutLayer = nullptr;
    QLabel *lblLayerHint = nullptr;
    QLabel *lblOldPid = nullptr;
    QLabel *lblNewPid = nullptr;
    QLineEdit *edtInChId = nullptr;
    QComboBox *edtOutChId = nullptr;
    QLineEdit *edtOutLayer = nullptr;
    QLineEdit *edtOldPid = nullptr;
    QLineEdit *edtNewPid = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    const TransparentTransmitProfile &profile() const { return m_profile; }

private:
    void btnOkClick();

    TransparentTransmitProfile m_profile;
    TransparentTransmitValues m_values;
    QString m_inputCaption;
    int m_inputMin = 0;
    int m_inputMax = 0xFF;
};

} // namespace orvik
