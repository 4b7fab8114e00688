/*
 * Builds the dialog for one transport-stream entry and switches it between cable and satellite.
 * The constructor creates the controls, wires the buttons and sets the texts, but leaves both
 * combo boxes empty. A user of the dialog therefore calls PrepareCable or PrepareSatellite before
 * picking a modulation, since each refills that list and goes back to its first row.
 */
#include "editors/nit/tfrm_nit_editing.h"

#include "toolbox/texts/language.h"
#include "editors/nit/nit_key_filter.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace orvik {

namespace {
void fill(QComboBox *combo, TextValueTable rows)
{
    FillStringsTable(combo, rows);
    combo->setCurrentIndex(0);
}
} // namespace

TfrmNitEditing::TfrmNitEditing(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNitEditing"));
    auto *grid = new QGridLayout(this);
    // Each label is created here and stored through the reference, so a label member is unset
    // until its row call has run; InitTexts, which writes to all six, has to come after them.
    const auto row = [&](int r, QLabel *&label, QWidget *field, QLabel *unit = nullptr) {
        label = new QLabel(this);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
        if (unit)
            grid->addWidget(unit, r, 2);
    };
    edtTs_Id = new QLineEdit(this);
    edtOriginal_Network_Id = new QLineEdit(this);
    edtFreq = new QLineEdit(QStringLiteral("100"), this);
    edtSymbol_rate = new QLineEdit(QStringLiteral("6.875"), this);
    cbModu = new QComboBox(this);
    cbPolarization = new QComboBox(this);
    lblRf_Unit = new QLabel(QStringLiteral("MHz"), this);
    Label7 = new QLabel(QStringLiteral("MBound"), this);
    row(0, lblTs_Id, edtTs_Id);
    row(1, lblOriginalNetworkId, edtOriginal_Network_Id);
    row(2, lblFrequency, edtFreq, lblRf_Unit);
    row(3, lblSymbolRate, edtSymbol_rate, Label7);
    row(4, lblModulation, cbModu);
    row(5, lblPolarization, cbPolarization);
    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOk->setDefault(true);
    grid->addWidget(btnOk, 6, 1);
    grid->addWidget(btnCancel, 6, 2);
    NitKeyFilter::install(edtFreq, true);
    NitKeyFilter::install(edtSymbol_rate, true);
    // OK ends with 1 and Cancel with 2, while Escape gives QDialog's 0, so a caller has to compare
    // with 1 rather than test for non-zero.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    InitTexts();
}

void TfrmNitEditing::PrepareCable()
{
    fill(cbModu, CableModulationNames);
    lblRf_Unit->setText(QStringLiteral("Mhz"));
    // Hidden, not cleared: after an earlier PrepareSatellite the combo still holds its rows and
    // selection.
    lblPolarization->hide();
    cbPolarization->hide();
}

void TfrmNitEditing::PrepareSatellite()
{
    fill(cbModu, SatelliteModulationNames);
    fill(cbPolarization, PolarizationNames);
    lblRf_Unit->setText(QStringLiteral("Ghz"));
    lblPolarization->show();
    cbPolarization->show();
}

void TfrmNitEditing::InitTexts()
{
    setWindowTitle(Text(TextId::NitOperation));
    lblTs_Id->setText(Text(TextId::TsIdHex));
    lblOriginalNetworkId->setText(Text(TextId::OriginalNetworkIdHex));
    lblFrequency->setText(Text(TextId::Frequency));
    lblSymbolRate->setText(Text(TextId::SymbolRate));
    lblModulation->setText(Text(TextId::Modulation));
    lblPolarization->setText(Text(TextId::Polarization));
    btnOk->setText(Text(TextId::Ok));
    btnCancel->setText(Text(TextId::Cancel));
}

} // namespace orvik
