/*
 * Builds the tuner frames of the 0x4D and 0x88 sets and carries one input's TTunerInputParams into
 * and out of them. Make puts four frames on a tab and has to come first, since the other methods
 * use its pointers. ShowKind then shows the frame that fits the input's kind, Load writes the
 * record into the three tuner frames whatever the kind, and Read takes back the fields of the
 * given kind alone. The frames share the record's fields: selection1 is a constellation, an LNB
 * voltage or a bandwidth, depending on the frame.
 */
#include "editors/frames/d88_tuner_frames.h"

#include "editors/core/frames_tuner_units.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtGui/QFont>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <type_traits>

namespace orvik {

namespace {

// The gauges of these frames show a percentage.
void d88TunerGaugeRange(TTunerFrameBase *frame)
{
    frame->ggeSignalStrenth->setRange(0, 100);
    frame->ggeSignalQuality->setRange(0, 100);
}

// The program check list and the PSI button, below what the frame already holds.
void d88AddProgramSelect(QWidget *frame, TD88ProgramSelect &part)
{
    // The layout the frame already has is reused, which puts the list below the existing controls;
    // a frame without one gets a new one.
    auto *layout = qobject_cast<QVBoxLayout *>(frame->layout());
    if (!layout)
        layout = new QVBoxLayout(frame);
    part.lblPrgSel = new QLabel(QStringLiteral("Program Select"), frame);
    part.lblPrgSel->setObjectName(QStringLiteral("lblPrgSel"));
    part.chkbPrgSel = new QListWidget(frame);
    part.chkbPrgSel->setObjectName(QStringLiteral("chkbPrgSel"));
    part.btnPsiParser = new QPushButton(QStringLiteral("Psi Parser"), frame);
    part.btnPsiParser->setObjectName(QStringLiteral("btnPsiParser"));
    layout->addWidget(part.lblPrgSel);
    layout->addWidget(part.chkbPrgSel);
    layout->addWidget(part.btnPsiParser);
}

void d88FillList(QComboBox *combo, TextValueTable rows)
{
    // Keeps the combo's index signals from its handlers while the rows go in and row 0 is
    // selected; the blocker ends with the function.
    const QSignalBlocker quiet(combo);
    FillStringsTable(combo, rows);
    combo->setCurrentIndex(0);
}

// The row picked, or the value read when the list shows no row.
std::uint8_t d88SelectedByte(const QComboBox *combo, std::uint8_t valueRead)
{
    // The row's value is cut to a byte, so the tables used here must stay within 0 to 255.
    return std::uint8_t(SelectedObject(combo, valueRead));
}

// A conversion error of an edit, with the edit's caption (or name) in front.
[[noreturn]] void d88RethrowNamed(const ConversionError &error, const QLineEdit *edit, const QLabel *caption)
{
    // The caption is read when the error occurs, so the message carries the text shown at that
    // moment, as in "Frequency: ...". A missing or blank caption falls back to the object name,
    // such as edtdvbcFreq.
    QString name = caption ? caption->text().trimmed() : QString();
    if (name.isEmpty())
        name = edit->objectName();
    throw ConversionError(QStringLiteral("%1: %2").arg(name, error.message()));
}

std::uint32_t d88WholeOf(const QLineEdit *edit, const QLabel *caption)
{
    try {
        return frames::WholeFromText(edit->text());
    } catch (const ConversionError &error) {
        // Does not return, so nothing has to follow the catch.
        d88RethrowNamed(error, edit, caption);
    }
}

std::uint32_t d88UnitsOf(const QLineEdit *edit, int scale, const QLabel *caption)
{
    try {
        return frames::UnitsFromText(edit->text(), scale);
    } catch (const ConversionError &error) {
        d88RethrowNamed(error, edit, caption);
    }
}

} // namespace

// ---- 0x4D set ------------------------------------------------------------------------------------

TfmD4DDvbc::TfmD4DDvbc(QWidget *parent)
    : TfmDvbc(parent)
{
    // The base constructor has run by now, so the gauges exist.
    d88TunerGaugeRange(this);
}

void TfmD4DDvbc::InitTexts()
{
    lbldvbcFreq->setText(Text(TextId::Frequency));
    lbldvbcConstellation->setText(Text(TextId::Constellation));
    lbldvbcSymbolRate->setText(Text(TextId::SymbolRate));
}

TfmD4DDvbs::TfmD4DDvbs(QWidget *parent)
    : TTunerFrameBase(QStringLiteral("gbDVBS"), parent)
{
    setObjectName(QStringLiteral("fmDvbs"));
    group->setTitle(QStringLiteral("DVB-S/S2"));
    // addEdit returns the edit and hands its caption label back through the last argument; the
    // labels are usable only after these calls.
    edtdvbsSatFreq = addEdit("edtdvbsSatFreq", QStringLiteral("M"), lbldvbsSatFreq);
    edtdvbsSymbolRate = addEdit("edtdvbsSymbolRate", QStringLiteral("K"), lbldvbsSymbolRate);
    // initCommonTexts leaves this caption out, so it gets a text here that InitTexts later
    // replaces.
    lbldvbsSymbolRate->setText(QStringLiteral("Symbol Rate"));
    cbdvbsVolLNB = addChoice("cbdvbsVolLNB", lbldvbsVolLNB);
    cbdvbs22KHz = addChoice("cbdvbs22KHz", lbldvbs22KHz);
    edtdvbsLNBFreq = addEdit("edtdvbsLNBFreq", QStringLiteral("M"), lbldvbsLNBFreq);
    // Has to come before the range call, which dereferences the two gauges.
    addGauges();
    d88TunerGaugeRange(this);
}

void TfmD4DDvbs::initCommonTexts()
{
    lbldvbsSatFreq->setText(Text(TextId::Frequency));
    lbldvbs22KHz->setText(QStringLiteral("22KHz"));
    lbldvbsVolLNB->setText(QStringLiteral("Polarization"));
    lbldvbsLNBFreq->setText(QStringLiteral("LNB Frequency"));
}

void TfmD4DDvbs::InitTexts()
{
    initCommonTexts();
    lbldvbsSymbolRate->setText(Text(TextId::SymbolRate));
}

TfmD4DDvbt::TfmD4DDvbt(QWidget *parent)
    : TfmDvbt(parent)
{
    // Hidden, not removed: the lists, Load and Read still use this combo, and the 0x4D ShowKind
    // shows it again for DVB-T.
    lbldvbtTransMode->hide();
    cbdvbtTransMode->hide();
    d88TunerGaugeRange(this);
}

TfmD4DAsi::TfmD4DAsi(QWidget *parent)
    : TfmAsi(parent)
{
    // A second name for the base class's label, not a new widget; the object name, alignment and
    // font set below therefore change lblAsi.
    Label1 = lblAsi;
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont font = Label1->font();
    font.setPointSize(28);
    font.setBold(true);
    Label1->setFont(font);
}

// ---- 0x88 set ------------------------------------------------------------------------------------

TfmD88Dvbc::TfmD88Dvbc(QWidget *parent)
    : TfmD4DDvbc(parent)
{
    // The frame is passed twice: as the parent of the new widgets and as the TD88ProgramSelect
    // that keeps the pointers to them.
    d88AddProgramSelect(this, *this);
}

void TfmD88Dvbc::InitTexts()
{
    TfmD4DDvbc::InitTexts();
    // These two gauge captions hold until makeInputFrames sets the translated ones after this
    // call.
    lblSignalStrenth->setText(QStringLiteral("Signal Strength"));
    lblSignalQuality->setText(QStringLiteral("Signal Quality"));
    lblPrgSel->setText(Text(TextId::PrgramSelect));
    btnPsiParser->setText(Text(TextId::PsiParser));
}

TfmD88Dvbs::TfmD88Dvbs(QWidget *parent)
    : TfmD4DDvbs(parent)
{
    d88AddProgramSelect(this, *this);
}

TfmD88Dvbt::TfmD88Dvbt(QWidget *parent)
    : TfmD4DDvbt(parent)
{
    d88AddProgramSelect(this, *this);
}

TfmD88Asi::TfmD88Asi(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fmAsi"));
    // Installs itself on the frame, so d88AddProgramSelect finds it and adds to it. This frame
    // holds the program list and button but no tuner controls or gauges.
    new QVBoxLayout(this);
    d88AddProgramSelect(this, *this);
}

// ---- Lists ---------------------------------------------------------------------------------------

void FillTunerLists(TfmDvbc *frame)
{
    // Takes the base class, so the DVB-C frames of both sets come through this overload; the other
    // two work the same way.
    d88FillList(frame->cbdvbcConstellation, kTunerDvbcConstellations);
}

void FillTunerLists(TfmD4DDvbs *frame)
{
    d88FillList(frame->cbdvbsVolLNB, kTunerLnbVoltages);
    d88FillList(frame->cbdvbs22KHz, kTuner22KHz);
}

void FillTunerLists(TfmDvbt *frame)
{
    d88FillList(frame->cbdvbtBandwidth, kTunerDvbtBandwidths);
    d88FillList(frame->cbdvbtTransMode, kTunerDvbtTransModes);
}

// ---- The four frames of one 0x88 input -----------------------------------------------------------

D88InputFrame D88FrameForKind(std::uint8_t kind)
{
    // Kinds 3 and 4 share the satellite frame. Kind 1 and those above 5 have no frame, so ShowKind
    // leaves the tab blank and Read changes nothing.
    switch (kind) {
    case 0:
        return D88InputFrame::Asi;
    case 2:
        return D88InputFrame::Dvbc;
    case 3:
    case 4:
        return D88InputFrame::Dvbs;
    case 5:
        return D88InputFrame::Dvbt;
    default:
        return D88InputFrame::None;
    }
}

namespace {

// Makes the four frames of one input on `tab`, one above the other, with their texts and lists;
// the DVB-C frame shows. Returns the tab's layout.
template <class Set>
QVBoxLayout *makeInputFrames(Set &set, QWidget *tab)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 4, 2, 2);
    // The class to create comes from the pointer type declared in Set, so one template serves both
    // sets. The tab becomes the parent and deletes the frames with itself.
    set.dvbc = new std::remove_pointer_t<decltype(set.dvbc)>(tab);
    set.dvbs = new std::remove_pointer_t<decltype(set.dvbs)>(tab);
    set.dvbt = new std::remove_pointer_t<decltype(set.dvbt)>(tab);
    set.asi = new std::remove_pointer_t<decltype(set.asi)>(tab);
    // The casts give the list a single element type; without them the four frame classes would not
    // deduce to one.
    for (QWidget *frame : {static_cast<QWidget *>(set.dvbc), static_cast<QWidget *>(set.dvbs),
                           static_cast<QWidget *>(set.dvbt), static_cast<QWidget *>(set.asi)})
        layout->addWidget(frame);
    set.dvbc->InitTexts();
    set.dvbs->InitTexts();
    set.dvbt->InitTexts();
    set.asi->InitTexts();
    set.dvbs->hide();
    set.dvbt->hide();
    set.asi->hide();
    // The rows have to be in before the first Load, which picks them by value.
    FillTunerLists(set.dvbc);
    FillTunerLists(set.dvbs);
    FillTunerLists(set.dvbt);
    // Runs after InitTexts so that these captions win over the fixed English ones set there. The
    // ASI frame is left out because the 0x88 one is a plain QFrame without gauges.
    for (TTunerFrameBase *frame : {static_cast<TTunerFrameBase *>(set.dvbc), static_cast<TTunerFrameBase *>(set.dvbs),
                                   static_cast<TTunerFrameBase *>(set.dvbt)}) {
        frame->lblSignalQuality->setText(Text(TextId::SignalQuality));
        frame->lblSignalStrenth->setText(Text(TextId::SignalStrength));
    }
    return layout;
}

} // namespace

