/*
 * Drives the tuner input frames through two functions: one shows a record, the other reads the
 * controls back into it, and a kind number chooses the frame in both. Showing loads the DVB frames
 * whatever the kind and leaves at most one frame visible; reading takes only the frame of the kind
 * and leaves the record's other fields alone. The tests fix the unit of each frequency edit, the
 * rule that a list without a row keeps the record's value, and that a failed conversion writes
 * nothing.
 */
#include "editors/frames/frame_choices.h"
#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"
#include "editors/frames/tuner_input_frames.h"
#include "editors/frames/tuner_list_checks.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::frames::FrameChoices;

namespace {

// The four frames laid on one place, their lists filled as an owning panel fills them.
class TunerFrames : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        for (QWidget *frame : std::initializer_list<QWidget *>{&dvbt, &dvbc, &dvbs, &asi})
            frame->setParent(&place);
        dvbt.InitTexts();
        dvbc.InitTexts();
        dvbs.InitTexts();
        asi.InitTexts();
        // The texts come first, then the lists that an owner has to fill. The DVB-C constellation
        // list is not filled here: the tests find its rows in place after InitTexts.
        FillChoices(dvbt.cbdvbtBandwidth, FrameChoices{{QStringLiteral("8M"), 0}, {QStringLiteral("7M"), 1}, {QStringLiteral("6M"), 2}});
        FillChoices(dvbt.cbdvbtTransMode, FrameChoices{{QStringLiteral("2K"), 0}, {QStringLiteral("8K"), 1}});
        FillChoices(dvbs.cbdvbsVolLNB, FrameChoices{{QStringLiteral("13V"), 0}, {QStringLiteral("18V"), 1}});
        FillChoices(dvbs.cbdvbs22KHz, FrameChoices{{QStringLiteral("Off"), 0}, {QStringLiteral("On"), 1}});
        // isVisible() is true only while the parents are shown too, so without this shown() would
        // report false for every frame.
        place.show();
    }

    std::array<bool, 4> shown() const
    {
        return {dvbt.isVisible(), dvbc.isVisible(), dvbs.isVisible(), asi.isVisible()};
    }

    // Must stay declared before the frames: members are destroyed in reverse order, so the frames
    // go first and detach from their parent. A parent destroyed earlier would delete its children,
    // which are members here and not heap objects.
    QWidget place;
    TfmDvbt dvbt;
    TfmDvbc dvbc;
    TfmDvbs dvbs;
    TfmAsi asi;
};

} // namespace

