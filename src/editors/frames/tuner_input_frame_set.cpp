/*
 * Makes the input frames of a channel on one tab and passes calls on to them. Make builds the
 * frames, sets their texts, hides all but DVB-C and fills the lists; Show and Read then hand the
 * stored pointers to the shared functions. The struct holds plain pointers, so copies of it refer
 * to the same widgets, which belong to the tab.
 */
#include "editors/frames/tuner_input_frame_set.h"

#include "editors/frames/d88_tuner_frames.h"
#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"
#include "editors/frames/tuner_input_frames.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

void tunerSetFill(QComboBox *combo, TextValueTable rows)
{
    // Filling and selecting would otherwise send index changes to connected slots; the block ends
    // with the function.
    const QSignalBlocker quiet(combo);
    FillStringsTable(combo, rows);
    combo->setCurrentIndex(0);
}

} // namespace

TTunerInputFrames TTunerInputFrames::Make(QWidget *tab)
{
    TTunerInputFrames set;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 4, 2, 2);
    set.dvbc = new TfmDvbc(tab);
    set.dvbs = new TfmDvbs(tab);
    set.dvbt = new TfmDvbt(tab);
    set.asi = new TfmAsi(tab);
    for (QWidget *frame : {static_cast<QWidget *>(set.dvbc), static_cast<QWidget *>(set.dvbs),
                           static_cast<QWidget *>(set.dvbt), static_cast<QWidget *>(set.asi)})
        layout->addWidget(frame);
    // The stretch takes the spare height, so the visible frame stays at the top of the tab.
    layout->addStretch();
    set.dvbc->InitTexts();
    set.dvbs->InitTexts();
    set.dvbt->InitTexts();
    set.asi->InitTexts();
    set.dvbs->hide();
    set.dvbt->hide();
    set.asi->hide();
    // Comes after InitTexts because TfmDvbc::InitTexts puts its own rows into the constellation
    // list; the shared table has to be applied last.
    tunerSetFill(set.dvbc->cbdvbcConstellation, kTunerDvbcConstellations);
    tunerSetFill(set.dvbs->cbdvbsVolLNB, kTunerLnbVoltages);
    tunerSetFill(set.dvbs->cbdvbs22KHz, kTuner22KHz);
    tunerSetFill(set.dvbt->cbdvbtBandwidth, kTunerDvbtBandwidths);
    tunerSetFill(set.dvbt->cbdvbtTransMode, kTunerDvbtTransModes);
    for (TTunerFrameBase *frame : {static_cast<TTunerFrameBase *>(set.dvbc), static_cast<TTunerFrameBase *>(set.dvbs),
                                   static_cast<TTunerFrameBase *>(set.dvbt)}) {
        frame->lblSignalQuality->setText(Text(TextId::SignalQuality));
        frame->lblSignalStrenth->setText(Text(TextId::SignalStrength));
    }
    return set;
}

void TTunerInputFrames::Show(std::uint8_t kind, const TTunerInputParams &params) const
{
    ShowTunerInputFrame(kind, dvbt, dvbc, dvbs, asi, params);
}

void TTunerInputFrames::Read(std::uint8_t kind, TTunerInputParams &params) const
{
    ReadTunerInputFrame(kind, dvbt, dvbc, dvbs, asi, params);
}

void TTunerInputFrames::ShowSignal(std::uint8_t strength, std::uint8_t quality) const
{
    // Hidden frames are updated too, so a frame shown later already has the latest readings.
    dvbc->ShowSignal(strength, quality);
    dvbs->ShowSignal(strength, quality);
    dvbt->ShowSignal(strength, quality);
}

} // namespace orvik