TD88InputFrames TD88InputFrames::Make(QWidget *tab)
{
    // The set holds plain pointers to widgets the tab owns, so copying it on return is cheap and
    // copies no frame.
    TD88InputFrames set;
    makeInputFrames(set, tab);
    return set;
}

void TD88InputFrames::ShowKind(std::uint8_t kind) const
{
    // Hiding the four first means at most one shows afterwards, whichever was visible before.
    dvbc->hide();
    dvbs->hide();
    dvbt->hide();
    asi->hide();
    switch (D88FrameForKind(kind)) {
    case D88InputFrame::Asi:
        asi->show();
        break;
    case D88InputFrame::Dvbc:
        dvbc->show();
        break;
    case D88InputFrame::Dvbs:
        dvbs->show();
        break;
    case D88InputFrame::Dvbt:
        dvbt->show();
        break;
    case D88InputFrame::None:
        break;
    }
}

void TD88InputFrames::Load(const TTunerInputParams &params) const
{
    // The three frames are filled together, so a change of kind can show another frame without a
    // new Load. The satellite frame shows the frequency as a plain whole number, while cable and
    // terrestrial show the same field with decimals.
    dvbs->edtdvbsSatFreq->setText(QString::number(params.frequency));
    dvbs->edtdvbsLNBFreq->setText(QString::number(params.lnbFrequency));
    dvbs->edtdvbsSymbolRate->setText(QString::number(params.symbolRate));
    SelectByObject(dvbs->cbdvbsVolLNB, params.selection1);
    SelectByObject(dvbs->cbdvbs22KHz, params.selection2);

    dvbc->edtdvbcFreq->setText(frames::UnitsText(params.frequency, frames::kDvbcFrequencyScale));
    dvbc->edtdvbcSymbolRate->setText(QString::number(params.symbolRate));
    SelectByObject(dvbc->cbdvbcConstellation, params.selection1);

    dvbt->edtdvbtFreq->setText(frames::UnitsText(params.frequency, frames::kDvbtFrequencyScale));
    SelectByObject(dvbt->cbdvbtBandwidth, params.selection1);
    SelectByObject(dvbt->cbdvbtTransMode, params.selection2);
}

