/*
 * Sets up the input frames for DVB-T, DVB-S/S2, DVB-C and ASI. The three tuner frames take their
 * rows and gauges from TTunerFrameBase: the constructor makes the controls and InitTexts, called
 * afterwards, sets the captions. DVB-T and DVB-S leave their lists empty for the owner to fill,
 * while DVB-C fills its own list and can also load and read a parameter record by itself.
 */
#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"

#include "editors/core/frames_tuner_units.h"
#include "editors/frames/frame_choices.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace frames;

TfmDvbt::TfmDvbt(QWidget *parent)
    : TTunerFrameBase(QStringLiteral("gbDVBT"), parent)
{
    setObjectName(QStringLiteral("fmDvbt"));
    group->setTitle(QStringLiteral("DVB-T"));
    edtdvbtFreq = addEdit("edtdvbtFreq", QStringLiteral("M"), lbldvbtFreq);
    cbdvbtBandwidth = addChoice("cbdvbtBandwidth", lbldvbtBandwidth);
    cbdvbtTransMode = addChoice("cbdvbtTransMode", lbldvbtTransMode);
    addGauges();
}

void TfmDvbt::InitTexts()
{
    lbldvbtFreq->setText(Text(TextId::Frequency));
    lbldvbtBandwidth->setText(Text(TextId::Bandwidth));
    lbldvbtTransMode->setText(Text(TextId::TransportMode));
    InitGaugeTexts();
}

TfmDvbs::TfmDvbs(QWidget *parent)
    : TTunerFrameBase(QStringLiteral("gbDVBS"), parent)
{
    setObjectName(QStringLiteral("fmDvbs"));
    group->setTitle(QStringLiteral("DVB-S/S2"));
    edtdvbsSatFreq = addEdit("edtdvbsSatFreq", QStringLiteral("M"), lbldvbsSatFreq);
    edtdvbsLNBFreq = addEdit("edtdvbsLNBFreq", QStringLiteral("M"), lbldvbsLNBFreq);
    edtdvbsSymbolRate = addEdit("edtdvbsSymbolRate", QStringLiteral("K"), lbldvbsSymbolRate);
    // Set here and not in InitTexts, so a later InitTexts leaves this caption as it is.
    lbldvbsSymbolRate->setText(QStringLiteral("Symbol Rate"));
    cbdvbsVolLNB = addChoice("cbdvbsVolLNB", lbldvbsVolLNB);
    cbdvbs22KHz = addChoice("cbdvbs22KHz", lbldvbs22KHz);
    addGauges();
}

void TfmDvbs::InitTexts()
{
    lbldvbsSatFreq->setText(Text(TextId::Frequency));
    lbldvbs22KHz->setText(QStringLiteral("22KHz"));
    lbldvbsVolLNB->setText(Text(TextId::Polarization));
    lbldvbsLNBFreq->setText(QStringLiteral("LNB Frequency"));
    InitGaugeTexts();
}

// The numbers are the values kept in the record's selection1, not the QAM order: 64 QAM is stored
// as 2.
static FrameChoices DvbcConstellations()
{
    return {{QStringLiteral("16 QAM"), 0}, {QStringLiteral("32 QAM"), 1}, {QStringLiteral("64 QAM"), 2},
            {QStringLiteral("128 QAM"), 3}, {QStringLiteral("256 QAM"), 4}};
}

TfmDvbc::TfmDvbc(QWidget *parent)
    : TTunerFrameBase(QStringLiteral("gbDVBC"), parent)
{
    setObjectName(QStringLiteral("fmDvbc"));
    group->setTitle(QStringLiteral("DVB-C"));
    edtdvbcFreq = addEdit("edtdvbcFreq", QStringLiteral("M"), lbldvbcFreq);
    edtdvbcSymbolRate = addEdit("edtdvbcSymbolRate", QStringLiteral("K"), lbldvbcSymbolRate);
    cbdvbcConstellation = addChoice("cbdvbcConstellation", lbldvbcConstellation);
    addGauges();
}

void TfmDvbc::InitTexts()
{
    lbldvbcFreq->setText(Text(TextId::Frequency));
    lbldvbcConstellation->setText(Text(TextId::Constellation));
    lbldvbcSymbolRate->setText(Text(TextId::SymbolRate));
    // The constructor leaves this list without rows, so InitTexts has to come before SetParams for
    // a constellation to be selected.
    FillChoices(cbdvbcConstellation, DvbcConstellations());
    InitGaugeTexts();
}

void TfmDvbc::SetParams(const TTunerInputParams &params)
{
    SelectChoice(cbdvbcConstellation, params.selection1);
    edtdvbcSymbolRate->setText(QString::number(params.symbolRate));
    // GetParams must use the same scale, or a frequency would change on its way through the frame.
    edtdvbcFreq->setText(UnitsText(params.frequency, kDvbcOwnFrequencyScale));
}

void TfmDvbc::GetParams(TTunerInputParams &params) const
{
    // All three values are converted before the first is stored, so a text that raises an error
    // leaves params whole. The LNB frequency and selection2 have no control here and stay as they
    // were.
    const auto constellation = std::uint8_t(ChoiceValue(cbdvbcConstellation, params.selection1));
    const std::uint32_t symbolRate = WholeFromText(edtdvbcSymbolRate->text());
    const std::uint32_t frequency = UnitsFromText(edtdvbcFreq->text(), kDvbcOwnFrequencyScale);
    params.selection1 = constellation;
    params.symbolRate = symbolRate;
    params.frequency = frequency;
}

// ASI has no tuner settings here, so this is a plain QFrame with one label and no gauges.
TfmAsi::TfmAsi(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fmAsi"));
    auto *layout = new QVBoxLayout(this);
    lblAsi = new QLabel(QStringLiteral("ASI"), this);
    lblAsi->setObjectName(QStringLiteral("lblAsi"));
    layout->addWidget(lblAsi);
}

} // namespace orvik
