/*
 * Checks how tuner settings move between a TTunerInputParams record and the frames for DVB-C,
 * DVB-S, DVB-T and ASI inputs. Load fills the controls without being told a kind, ShowKind picks
 * the visible frame, and Read takes a kind and writes that frame's controls into the record passed
 * in. That record is both input and output: fields without a control, and list values no row could
 * show, have to survive in it. A second set, TD4DInputFrames, goes through the same list checks,
 * and its frames are also built on their own for their captions and parts.
 */
#include "editors/frames/d88_tuner_frames.h"
#include "editors/frames/tuner_list_checks.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class D88InputFramesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Captions and list rows are compared as English text, so the language is set before the
        // frames are made.
        SetLanguage(kLanguageEnglish);
        frames = TD88InputFrames::Make(&tab);
        // isVisible() is false for a child of a hidden window, so the test of ShowKind needs the
        // tab shown.
        tab.show();
    }

    QWidget tab;
    TD88InputFrames frames;
};

TEST_F(D88InputFramesTest, DvbsRecordShowsAndReadsBackUnchanged)
{
    // The last two values are reserved bytes that the frame does not show.
    const TTunerInputParams record{11775, 10600, 27500, 1, 0, 0xAA, 0x55};
    frames.ShowKind(3);
    frames.Load(record);
    EXPECT_EQ(frames.dvbs->edtdvbsSatFreq->text(), QStringLiteral("11775"));
    EXPECT_EQ(frames.dvbs->edtdvbsLNBFreq->text(), QStringLiteral("10600"));
    EXPECT_EQ(frames.dvbs->edtdvbsSymbolRate->text(), QStringLiteral("27500"));
    EXPECT_EQ(frames.dvbs->cbdvbsVolLNB->currentText(), QStringLiteral("Horizontal(18V)"));
    EXPECT_EQ(frames.dvbs->cbdvbs22KHz->currentText(), QStringLiteral("OFF"));

    // Kinds 3 and 4 are both read from the DVB-S frame.
    for (std::uint8_t kind : {3, 4}) {
        TTunerInputParams read{};
        // Read leaves the reserved bytes alone, so they are put in beforehand. The other fields
        // start at zero, and the nonzero ones can only be matched from the controls.
        read.reserved1 = 0xAA;
        read.reserved2 = 0x55;
        frames.Read(kind, read);
        EXPECT_EQ(read, record) << int(kind);
    }
}

TEST_F(D88InputFramesTest, DvbcFrequencyCountsTenKilohertz)
{
    // The record counts in 10 kHz and the edit in MHz: 47400 shows as 474, and 474.5 is read back
    // as 47450. The symbol rate is not scaled.
    TTunerInputParams record{47400, 0, 6875, 2, 0, 0, 0};
    frames.Load(record);
    EXPECT_EQ(frames.dvbc->edtdvbcFreq->text(), QStringLiteral("474"));
    EXPECT_EQ(frames.dvbc->cbdvbcConstellation->currentText(), QStringLiteral("64 QAM"));

    frames.dvbc->edtdvbcFreq->setText(QStringLiteral("474.5"));
    frames.dvbc->edtdvbcSymbolRate->setText(QStringLiteral("6900"));
    frames.Read(2, record);
    EXPECT_EQ(record.frequency, 47450u);
    EXPECT_EQ(record.symbolRate, 6900u);
    EXPECT_EQ(record.selection1, 2);
}

