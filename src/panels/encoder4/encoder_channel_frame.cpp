/*
 * Builds the three-tab form (video, audio, system) that edits one encoder channel and moves values
 * between its widgets and a fixed-size record. The constructor only creates and names the widgets;
 * BuildChoices must follow, since it binds the block layout, fills the profile and level lists and
 * sets the ranges of the level bars. ShowRecordFields and CollectRecordFields are then the two
 * directions of the same path: the binder carries the fields its layout describes, while the two
 * names and the profile and level pair are handled here. UseLayout swaps the binder for another
 * layout and keeps the widgets.
 */
#include "panels/encoder4/encoder_channel_frame.h"

#include "panels/core/encoder_channel_record.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/radio_group.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::EncoderLevels;
using panels::EncoderPidCheck;
using panels::EncoderProfileLevel;
using panels::EncoderProfiles;
using panels::EncoderRecordName;
using panels::SetEncoderRecordName;
using panels::kEncoderProgramNameAt;
using panels::kEncoderProviderNameAt;
using panels::kEncoderRecordSize;

namespace {

QLabel *encFrameLabel(QWidget *page, const char *name)
{
    return Named(new QLabel(page), name);
}

QComboBox *encFrameCombo(QWidget *page, const char *name)
{
    auto *combo = Named(new QComboBox(page), name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

QLineEdit *encFrameEdit(QWidget *page, const char *name)
{
    return Named(new QLineEdit(page), name);
}

// Selects the first row, or -1 (no row) when the list is empty. Signals are blocked so that this
// default does not reach listeners as an operator's choice.
void encFrameSelectFirst(QComboBox *combo)
{
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

} // namespace

// The binder is constructed in the initializer list, before any child widget exists, so binding
// has to wait for BuildChoices. The shape decides which optional rows are created: the output
// resolution with its GOP line, and the audio gain.
TEncoderChannelFrame::TEncoderChannelFrame(const TBlockLayout &layout, Shape shape, QWidget *parent)
    : QFrame(parent)
    , m_shape(shape)
    , m_binder(std::make_unique<TBlockBinder>(this, layout))
{
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    pgcParam = Named(new QTabWidget(this), "pgcParam");
    fill->addWidget(pgcParam);
    tabVideo = Named(new QWidget(pgcParam), "tabVideo");
    tabAudio = Named(new QWidget(pgcParam), "tabAudio");
    tabSystem = Named(new QWidget(pgcParam), "tabSystem");
    pgcParam->addTab(tabVideo, QString());
    pgcParam->addTab(tabAudio, QString());
    pgcParam->addTab(tabSystem, QString());

    // Video page.
    auto *video = new QFormLayout(tabVideo);
    rgVideoInputMode = Named(new RadioGroup(tabVideo), "rgVideoInputMode");
    rgVideoFieldMode = Named(new RadioGroup(tabVideo), "rgVideoFieldMode");
    rgResolution = Named(new RadioGroup(tabVideo), "rgResolution");
    rgBitrateCtrlMode = Named(new RadioGroup(tabVideo), "rgBitrateCtrlMode");
    video->addRow(rgVideoInputMode);
    video->addRow(rgVideoFieldMode);
    video->addRow(rgResolution);
    video->addRow(rgBitrateCtrlMode);
    scbVideoBrightness = makeLevel(tabVideo, lblVideoBrightness, pnlVideoBrightness, "VideoBrightness");
    scbVideoContrast = makeLevel(tabVideo, lblVideoContrast, pnlVideoContrast, "VideoContrast");
    scbVideoSaturation = makeLevel(tabVideo, lblVideoSaturation, pnlVideoSaturation, "VideoSaturation");
    scbVideoHue = makeLevel(tabVideo, lblVideoHue, pnlVideoHue, "VideoHue");
    scbVideo_stream = makeLevel(tabVideo, lblVideo_stream, pnlVideo_stream, "Video_stream");
    // The pairs copy the pointers, so this loop has to come after the makeLevel calls that set
    // them through their reference parameters.
    for (auto [label, panel] : {std::pair{lblVideoBrightness, pnlVideoBrightness}, {lblVideoContrast, pnlVideoContrast},
                                {lblVideoSaturation, pnlVideoSaturation}, {lblVideoHue, pnlVideoHue},
                                {lblVideo_stream, pnlVideo_stream}})
        video->addRow(label, panel);
    // Without this flag neither the resolution list nor its label is created. The GOP line is
    // display only: a fixed 12, read-only and disabled, with no member kept for it.
    if (m_shape.outResolution) {
        lblOUTresolution = encFrameLabel(tabVideo, "lblOUTresolution");
        lblOUTresolution->setText(QStringLiteral("OUT resolution"));
        cbOUTresolution = encFrameCombo(tabVideo, "cbOUTresolution");
        video->addRow(lblOUTresolution, cbOUTresolution);
        auto *gop = encFrameEdit(tabVideo, "Edit1");
        gop->setText(QStringLiteral("12"));
        gop->setReadOnly(true);
        gop->setEnabled(false);
        video->addRow(new QLabel(QStringLiteral("GOP Size"), tabVideo), gop);
    }

    // Audio page.
    auto *audio = new QFormLayout(tabAudio);
    // The label and the combo come in as references to pointers, so one call both sets the two
    // members and adds their row.
    const auto audioRow = [&](QLabel *&label, QComboBox *&combo, const char *labelName, const char *comboName) {
        label = encFrameLabel(tabAudio, labelName);
        combo = encFrameCombo(tabAudio, comboName);
        audio->addRow(label, combo);
    };
    audioRow(lblAudioSamplingFreq, cbAudioSamplingFreq, "lblAudioSamplingFreq", "cbAudioSamplingFreq");
    audioRow(lblAudioBitRate, cbAudioBitRate, "lblAudioBitRate", "cbAudioBitRate");
    audioRow(lblAudioInputPort, cbAudioInputPort, "lblAudioInputPort", "cbAudioInputPort");
    audioRow(lblAudioLayer, cbAudioLayer, "lblAudioLayer", "cbAudioLayer");
    audioRow(lblAudioESMode, cbAudioESMode, "lblAudioESMode", "cbAudioESMode");
    audioRow(lblAudio_format, cbAudio_format, "lblAudio_format", "cbAudio_format");
    // The gain bar exists only for shapes that have it, which is why BuildChoices tests the
    // pointer before giving it a range. The unit goes on a row of its own, under the bar.
    if (m_shape.audioGain) {
        scbAudio_gain = makeLevel(tabAudio, lblAudio_gain, pnlAudio_gain, "Audio_gain");
        audio->addRow(lblAudio_gain, pnlAudio_gain);
        audio->addRow(QString(), new QLabel(QStringLiteral("db"), tabAudio));
    }
    // Disabled as designed; the type frames enable what their device takes.
    for (QWidget *w : std::initializer_list<QWidget *>{cbAudioBitRate, cbAudioInputPort, cbAudioLayer, cbAudioESMode,
                                                       lblAudioBitRate, lblAudioInputPort, lblAudioLayer, lblAudioESMode})
        w->setEnabled(false);

    // System page.
    auto *system = new QFormLayout(tabSystem);
    const auto systemRow = [&](QLabel *&label, QLineEdit *&edit, const char *labelName, const char *editName) {
        label = encFrameLabel(tabSystem, labelName);
        edit = encFrameEdit(tabSystem, editName);
        system->addRow(label, edit);
    };
    systemRow(lblprogram_name, edtprogram_name, "lblprogram_name", "edtprogram_name");
    systemRow(lblprovider_name, edtprovider_name, "lblprovider_name", "edtprovider_name");
    systemRow(lblPrg_number, edtPrg_number, "lblPrg_number", "edtPrg_number");
    systemRow(lblPMTPID, edtPMTPID, "lblPMTPID", "edtPMTPID");
    systemRow(lblVideoPID, edtVideoPID, "lblVideoPID", "edtVideoPID");
    systemRow(lblAudioPID, edtAudioPID, "lblAudioPID", "edtAudioPID");
    systemRow(lblPCRPID, edtPCRPID, "lblPCRPID", "edtPCRPID");
    chkMux_flag = Named(new QCheckBox(tabSystem), "chkMux_flag");
    system->addRow(chkMux_flag);
    cbH264_profile = encFrameCombo(tabSystem, "cbH264_profile");
    cbH264_level = encFrameCombo(tabSystem, "cbH264_level");
    system->addRow(QStringLiteral("H.264 Profile"), cbH264_profile);
    system->addRow(QStringLiteral("H.264 Level"), cbH264_level);
}

// Members are destroyed before the QFrame base, so the binder is gone by the time Qt deletes the
// child widgets.
TEncoderChannelFrame::~TEncoderChannelFrame() = default;

// Derives three object names from one stem: "VideoHue" gives lblVideoHue, pnlVideoHue and
// scbVideoHue. The bar is returned and the label and panel go out through the references; placing
// those two in a form row is left to the caller.
TExtrScrollBar *TEncoderChannelFrame::makeLevel(QWidget *page, QLabel *&label, QWidget *&panel, const char *name)
{
    // The temporary QByteArray lives until the end of the statement, so the pointer from
    // constData() is valid for this call only.
    label = encFrameLabel(page, QByteArray("lbl").append(name).constData());
    panel = Named(new QWidget(page), QByteArray("pnl").append(name).constData());
    panel->setMinimumSize(260, 24);
    auto *bar = Named(new TExtrScrollBar(panel), QByteArray("scb").append(name).constData());
    auto *fill = new QVBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(bar);
    return bar;
}

// Call once the widgets exist and before a record is shown: ShowProfilePair picks among the rows
// filled here.
void TEncoderChannelFrame::BuildChoices()
{
    m_binder->Bind();
    FillStringsTable(cbH264_profile, EncoderProfiles());
    FillStringsTable(cbH264_level, EncoderLevels());
    encFrameSelectFirst(cbH264_profile);
    encFrameSelectFirst(cbH264_level);
    SetBarRange(scbVideoBrightness, 0, 255);
    SetBarRange(scbVideoContrast, 0, 255);
    SetBarRange(scbVideoSaturation, 0, 255);
    // Hue is the one signed level: -128 to 127 covers the same 256 steps as 0 to 255, centred on
    // zero.
    SetBarRange(scbVideoHue, -128, 127);
    SetBarRange(scbVideo_stream, 0, 20000);
    if (scbAudio_gain)
        SetBarRange(scbAudio_gain, 0, 16);
}

// Layouts are compared by address, not by content, so an equal layout held in another object still
// gets a new binder.
void TEncoderChannelFrame::UseLayout(const TBlockLayout &layout)
{
    if (&layout == &m_binder->layout())
        return;
    // The new binder is completed before it replaces the old one; if Find throws, the frame keeps
    // working with its former layout.
    auto binder = std::make_unique<TBlockBinder>(this, layout);
    binder->Find();
    m_binder = std::move(binder);
}

// The former selection is not kept: the group ends on its first row, or on -1 when there are no
// rows. A caller that needs the earlier value has to select it again afterwards.
void TEncoderChannelFrame::RefillGroup(RadioGroup *group, TextValueTable rows)
{
    const QSignalBlocker quiet(group);
    FillStringsTable(group, rows);
    group->setItemIndex(group->count() > 0 ? 0 : -1);
}

void TEncoderChannelFrame::SetBarRange(TExtrScrollBar *bar, int minimum, int maximum)
{
    // New limits may move the bar's current value; the blocker keeps such a move from looking like
    // an edit.
    const QSignalBlocker quiet(bar);
    bar->SetMin(minimum);
    bar->SetMax(maximum);
}

// A record of any other size is ignored as a whole, and the widgets keep what they show. Without a
// pair the names and bound fields are still updated, while the profile and level lists stay as
// they are.
void TEncoderChannelFrame::ShowRecordFields(const QByteArray &record, const std::optional<EncoderProfileLevel> &pair)
{
    if (record.size() != kEncoderRecordSize)
        return;
    m_binder->Show(record);
    // setText emits textChanged, so both edits are silenced while the record is shown. The
    // blockers last until the function returns.
    const QSignalBlocker quietProgram(edtprogram_name);
    const QSignalBlocker quietProvider(edtprovider_name);
    edtprogram_name->setText(EncoderRecordName(record, kEncoderProgramNameAt));
    edtprovider_name->setText(EncoderRecordName(record, kEncoderProviderNameAt));
    if (pair)
        ShowProfilePair(*pair);
}

// Rows are chosen by the value attached to them, not by their position, so the order of the rows
// does not matter here.
void TEncoderChannelFrame::ShowProfilePair(const EncoderProfileLevel &pair)
{
    const QSignalBlocker quietProfile(cbH264_profile);
    const QSignalBlocker quietLevel(cbH264_level);
    SelectByObject(cbH264_profile, pair.profile);
    SelectByObject(cbH264_level, pair.level);
}

// Both arguments are input as well as output: the record supplies the bytes that collecting starts
// from, and the pair supplies the fallback values. Pass in what was last read, not blank ones.
void TEncoderChannelFrame::CollectRecordFields(QByteArray &record, EncoderProfileLevel &pair) const
{
    // All work is done on a copy. Should collecting, the PID check or a name throw, neither the
    // record nor the pair has been touched.
    QByteArray collected = m_binder->Collect(record, record);
    // The check runs on the collected bytes, so it judges the values now in the form and not those
    // the record came in with.
    EncoderPidCheck(m_binder->layout(), collected);
    SetEncoderRecordName(collected, kEncoderProviderNameAt, edtprovider_name->text());
    SetEncoderRecordName(collected, kEncoderProgramNameAt, edtprogram_name->text());
    // A list showing no row holds a value none of its rows has: the pair's value read goes back.
    pair.profile = std::int32_t(SelectedObject(cbH264_profile, pair.profile));
    pair.level = std::int32_t(SelectedObject(cbH264_level, pair.level));
    record = collected;
}

} // namespace orvik