void TD88InputFrames::Read(std::uint8_t kind, TTunerInputParams &params) const
{
    // Everything converts first, so a bad text leaves the record whole.
    TTunerInputParams read = params;
    // Each case replaces just the fields its frame edits. A DVB-C read, for instance, leaves
    // lnbFrequency and selection2 as they came in.
    switch (D88FrameForKind(kind)) {
    case D88InputFrame::Dvbc:
        read.selection1 = d88SelectedByte(dvbc->cbdvbcConstellation, params.selection1);
        read.symbolRate = d88WholeOf(dvbc->edtdvbcSymbolRate, dvbc->lbldvbcSymbolRate);
        read.frequency = d88UnitsOf(dvbc->edtdvbcFreq, frames::kDvbcFrequencyScale, dvbc->lbldvbcFreq);
        break;
    case D88InputFrame::Dvbs:
        read.frequency = d88WholeOf(dvbs->edtdvbsSatFreq, dvbs->lbldvbsSatFreq);
        read.lnbFrequency = d88WholeOf(dvbs->edtdvbsLNBFreq, dvbs->lbldvbsLNBFreq);
        read.symbolRate = d88WholeOf(dvbs->edtdvbsSymbolRate, dvbs->lbldvbsSymbolRate);
        read.selection1 = d88SelectedByte(dvbs->cbdvbsVolLNB, params.selection1);
        read.selection2 = d88SelectedByte(dvbs->cbdvbs22KHz, params.selection2);
        break;
    case D88InputFrame::Dvbt:
        read.selection1 = d88SelectedByte(dvbt->cbdvbtBandwidth, params.selection1);
        // This list stays hidden in the 0x88 set, so the user cannot change it and the mode goes
        // back as Load selected it, or as read when no row matched.
        read.selection2 = d88SelectedByte(dvbt->cbdvbtTransMode, params.selection2);
        read.frequency = d88UnitsOf(dvbt->edtdvbtFreq, frames::kDvbtFrequencyScale, dvbt->lbldvbtFreq);
        break;
    // No tuner settings to take: the record stays as it is and no edit is converted, so a bad text
    // in a hidden frame raises no error.
    case D88InputFrame::Asi:
    case D88InputFrame::None:
        return;
    }
    params = read;
}

