/*
 * Moves a tuner parameter record between its fields and the controls of the input frames, with
 * TunerFrameForKind choosing the frame. Showing makes at most one frame visible but loads all
 * three tuner frames; reading takes values from the chosen frame alone. Since selection1 means
 * something different in each tuner frame, the kind used for reading must be the one shown.
 */
#include "editors/frames/tuner_input_frames.h"

#include "editors/core/frames_tuner_units.h"
#include "editors/frames/frame_choices.h"
#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace orvik {

using namespace frames;

void ShowTunerInputFrame(std::uint8_t kind, TfmDvbt *dvbt, TfmDvbc *dvbc, TfmDvbs *dvbs, TfmAsi *asi,
                         const TTunerInputParams &params)
{
    // Hiding all four first means that a kind without a frame leaves nothing visible.
    dvbt->hide();
    dvbc->hide();
    dvbs->hide();
    asi->hide();
    switch (TunerFrameForKind(kind)) {
    case TunerFrame::Asi:
        asi->show();
        break;
    case TunerFrame::Dvbc:
        dvbc->show();
        break;
    case TunerFrame::Dvbs:
        dvbs->show();
        break;
    case TunerFrame::Dvbt:
    case TunerFrame::Isdbt: {
        // ISDB-T borrows the DVB-T frame, so the title and the mode row are set both ways;
        // otherwise a change from ISDB-T back to DVB-T would keep the mode row hidden.
        const bool dvbtKind = TunerFrameForKind(kind) == TunerFrame::Dvbt;
        dvbt->group->setTitle(dvbtKind ? QStringLiteral("DVB-T") : QStringLiteral("ISDB-T"));
        dvbt->lbldvbtTransMode->setVisible(dvbtKind);
        dvbt->cbdvbtTransMode->setVisible(dvbtKind);
        dvbt->show();
        break;
    }
    case TunerFrame::None:
        break;
    }

    // Loading does not depend on the kind. A selection1 of 2, for instance, is looked up in the
    // LNB, constellation and bandwidth lists alike, though it has a meaning only for the current
    // kind.
    dvbs->edtdvbsSatFreq->setText(UnitsText(params.frequency, kDvbsFrequencyScale));
    dvbs->edtdvbsLNBFreq->setText(QString::number(params.lnbFrequency));
    dvbs->edtdvbsSymbolRate->setText(QString::number(params.symbolRate));
    SelectChoice(dvbs->cbdvbsVolLNB, params.selection1);
    SelectChoice(dvbs->cbdvbs22KHz, params.selection2);

    dvbc->edtdvbcFreq->setText(UnitsText(params.frequency, kDvbcFrequencyScale));
    dvbc->edtdvbcSymbolRate->setText(QString::number(params.symbolRate));
    SelectChoice(dvbc->cbdvbcConstellation, params.selection1);

    SelectChoice(dvbt->cbdvbtBandwidth, params.selection1);
    SelectChoice(dvbt->cbdvbtTransMode, params.selection2);
    dvbt->edtdvbtFreq->setText(UnitsText(params.frequency, kDvbtFrequencyScale));
}

void ReadTunerInputFrame(std::uint8_t kind, const TfmDvbt *dvbt, const TfmDvbc *dvbc, const TfmDvbs *dvbs,
                         const TfmAsi *, TTunerInputParams &params)
{
    // Everything is converted first, so a text that is not a number leaves the record whole. A
    // choice showing no row (a value read that none of its rows holds) gives back the record's value.
    TTunerInputParams read = params;
    switch (TunerFrameForKind(kind)) {
    case TunerFrame::Dvbc:
        // The LNB frequency and selection2 keep the values copied from params, as DVB-C has no
        // controls for them.
        read.selection1 = std::uint8_t(ChoiceValue(dvbc->cbdvbcConstellation, params.selection1));
        read.symbolRate = WholeFromText(dvbc->edtdvbcSymbolRate->text());
        read.frequency = UnitsFromText(dvbc->edtdvbcFreq->text(), kDvbcFrequencyScale);
        break;
    case TunerFrame::Dvbs:
        read.frequency = WholeFromText(dvbs->edtdvbsSatFreq->text());
        read.lnbFrequency = WholeFromText(dvbs->edtdvbsLNBFreq->text());
        read.symbolRate = WholeFromText(dvbs->edtdvbsSymbolRate->text());
        read.selection1 = std::uint8_t(ChoiceValue(dvbs->cbdvbsVolLNB, params.selection1));
        read.selection2 = std::uint8_t(ChoiceValue(dvbs->cbdvbs22KHz, params.selection2));
        break;
    case TunerFrame::Dvbt:
    case TunerFrame::Isdbt:
        read.selection1 = std::uint8_t(ChoiceValue(dvbt->cbdvbtBandwidth, params.selection1));
        // For ISDB-T the mode list is hidden but still read: it gives back the value loaded into
        // it, or the record's own when no row is shown.
        read.selection2 = std::uint8_t(ChoiceValue(dvbt->cbdvbtTransMode, params.selection2));
        read.frequency = UnitsFromText(dvbt->edtdvbtFreq->text(), kDvbtFrequencyScale);
        break;
    case TunerFrame::Asi:
    case TunerFrame::None:
        return;
    }
    // Reached only after all conversions have worked, so the record changes in one step.
    params = read;
}

} // namespace orvik