TEST_F(D88InputFramesTest, DvbtKeepsHiddenModeAndAnUnknownBandwidthShowsNoRowAndGoesBackAsRead)
{
    // Here the record counts in kHz, so 474000 shows as the same 474 that takes 47400 for DVB-C.
    // The 2 selects 8M; the 1 after it has to survive although the mode list is hidden.
    TTunerInputParams record{474000, 0, 0, 2, 1, 0, 0};
    frames.Load(record);
    EXPECT_EQ(frames.dvbt->edtdvbtFreq->text(), QStringLiteral("474"));
    EXPECT_EQ(frames.dvbt->cbdvbtBandwidth->currentText(), QStringLiteral("8M"));
    EXPECT_TRUE(frames.dvbt->cbdvbtTransMode->isHidden());
    TTunerInputParams read = record;
    frames.Read(5, read);
    EXPECT_EQ(read, record);

    // No bandwidth row stands for 9. The list shows no row, and Read has to leave the 9 in place
    // instead of storing something derived from index -1.
    record.selection1 = 9;
    frames.Load(record);
    EXPECT_EQ(frames.dvbt->cbdvbtBandwidth->currentIndex(), -1);
    frames.Read(5, record);
    EXPECT_EQ(record.selection1, 9);
}

// Both frame sets keep a value read that no row holds.
template <typename Frames>
void checkListsKeepTheValueRead(const Frames &frames)
{
    // The shared check reaches either frame set through two callbacks. Load has no use for the
    // kind, hence the unnamed parameter; Read needs it to choose the frame.
    orvik::test::CheckTunerListsKeepTheValueRead(
        frames, [&frames](std::uint8_t, const TTunerInputParams &record) { frames.Load(record); },
        [&frames](std::uint8_t kind, TTunerInputParams &record) { frames.Read(kind, record); });
}

TEST_F(D88InputFramesTest, AValueReadThatNoRowHoldsShowsNoRowAndGoesBackAsRead)
{
    checkListsKeepTheValueRead(frames);
}

TEST(D4DTunerFrames, AValueReadThatNoRowHoldsShowsNoRowAndGoesBackAsRead)
{
    SetLanguage(kLanguageEnglish);
    QWidget tab;
    // The frame set is a temporary that ends with this statement, so the callbacks that capture it
    // by reference must not be kept beyond the call.
    checkListsKeepTheValueRead(TD4DInputFrames::Make(&tab));
}

TEST_F(D88InputFramesTest, KindChoosesTheFrameAndOnlyTunerKindsAreRead)
{
    struct Case { std::uint8_t kind; QWidget *shown; };
    // Kinds 3 and 4 share a frame; for 1, 6 and 7 the four frames are hidden.
    const Case cases[] = {{0, frames.asi}, {1, nullptr}, {2, frames.dvbc}, {3, frames.dvbs},
                          {4, frames.dvbs}, {5, frames.dvbt}, {6, nullptr}, {7, nullptr}};
    // The seven values differ from each other and from those loaded next, so a write to any one
    // field would show.
    const TTunerInputParams record{1, 2, 3, 4, 5, 6, 7};
    // Edits that would change the record if read.
    frames.Load(TTunerInputParams{47400, 10600, 27500, 1, 1, 0, 0});
    for (const Case &c : cases) {
        frames.ShowKind(c.kind);
        for (QWidget *frame : {static_cast<QWidget *>(frames.dvbc), static_cast<QWidget *>(frames.dvbs),
                               static_cast<QWidget *>(frames.dvbt), static_cast<QWidget *>(frames.asi)})
            EXPECT_EQ(frame->isVisible(), frame == c.shown) << int(c.kind) << " " << frame->metaObject()->className();
        // Without a frame, or with the ASI frame, there is nothing to read, and the record has to
        // come back as it went in.
        if (!c.shown || c.shown == frames.asi) {
            TTunerInputParams read = record;
            frames.Read(c.kind, read);
            EXPECT_EQ(read, record) << int(c.kind);
        }
    }
}