void TD88InputFrames::ShowSignal(std::uint8_t strength, std::uint8_t quality) const
{
    // The hidden frames are updated too, so one that is shown later has the current reading.
    dvbc->ShowSignal(strength, quality);
    dvbs->ShowSignal(strength, quality);
    dvbt->ShowSignal(strength, quality);
}

QListWidget *TD88InputFrames::programList(int index) const
{
    // The index follows the order of the frames on the tab and is not a kind: index 2 is the DVB-T
    // list, while kind 2 is DVB-C. Any value other than 0, 1 or 2 gives the ASI list.
    switch (index) {
    case 0:
        return dvbc->chkbPrgSel;
    case 1:
        return dvbs->chkbPrgSel;
    case 2:
        return dvbt->chkbPrgSel;
    default:
        return asi->chkbPrgSel;
    }
}

// ---- The four frames of one 0x4D input -----------------------------------------------------------

TD4DInputFrames TD4DInputFrames::Make(QWidget *tab)
{
    TD4DInputFrames set;
    // The stretch takes the spare height below the frames and keeps the visible one at the top of
    // the tab.
    makeInputFrames(set, tab)->addStretch();
    return set;
}

void TD4DInputFrames::ShowKind(std::uint8_t kind) const
{
    dvbc->hide();
    dvbs->hide();
    dvbt->hide();
    asi->hide();
    // The 0x4D set uses this mapping instead of D88FrameForKind, because it also tells ISDB-T from
    // DVB-T.
    const frames::TunerFrame frame = frames::TunerFrameForKind(kind);
    switch (frame) {
    case frames::TunerFrame::Asi:
        asi->show();
        break;
    case frames::TunerFrame::Dvbc:
        dvbc->show();
        break;
    case frames::TunerFrame::Dvbs:
        dvbs->show();
        break;
    case frames::TunerFrame::Dvbt:
    case frames::TunerFrame::Isdbt: {
        // One frame serves both standards. Its title and the transmission mode row are therefore
        // set on each call; otherwise they would keep the state of the kind shown before.
        const bool dvbtKind = frame == frames::TunerFrame::Dvbt;
        dvbt->group->setTitle(dvbtKind ? QStringLiteral("DVB-T") : QStringLiteral("ISDB-T"));
        dvbt->lbldvbtTransMode->setVisible(dvbtKind);
        dvbt->cbdvbtTransMode->setVisible(dvbtKind);
        dvbt->show();
        break;
    }
    case frames::TunerFrame::None:
        break;
    }
}

