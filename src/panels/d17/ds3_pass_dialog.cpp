/*
 * Edits one pass-through entry in a modal dialog and writes entries into tree rows. The entry is
 * copied into the widgets, the operator changes them, and the widgets are read back into the entry
 * after OK. The same reading code runs twice: first into a throwaway entry to decide whether the
 * dialog may close, then into the caller's entry. Loading has to come before reading, because it
 * also records the channel used when no row is selected.
 */
#include "panels/d17/ds3_pass_dialog.h"

#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidgetItem>

namespace orvik {

namespace {

constexpr int kDs3MaxPid = 0x1FFF;

QString ds3PidText(std::uint16_t pid)
{
    // Pads to four digits, so PID 17 gives "0011" and 0x1abc gives "1ABC".
    return QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper();
}

std::uint16_t ds3PidValue(const QString &text, const QString &caption)
{
    const int value = HexTextToInt(text);
    // The check must precede the narrowing cast: 0x10010 would otherwise be cut to the
    // valid-looking PID 0x0010. "1FFF" passes, "2000" throws.
    if (value < 0 || value > kDs3MaxPid)
        throw ConversionError(QStringLiteral("%1 '%2' is out of range (0x0000..0x1FFF)").arg(caption, text));
    return std::uint16_t(value);
}

} // namespace

TfrmDs3QamMulPidPass::TfrmDs3QamMulPidPass(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("PID Pass"));
    auto *grid = new QGridLayout(this);
    lblInput = new QLabel(QStringLiteral("Input Channel"), this);
    lblInputPid = new QLabel(QStringLiteral("Input PID(0x)"), this);
    lblOutputPid = new QLabel(QStringLiteral("Output PID(0x)"), this);
    cbInputChannel = new QComboBox(this);
    cbInputChannel->setObjectName(QStringLiteral("cbInputChannel"));
    cbInputChannel->addItem(QStringLiteral("ASI"), 1);
    cbInputChannel->addItem(QStringLiteral("DS3"), 2);
    edtInputPid = new QLineEdit(this);
    edtInputPid->setObjectName(QStringLiteral("edtInputPid"));
    edtOutputPid = new QLineEdit(this);
    edtOutputPid->setObjectName(QStringLiteral("edtOutputPid"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    grid->addWidget(lblInput, 0, 0);
    grid->addWidget(cbInputChannel, 0, 1);
    grid->addWidget(lblInputPid, 1, 0);
    grid->addWidget(edtInputPid, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("(0x0000..0x1FFF)"), this), 1, 2);
    grid->addWidget(lblOutputPid, 2, 0);
    grid->addWidget(edtOutputPid, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("(0x0000..0x1FFF)"), this), 2, 2);
    grid->addWidget(btnOk, 3, 1);
    grid->addWidget(btnCancel, 3, 2);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // The probe is discarded; it only tests the entries, so the caller's item stays untouched
        // while the dialog is open.
        TTransparentTransmitItem probe;
        if (Take(probe))
            accept();
    });
}

void TfrmDs3QamMulPidPass::Load(const TTransparentTransmitItem &item)
{
    m_loadedChannel = item.inputChannel;
    SelectByObject(cbInputChannel, int(item.inputChannel));
    edtInputPid->setText(ds3PidText(item.oldPid));
    edtOutputPid->setText(ds3PidText(item.newPid));
}

bool TfrmDs3QamMulPidPass::Take(TTransparentTransmitItem &item)
{
    return GuardConversion(
        [this, &item] {
            // Both PIDs are converted before the first assignment, so a throw from either leaves
            // the item wholly unchanged.
            const std::uint16_t oldPid = ds3PidValue(edtInputPid->text(), QStringLiteral("Input PID"));
            const std::uint16_t newPid = ds3PidValue(edtOutputPid->text(), QStringLiteral("Output PID"));
            // With no row selected, for example after loading channel 3, the loaded number goes
            // back instead of turning into 1 or 2.
            item.inputChannel = std::uint8_t(SelectedObject(cbInputChannel, m_loadedChannel));
            item.oldPid = oldPid;
            item.newPid = newPid;
        },
        this);
}

bool TfrmDs3QamMulPidPass::Execute(TTransparentTransmitItem &item)
{
    Load(item);
    // Cancel returns here, before anything is written to the item.
    if (exec() != QDialog::Accepted)
        return false;
    return Take(item);
}

void Ds3ShowPassItem(QTreeWidgetItem *row, const TTransparentTransmitItem &item)
{
    row->setText(0, item.inputChannel == 1 ? QStringLiteral("ASI") : QStringLiteral("DS3"));
    // The prefix is added outside ds3PidText, whose toUpper would turn it into "0X".
    row->setText(1, QStringLiteral("0x") + ds3PidText(item.oldPid));
    row->setText(2, QStringLiteral("0x") + ds3PidText(item.newPid));
}

} // namespace orvik