TEST_F(D88InputFramesTest, BadTextIsRefusedNamingTheEditAndChangesNothing)
{
    const TTunerInputParams record{11775, 10600, 27500, 1, 0, 0, 0};
    frames.Load(record);
    // The cases are a fraction where only whole numbers are taken, a number one above the largest
    // 32-bit unsigned value (4294967295), letters, and empty text. The DVB-C frequency does accept
    // a fraction, such as 474.5.
    const struct { QLineEdit *edit; const char *text; std::uint8_t kind; } cases[] = {
        {frames.dvbs->edtdvbsLNBFreq, "10600.5", 3},
        {frames.dvbs->edtdvbsSymbolRate, "4294967296", 3},
        {frames.dvbc->edtdvbcFreq, "abc", 2},
        {frames.dvbt->edtdvbtFreq, "", 5},
    };
    for (const auto &c : cases) {
        const QString before = c.edit->text();
        c.edit->setText(QString::fromLatin1(c.text));
        TTunerInputParams read = record;
        try {
            frames.Read(c.kind, read);
            // Reached only if Read did not throw.
            ADD_FAILURE() << c.text << " was taken";
        } catch (const ConversionError &error) {
            EXPECT_FALSE(error.message().isEmpty());
            // The message has to carry a caption so that the operator can find the edit; either of
            // the two captions passes.
            EXPECT_TRUE(error.message().contains(QStringLiteral("Frequency")) ||
                        error.message().contains(QStringLiteral("Symbol Rate")))
                << error.message().toStdString();
        }
        // A refused Read leaves the caller's record as it was, with no field half taken over.
        EXPECT_EQ(read, record) << c.text;
        // The first two cases use the same frame. Without this, the bad LNB frequency would still
        // be there when the symbol rate is tried, and could cause the refusal instead.
        c.edit->setText(before);
    }
}

TEST_F(D88InputFramesTest, OnlyTheDvbcFrameTakesTheSharedProgramCaptions)
{
    // The comparison is exact, letter case included: that is how the shared captions are told from
    // the frames' own, such as PSI Parser from Psi Parser.
    EXPECT_EQ(frames.dvbc->lblPrgSel->text(), QStringLiteral("Prgram Select"));
    EXPECT_EQ(frames.dvbc->btnPsiParser->text(), QStringLiteral("PSI Parser"));
    for (const TD88ProgramSelect *part : {static_cast<TD88ProgramSelect *>(frames.dvbs),
                                          static_cast<TD88ProgramSelect *>(frames.dvbt),
                                          static_cast<TD88ProgramSelect *>(frames.asi)}) {
        EXPECT_EQ(part->lblPrgSel->text(), QStringLiteral("Program Select"));
        EXPECT_EQ(part->btnPsiParser->text(), QStringLiteral("Psi Parser"));
    }
    EXPECT_EQ(frames.dvbs->lbldvbsVolLNB->text(), QStringLiteral("Polarization"));
    EXPECT_EQ(frames.dvbc->lblSignalStrenth->text(), QStringLiteral("Signal Strength"));
    EXPECT_EQ(frames.dvbc->ggeSignalStrenth->maximum(), 100);
}

TEST(D4DTunerFrames, HaveNoProgramPartAndTheirOwnCaptions)
{
    SetLanguage(kLanguageEnglish);
    TfmD4DDvbs dvbs;
    dvbs.InitTexts();
    EXPECT_EQ(dvbs.lbldvbsSymbolRate->text(), QStringLiteral("Symbol Rate"));
    // findChild searches the whole tree below the frame, so null means there is no list widget at
    // any depth.
    EXPECT_EQ(dvbs.findChild<QListWidget *>(), nullptr);
    TfmD4DDvbc dvbc;
    dvbc.InitTexts();
    EXPECT_EQ(dvbc.cbdvbcConstellation->count(), 0); // the owner fills it
    EXPECT_TRUE(dvbc.lblSignalStrenth->text().isEmpty());
    // InitTexts is not called for this one: the caption is there once the frame is constructed.
    TfmD4DAsi asi;
    EXPECT_EQ(asi.Label1->text(), QStringLiteral("ASI"));
    EXPECT_EQ(asi.Label1->objectName(), QStringLiteral("Label1"));
}

} // namespace