void TD4DInputFrames::Load(const TTunerInputParams &params) const
{
    dvbs->edtdvbsSatFreq->setText(QString::number(params.frequency));
    dvbs->edtdvbsLNBFreq->setText(QString::number(params.lnbFrequency));
    dvbs->edtdvbsSymbolRate->setText(QString::number(params.symbolRate));
    SelectByObject(dvbs->cbdvbsVolLNB, params.selection1);
    SelectByObject(dvbs->cbdvbs22KHz, params.selection2);

    dvbc->edtdvbcFreq->setText(frames::UnitsText(params.frequency, frames::kDvbcFrequencyScale));
    dvbc->edtdvbcSymbolRate->setText(QString::number(params.symbolRate));
    SelectByObject(dvbc->cbdvbcConstellation, params.selection1);

    dvbt->edtdvbtFreq->setText(frames::UnitsText(params.frequency, frames::kDvbtFrequencyScale));
    SelectByObject(dvbt->cbdvbtBandwidth, params.selection1);
    // Selected for ISDB-T as well, although the row is hidden there, so that Read has the right
    // value to give back.
    SelectByObject(dvbt->cbdvbtTransMode, params.selection2);
}

void TD4DInputFrames::Read(std::uint8_t kind, TTunerInputParams &params) const
{
    // The edits go into a copy. If the cable frequency, converted last, throws, the new
    // constellation and symbol rate are dropped with it and the caller's record is unchanged.
    TTunerInputParams read = params;
    switch (frames::TunerFrameForKind(kind)) {
    case frames::TunerFrame::Dvbc:
        read.selection1 = d88SelectedByte(dvbc->cbdvbcConstellation, params.selection1);
        read.symbolRate = d88WholeOf(dvbc->edtdvbcSymbolRate, dvbc->lbldvbcSymbolRate);
        read.frequency = d88UnitsOf(dvbc->edtdvbcFreq, frames::kDvbcFrequencyScale, dvbc->lbldvbcFreq);
        break;
    case frames::TunerFrame::Dvbs:
        read.frequency = d88WholeOf(dvbs->edtdvbsSatFreq, dvbs->lbldvbsSatFreq);
        read.lnbFrequency = d88WholeOf(dvbs->edtdvbsLNBFreq, dvbs->lbldvbsLNBFreq);
        read.symbolRate = d88WholeOf(dvbs->edtdvbsSymbolRate, dvbs->lbldvbsSymbolRate);
        read.selection1 = d88SelectedByte(dvbs->cbdvbsVolLNB, params.selection1);
        read.selection2 = d88SelectedByte(dvbs->cbdvbs22KHz, params.selection2);
        break;
    case frames::TunerFrame::Dvbt:
    case frames::TunerFrame::Isdbt:
        read.selection1 = d88SelectedByte(dvbt->cbdvbtBandwidth, params.selection1);
        // For ISDB-T the list is hidden, so this gives back the mode loaded, or the value in
        // params when the list shows no row.
        read.selection2 = d88SelectedByte(dvbt->cbdvbtTransMode, params.selection2);
        read.frequency = d88UnitsOf(dvbt->edtdvbtFreq, frames::kDvbtFrequencyScale, dvbt->lbldvbtFreq);
        break;
    // Returns before the assignment at the end, so params is not touched for these kinds.
    case frames::TunerFrame::Asi:
    case frames::TunerFrame::None:
        return;
    }
    params = read;
}

void TD4DInputFrames::ShowSignal(std::uint8_t strength, std::uint8_t quality) const
{
    // As in the 0x88 set, the ASI frame gets no reading.
    dvbc->ShowSignal(strength, quality);
    dvbs->ShowSignal(strength, quality);
    dvbt->ShowSignal(strength, quality);
}

} // namespace orvik