TEST_F(TunerFrames, KindChoosesTheFrameAndEveryFrameIsLoaded)
{
    // In order: frequency, LNB frequency, symbol rate, the two list selections, and two bytes that
    // the read-back tests expect to stay unchanged.
    const TTunerInputParams params{474000, 10600, 6875, 1, 1, 0, 0};
    struct Case {
        std::uint8_t kind;
        std::array<bool, 4> shown; // DVB-T, DVB-C, DVB-S, ASI
    } const cases[] = {
        {0, {false, false, false, true}}, {1, {false, false, false, false}}, {2, {false, true, false, false}},
        {3, {false, false, true, false}}, {4, {false, false, true, false}},  {5, {true, false, false, false}},
        {6, {true, false, false, false}}, {7, {false, false, true, false}},  {8, {false, false, false, false}},
    };
    // The cases run on the same frames, so a row also checks that the frame shown by an earlier
    // row is hidden again, as DVB-C is when kind 3 follows kind 2.
    for (const Case &c : cases) {
        ShowTunerInputFrame(c.kind, &dvbt, &dvbc, &dvbs, &asi, params);
        EXPECT_EQ(shown(), c.shown) << int(c.kind);
    }

    ShowTunerInputFrame(1, &dvbt, &dvbc, &dvbs, &asi, params); // nothing shown, all loaded
    // The same frequency of 474000 reads differently in each frame: DVB-T divides by 1000 and
    // shows 474, DVB-C divides by 100 and shows 4740, DVB-S shows it undivided.
    EXPECT_EQ(dvbt.edtdvbtFreq->text(), QStringLiteral("474"));
    EXPECT_EQ(dvbt.cbdvbtBandwidth->currentText(), QStringLiteral("7M"));
    EXPECT_EQ(dvbt.cbdvbtTransMode->currentText(), QStringLiteral("8K"));
    EXPECT_EQ(dvbc.edtdvbcFreq->text(), QStringLiteral("4740"));     // units of 10 kHz
    EXPECT_EQ(dvbc.edtdvbcSymbolRate->text(), QStringLiteral("6875"));
    EXPECT_EQ(dvbc.cbdvbcConstellation->currentText(), QStringLiteral("32 QAM"));
    EXPECT_EQ(dvbs.edtdvbsSatFreq->text(), QStringLiteral("474000"));
    EXPECT_EQ(dvbs.edtdvbsLNBFreq->text(), QStringLiteral("10600"));
    EXPECT_EQ(dvbs.cbdvbsVolLNB->currentText(), QStringLiteral("18V"));

    // Kind 6 borrows the DVB-T frame under another title and without the transmission mode; the
    // return to kind 5 below must undo both.
    ShowTunerInputFrame(6, &dvbt, &dvbc, &dvbs, &asi, TTunerInputParams{47400, 0, 6875, 9, 0, 0, 0});
    EXPECT_EQ(dvbt.group->title(), QStringLiteral("ISDB-T"));
    EXPECT_FALSE(dvbt.cbdvbtTransMode->isVisible());
    EXPECT_FALSE(dvbt.lbldvbtTransMode->isVisible());
    EXPECT_EQ(dvbt.cbdvbtBandwidth->currentIndex(), -1); // a value no item carries shows no row
    EXPECT_EQ(dvbc.edtdvbcFreq->text(), QStringLiteral("474"));
    EXPECT_EQ(dvbt.edtdvbtFreq->text(), QStringLiteral("47.4"));
    ShowTunerInputFrame(5, &dvbt, &dvbc, &dvbs, &asi, params);
    EXPECT_EQ(dvbt.group->title(), QStringLiteral("DVB-T"));
    EXPECT_TRUE(dvbt.cbdvbtTransMode->isVisible());
}

TEST_F(TunerFrames, ReadBackConvertsUnitsExactly)
{
    // A different value in each field, so that a field written by mistake shows up in the
    // comparison.
    const TTunerInputParams start{1, 2, 3, 4, 5, 0xAA, 0xBB};
    TTunerInputParams p = start;

    dvbc.edtdvbcFreq->setText(QStringLiteral("474.5"));
    dvbc.edtdvbcSymbolRate->setText(QStringLiteral("6875"));
    dvbc.cbdvbcConstellation->setCurrentIndex(4);
    ReadTunerInputFrame(2, &dvbt, &dvbc, &dvbs, &asi, p);
    EXPECT_EQ(p, (TTunerInputParams{47450, 2, 6875, 4, 5, 0xAA, 0xBB}));
    // 64.1 has no exact binary form: as a double times 100 it falls just below 6410, and cutting
    // off the fraction would give 6409.
    dvbc.edtdvbcFreq->setText(QStringLiteral("64.1"));
    ReadTunerInputFrame(2, &dvbt, &dvbc, &dvbs, &asi, p);
    EXPECT_EQ(p.frequency, 6410u);

    p = start;
    dvbt.edtdvbtFreq->setText(QStringLiteral("474.5"));
    dvbt.cbdvbtBandwidth->setCurrentIndex(2);
    dvbt.cbdvbtTransMode->setCurrentIndex(-1);
    ReadTunerInputFrame(5, &dvbt, &dvbc, &dvbs, &asi, p);
    EXPECT_EQ(p, (TTunerInputParams{474500, 2, 3, 2, 5, 0xAA, 0xBB})); // no row: the record's mode

    p = start;
    dvbs.edtdvbsSatFreq->setText(QStringLiteral("12000"));
    dvbs.edtdvbsLNBFreq->setText(QStringLiteral("10600"));
    dvbs.edtdvbsSymbolRate->setText(QStringLiteral("27500"));
    dvbs.cbdvbsVolLNB->setCurrentIndex(1);
    dvbs.cbdvbs22KHz->setCurrentIndex(-1);
    ReadTunerInputFrame(7, &dvbt, &dvbc, &dvbs, &asi, p);
    // The DVB-S numbers go back unscaled; the 22 kHz list has no row chosen, so the second
    // selection keeps its 5.
    EXPECT_EQ(p, (TTunerInputParams{12000, 10600, 27500, 1, 5, 0xAA, 0xBB}));

    p = start;
    // Kinds 1 and 0 read nothing, although the edits still hold the numbers typed above.
    ReadTunerInputFrame(1, &dvbt, &dvbc, &dvbs, &asi, p);
    ReadTunerInputFrame(0, &dvbt, &dvbc, &dvbs, &asi, p);
    EXPECT_EQ(p, start);

    // Both frequency edits still hold valid numbers. The record must keep its old frequencies all
    // the same, so all the texts have to convert before the first field is written.
    dvbs.edtdvbsSymbolRate->setText(QStringLiteral("27.5k"));
    EXPECT_THROW(ReadTunerInputFrame(3, &dvbt, &dvbc, &dvbs, &asi, p), ConversionError);
    EXPECT_EQ(p, start); // nothing half-written
}

