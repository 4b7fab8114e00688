/*
 * Builds a pass-through entry form from a profile and moves one item through it. Execute() loads
 * the item into the fields and runs the dialog; the OK handler checks the fields and stores them
 * in m_values; Execute() then copies them back. Rows the profile leaves out have null widgets,
 * which the later steps test for. The item changes only after result 1.
 */
#include "editors/programs/transparent_transmit_entry_dialog.h"

#include "editors/core/programs_field_check.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <limits>

namespace orvik {

namespace {

constexpr OutputChoice kIsdbChoices[] = {{"A", 0}, {"B", 1}};
// These values are bits, unlike the plain 0 and 1 above: "A,B" is 1 and 2 together.
constexpr OutputChoice kRoutingChoices[] = {{"A", 1}, {"B", 2}, {"A,B", 3}};

QString entryHex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// A span only points at its choices, so the arrays behind it must be static for profiles to keep
// it.
const std::span<const OutputChoice> kIsdbOutputChoices{kIsdbChoices};
const std::span<const OutputChoice> kRoutingOutputChoices{kRoutingChoices};

TransparentTransmitEntryDialog::TransparentTransmitEntryDialog(const TransparentTransmitProfile &profile,
                                                               QWidget *parent)
    : QDialog(parent), m_profile(profile)
{
    setWindowTitle(QString::fromUtf8("透明传输"));
    auto *layout = new QGridLayout(this);
    const auto edit = [this](const char *name, int length) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        return e;
    };
    lblInput = new QLabel(this);
    edtInChId = edit("edtInChId", profile.inputLength);
    lblInputRange = new QLabel(QString::fromUtf8(profile.inputRange), this);
    layout->addWidget(lblInput, 0, 0);
    layout->addWidget(edtInChId, 0, 1);
    layout->addWidget(lblInputRange, 0, 2);
    // Counts the rows in use so that optional ones leave no gap: the old PID lands in row 3 with
    // both output and layer, and in row 1 with neither.
    int row = 1;
    if (!profile.output.empty()) {
        lblOutput = new QLabel(this);
        edtOutChId = new QComboBox(this);
        edtOutChId->setObjectName(QStringLiteral("edtOutChId"));
        for (const OutputChoice &choice : profile.output)
            AddStringObject(edtOutChId, QString::fromUtf8(choice.text), choice.value);
        edtOutChId->setCurrentIndex(0);
        layout->addWidget(lblOutput, row, 0);
        layout->addWidget(edtOutChId, row, 1);
        ++row;
    }
    if (profile.layer) {
        lblOutLayer = new QLabel(this);
        edtOutLayer = edit("edtOutLayer", 10);
        lblLayerHint = new QLabel(QStringLiteral("1..3,4-Layer A PCR PID"), this);
        layout->addWidget(lblOutLayer, row, 0);
        layout->addWidget(edtOutLayer, row, 1);
        layout->addWidget(lblLayerHint, row, 2);
        ++row;
    }
    lblOldPid = new QLabel(this);
    edtOldPid = edit("edtOldPid", 4);
    lblNewPid = new QLabel(this);
    edtNewPid = edit("edtNewPid", 4);
    TKeyPress_Value16_Limit::instance().Bind(edtOldPid);
    TKeyPress_Value16_Limit::instance().Bind(edtNewPid);
    layout->addWidget(lblOldPid, row, 0);
    layout->addWidget(edtOldPid, row, 1);
    layout->addWidget(new QLabel(QString::fromUtf8(profile.pidRange), this), row, 2);
    ++row;
    layout->addWidget(lblNewPid, row, 0);
    layout->addWidget(edtNewPid, row, 1);
    layout->addWidget(new QLabel(QString::fromUtf8(profile.pidRange), this), row, 2);
    ++row;
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(btnOk, row, 1);
    layout->addWidget(btnCancel, row, 2);
    connect(btnOk, &QPushButton::clicked, this, &TransparentTransmitEntryDialog::btnOkClick);
    // Execute() takes any result but 1 as a refusal, so 2 leaves the item alone.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TransparentTransmitEntryDialog::InitTexts()
{
    lblInput->setText(Text(TextId::InputChannel));
    if (lblOutput)
        lblOutput->setText(Text(TextId::OutputChannel));
    lblOldPid->setText(Text(TextId::InputPidHex));
    lblNewPid->setText(Text(TextId::OutputPidHex));
    if (lblOutLayer)
        lblOutLayer->setText(Text(TextId::OutputLayerNumber));
}

// Reads every field into a local set first and asks for the outcome once at the end. The label
// texts go along as field names, so the captions should be set before the user can press OK.
void TransparentTransmitEntryDialog::btnOkClick()
{
    FieldCheck check;
    TransparentTransmitValues read;
    // The value is narrowed to a byte, so m_inputMax must not exceed 255.
    read.inputChannel = std::uint8_t(check.dec(edtInChId->text(), m_inputMin, m_inputMax, lblInput->text()));
    if (edtOutLayer)
        read.outputLayer = std::int32_t(check.dec(edtOutLayer->text(), std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max(), lblOutLayer->text()));
    // With no choice selected the output stays unset, and Execute() then keeps the item's own.
    if (edtOutChId && edtOutChId->currentIndex() >= 0)
        read.outputChannel = std::int32_t(SelectedObject(edtOutChId, 0xFFFFFFFF));
    // 0x1FFF is the largest value a 13-bit PID can hold.
    read.oldPid = std::uint16_t(check.hex(edtOldPid->text(), 0x1FFF, lblOldPid->text()));
    read.newPid = std::uint16_t(check.hex(edtNewPid->text(), 0x1FFF, lblNewPid->text()));
    if (!check.ok()) {
        ShowMessageBox(this, check.error(), windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        // The dialog stays open with the user's input, and m_values keeps what it held.
        return;
    }
    m_values = read;
    done(1);
}

bool TransparentTransmitEntryDialog::Execute(TTransparentTransmitItem &item)
{
    if (m_profile.initTextsOnExecute)
        InitTexts();
    // Comes after InitTexts(), which would otherwise overwrite the owner's caption.
    if (!m_inputCaption.isEmpty() && lblInput)
        lblInput->setText(m_inputCaption);
    edtInChId->setText(QString::number(item.inputChannel));
    // The layer is unsigned in the item but edited as signed: 0xFFFFFFFF shows as "-1" and is
    // converted back to 0xFFFFFFFF on the way out.
    if (edtOutLayer)
        edtOutLayer->setText(QString::number(std::int32_t(item.outputLayer)));
    // A negative output channel matches no choice, so the box is left as it stands.
    if (edtOutChId && item.outputChannel >= 0)
        SelectByObject(edtOutChId, item.outputChannel);
    edtOldPid->setText(entryHex4(item.oldPid));
    edtNewPid->setText(entryHex4(item.newPid));
    if (exec() != 1)
        return false;
    item.inputChannel = m_values.inputChannel;
    if (edtOutLayer)
        item.outputLayer = std::uint32_t(m_values.outputLayer);
    // An item that came in with a negative output channel keeps it, whatever the box shows.
    if (item.outputChannel >= 0 && m_values.outputChannel)
        item.outputChannel = *m_values.outputChannel;
    item.oldPid = m_values.oldPid;
    item.newPid = m_values.newPid;
    return true;
}

} // namespace orvik
