/*
 * Builds the controls for one channel's IP output and moves values between them and a channel
 * record through a block binder. The constructor only creates and lays out the named controls.
 * InitUI must run next, because it binds the fields and fills the list in which ShowMode looks for
 * a row. ShowRecord and ShowMode can be called apart because the packet mode travels as a byte
 * beside the record, while Read returns both together.
 */
#include "panels/da2/da2_output_param_frame.h"

#include "panels/core/da2_blocks.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/control_arrays.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace orvik {

using namespace panels;

// The binder gets `this` before any child control exists, so binding has to wait for InitUI.
TfmOutput_param::TfmOutput_param(QWidget *parent)
    : QFrame(parent), m_binder(this, kDA2OutputLayout)
{
    setObjectName(QStringLiteral("fmOutput_param"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    // Puts a label in column 0 of the current row without moving on; the `row++` of the control
    // beside it does that. The enable box has no caption and advances the row alone.
    auto caption = [&](QLabel *&label, const char *name) {
        label = MakeNamed<QLabel>(this, name);
        grid->addWidget(label, row, 0);
    };

    caption(m_macCaption, "lblMac");
    auto *macRow = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        auto *edit = MakeNamed<QLineEdit>(this, QStringLiteral("edtMac%1").arg(i + 1));
        edit->setMaxLength(2);
        edit->setMaximumWidth(32);
        macRow->addWidget(edit);
        edtMac[std::size_t(i)] = edit;
    }
    macRow->addStretch();
    grid->addLayout(macRow, row++, 1);

    caption(m_ipCaption, "lblDataIP");
    pnlDataIP = MakeNamed<QWidget>(this, "pnlDataIP");
    ipDataIP = MakeNamed<TIPEdit>(pnlDataIP, "ipDataIP");
    auto *ipFill = new QHBoxLayout(pnlDataIP);
    ipFill->setContentsMargins(0, 0, 0, 0);
    ipFill->addWidget(ipDataIP);
    grid->addWidget(pnlDataIP, row++, 1);

    caption(m_destCaption, "lblPortNumber");
    edtPortNumber = MakeNamed<QLineEdit>(this, "edtPortNumber");
    grid->addWidget(edtPortNumber, row++, 1);

    caption(m_sourceCaption, "lblSourcePort");
    edtSourcePort = MakeNamed<QLineEdit>(this, "edtSourcePort");
    grid->addWidget(edtSourcePort, row++, 1);

    chkIPOutEnable = MakeNamed<QCheckBox>(this, "chkIPOutEnable");
    grid->addWidget(chkIPOutEnable, row++, 1);

    caption(m_modeCaption, "lblTs_pkt_mode");
    cbTs_pkt_mode = MakeNamed<QComboBox>(this, "cbTs_pkt_mode");
    grid->addWidget(cbTs_pkt_mode, row++, 1);
    // `row` is now 6, one past the packet mode's row 5, so this empty row takes the spare height.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
}

void TfmOutput_param::InitUI()
{
    InitMacEdits(edtMac, edtMac[0], edtMac[1], edtMac[2], edtMac[3], edtMac[4], edtMac[5]);
    for (QLineEdit *edit : edtMac)
        TKeyPress_Value16_Limit::instance().Bind(edit);
    m_binder.Bind();
    BindEditExit(edtPortNumber, ExitPortRange);
    BindEditExit(edtSourcePort, ExitPortRange);

    m_macCaption->setText(QStringLiteral("Data IP MAC"));
    m_ipCaption->setText(QStringLiteral("Output IP"));
    m_destCaption->setText(QStringLiteral("Dest Port"));
    m_sourceCaption->setText(QStringLiteral("Source Port"));
    chkIPOutEnable->setText(QStringLiteral("Enable"));
    m_modeCaption->setText(QStringLiteral("TS PKT Mode"));
    // Blocks the list's signals until InitUI returns, so neither filling it nor choosing row 0
    // looks like an operator's choice.
    const QSignalBlocker quiet(cbTs_pkt_mode);
    FillStringsTable(cbTs_pkt_mode, kDA2PacketModes);
    cbTs_pkt_mode->setCurrentIndex(0);
}

void TfmOutput_param::Show(const QByteArray &record, std::uint8_t packetMode)
{
    ShowRecord(record);
    ShowMode(packetMode);
}

void TfmOutput_param::ShowRecord(const QByteArray &record)
{
    m_binder.Show(record);
}

void TfmOutput_param::ShowMode(std::uint8_t packetMode)
{
    SelectByObject(cbTs_pkt_mode, packetMode);
}

void TfmOutput_param::Read(QByteArray &record, std::uint8_t &packetMode, const QByteArray &read) const
{
    // Collecting into a local keeps the caller's record intact if a conversion throws.
    QByteArray collected;
    try {
        collected = m_binder.Collect(record, read);
    } catch (const ConversionError &error) {
        // The binder remembers which control failed; its layout row supplies the caption put
        // before the message. Without a caption the error passes on as it was.
        const TFieldRow *row = FindRow(kDA2OutputLayout, m_binder.failedControl());
        if (!row || !row->caption)
            throw;
        throw ConversionError(QStringLiteral("%1: %2").arg(QString::fromUtf8(row->caption), error.message()));
    }
    record = collected;
    // Reached only after every field converted. The mode on entry serves as the fallback when no
    // row is selected.
    packetMode = std::uint8_t(SelectedObject(cbTs_pkt_mode, packetMode));
}

} // namespace orvik