TEST_F(TunerFrames, AValueReadThatNoRowHoldsShowsNoRowAndGoesBackAsRead)
{
    const struct {
        TfmDvbt *dvbt;
        TfmDvbc *dvbc;
        TfmDvbs *dvbs;
    } frames{&dvbt, &dvbc, &dvbs};
    orvik::test::CheckTunerListsKeepTheValueRead(
        frames,
        [this](std::uint8_t kind, const TTunerInputParams &record) {
            ShowTunerInputFrame(kind, &dvbt, &dvbc, &dvbs, &asi, record);
        },
        [this](std::uint8_t kind, TTunerInputParams &record) {
            ReadTunerInputFrame(kind, &dvbt, &dvbc, &dvbs, &asi, record);
        });
}

TEST_F(TunerFrames, DvbcOwnParametersAreInKilohertz)
{
    EXPECT_EQ(dvbc.lbldvbcConstellation->text(), QStringLiteral("Constellation"));
    EXPECT_EQ(dvbc.lblSignalStrenth->text(), QStringLiteral("Signal Strength"));
    // The frame's own SetParams divides by 1000, while ShowTunerInputFrame divides by 100 for the
    // same edit: 474000 shows as 474 here and as 4740 there. A record for one route is wrong for
    // the other.
    dvbc.SetParams(TTunerInputParams{474000, 0, 6875, 4, 0, 0, 0});
    EXPECT_EQ(dvbc.cbdvbcConstellation->currentText(), QStringLiteral("256 QAM"));
    EXPECT_EQ(dvbc.edtdvbcFreq->text(), QStringLiteral("474"));

    // A constellation no row holds shows no row and goes back as read; a pick goes back as picked.
    TTunerInputParams p{474500, 77, 6875, 7, 9, 1, 2};
    dvbc.SetParams(p);
    EXPECT_EQ(dvbc.cbdvbcConstellation->currentIndex(), -1);
    EXPECT_EQ(dvbc.edtdvbcFreq->text(), QStringLiteral("474.5"));
    dvbc.edtdvbcFreq->setText(QStringLiteral("474.25"));
    dvbc.GetParams(p);
    // 474.25 comes back as 474250; the 7 that no row holds and the fields without a DVB-C control
    // stay as they were.
    EXPECT_EQ(p, (TTunerInputParams{474250, 77, 6875, 7, 9, 1, 2}));
    dvbc.cbdvbcConstellation->setCurrentIndex(1);
    dvbc.GetParams(p);
    EXPECT_EQ(p.selection1, 1);
    dvbc.edtdvbcFreq->setText(QStringLiteral("abc"));
    EXPECT_THROW(dvbc.GetParams(p), ConversionError);
}

TEST_F(TunerFrames, SignalGaugesShowTheBytes)
{
    dvbt.ShowSignal(80, 35);
    EXPECT_EQ(dvbt.ggeSignalStrenth->value(), 80);
    EXPECT_EQ(dvbt.ggeSignalQuality->value(), 35);
    // QProgressBar ignores a value outside its range, so the gauge must reach 255; with the
    // default maximum of 100 it would not take this value.
    dvbs.ShowSignal(255, 0);
    EXPECT_EQ(dvbs.ggeSignalStrenth->value(), 255);
    EXPECT_EQ(dvbs.lbldvbsVolLNB->text(), QStringLiteral("Polarization"));
    EXPECT_EQ(dvbt.lbldvbtTransMode->text(), QStringLiteral("Transport mode"));
}
