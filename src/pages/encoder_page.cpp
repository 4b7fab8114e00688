/*
 * Edits the parameters of a single-channel encoder on three inner tabs, all bound to one parameter
 * block in memory. A change in a control goes through its callback into the block, and some
 * callbacks also open or close other controls that depend on the choice. In the other direction, a
 * node reply or a file is put into the block and shown, which also brings out-of-range and two-way
 * fields to values the page can offer. Sending and saving need the block marked as filled by a
 * read, a file or the factory defaults.
 */
#include "pages/encoder_page.h"

#include "pages/page_controls.h"
#include "pages/page_host.h"
#include "toolbox/tables/hue_byte.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik::pages {

namespace {

namespace EncPageF = EncoderField;

// The order is that of the picture bytes in the block. The first four rows and the last four are
// enabled in turn, depending on the video input.
constexpr std::array<const char *, 8> kEncPagePictureCaptions{
    "Video Brightness", "Video Contrast", "Video Saturation", "Video Hue",
    "Y Contrast",       "Pb Saturation",  "Pr Saturation",    "Y Brightness"};
// Hue is stored in an encoded form, so its row is built with a flag of its own and its byte passes
// through DecodeHueByte before it is shown.
constexpr int kEncPageHueIndex = 3;
constexpr int kEncPageFirstYPbPr = 4;

// Factory values of the picture bytes 59..66 (hue 0).
constexpr std::array<int, 8> kEncPagePictureDefaults{88, 145, 137, 0, 135, 120, 130, 127};

// Makes a slider whose positions are a few discrete choices. The page step is 1 because Qt's
// default of 10 would jump from one end of such a short range to the other.
QSlider *encPageSlider(QWidget *parent, const char *name, Qt::Orientation orientation, int maximum)
{
    auto *slider = new QSlider(orientation, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setRange(0, maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setPageStep(1);
    return slider;
}

} // namespace

// Builds the tabs, selects the start values and clears the block last. The controls then show a
// start state that the block doesn't hold, and requireFilled stops it from being sent or saved
// until something fills it.
TEncoderPage::TEncoderPage(TPageHost &host, QWidget *parent)
    : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("tabEncoder"));
    // The block belongs to the node it was read from: another node's selection forgets it.
    m_filled = new TKeptItem(this, QStringLiteral("encoder settings"), [this] {
        m_block = EncoderParamBlock{};
        ShowEncoderBlock();
    });
    auto *layout = new QVBoxLayout(this);
    PageControl7 = new QTabWidget(this);
    PageControl7->setObjectName(QStringLiteral("PageControl7"));
    layout->addWidget(PageControl7);
    auto *video = new QWidget(PageControl7);
    auto *audio = new QWidget(PageControl7);
    auto *system = new QWidget(PageControl7);
    PageControl7->addTab(video, QStringLiteral("Video Parameters"));
    PageControl7->addTab(audio, QStringLiteral("Audio Parameters"));
    PageControl7->addTab(system, QStringLiteral("System Parameters"));
    buildVideoTab(video);
    buildAudioTab(audio);
    buildSystemTab(system);

    // The form's start: CVBS, Auto, Video, I, Layer1, 44.1KHz, 128Kbps, Enable SDT, UnBalance, CBR.
    m_inputMode->Select(kEncoderInputModes[0].value);
    m_fileMode->Select(0);
    m_broadcast->Select(1);
    m_gop->Select(0);
    // Select takes the field's value, not the position of a button: 3 stands for Layer1 here, the
    // sampling rate is given in Hz and the audio rate in Kbps.
    m_layer->Select(3);
    m_sampling->Select(44100);
    m_audioRate->Select(128);
    m_sdt->Select(1);
    m_interface->Select(1);
    m_bitrateControl->Select(0);
    // The block starts all zero, whatever the controls wrote while the form was made.
    m_block = EncoderParamBlock{};
}

void TEncoderPage::buildVideoTab(QWidget *tab)
{
    auto *grid = new QGridLayout(tab);
    // Choosing an input also switches the picture rows. applyInputMode reaches all eight of them,
    // so no input may be selected before the loop at the end of this method has made them.
    m_inputMode = new TChoiceRadios(tab, QStringLiteral("Video Input"), "grpInputMode", kEncoderInputModes,
                                    {"RadioButton1", "RadioButton2", "RadioButton3"}, [this](int code) {
                                        m_block.set(EncPageF::InputMode, code);
                                        applyInputMode(code);
                                    });
    m_fileMode = new TChoiceRadios(tab, QStringLiteral("Video File Mode"), "grpFileMode", kEncoderFileModes,
                                   {"RadioButton4", "RadioButton5", "RadioButton6"},
                                   [this](int code) { m_block.set(EncPageF::FileMode, code); });
    m_broadcast = new TChoiceRadios(tab, QStringLiteral("Mode"), "grpBroadcast", kEncoderBroadcastModes,
                                    {"RadioButton7", "RadioButton8"},
                                    [this](int code) { m_block.set(EncPageF::Broadcast, code); });
    m_gop = new TChoiceRadios(tab, QStringLiteral("GOP"), "grpGop", kEncoderGops,
                              {"RadioButton12", "RadioButton13", "RadioButton14", "RadioButton15"},
                              [this](int code) { m_block.set(EncPageF::Gop, code); });
    grid->addWidget(m_inputMode->Box(), 0, 0);
    grid->addWidget(m_fileMode->Box(), 0, 1);
    grid->addWidget(m_broadcast->Box(), 0, 2);
    grid->addWidget(m_gop->Box(), 0, 3);

    auto *resolution = new QWidget(tab);
    auto *resolutionLayout = new QVBoxLayout(resolution);
    resolutionLayout->addWidget(new QLabel(QStringLiteral("D1    HD1    SIF    2/3D1    3/4D1"), resolution));
    // Five positions, 0 to 4, matching the captions above from left to right. The block stores a
    // code instead of the position, so ResolutionCode translates here and ResolutionPosition
    // translates back when the block is shown.
    TrackBar1 = encPageSlider(resolution, "TrackBar1", Qt::Horizontal, 4);
    resolutionLayout->addWidget(TrackBar1);
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this](int position) { m_block.set(EncPageF::Resolution, ResolutionCode(position)); });
    grid->addWidget(resolution, 1, 0, 1, 4);

    auto *pictures = new QWidget(tab);
    auto *form = new QFormLayout(pictures);
    // Row i gets the names ScrollBar(i+1) and Edit(i+1) and the byte at kPictureOffset + i, so the
    // caption order and the byte order must stay the same.
    for (int i = 0; i < 8; ++i)
        m_pictures[std::size_t(i)] = AddPictureByteRow(
            form, QString::fromLatin1(kEncPagePictureCaptions[std::size_t(i)]), QStringLiteral("ScrollBar%1").arg(i + 1),
            QStringLiteral("Edit%1").arg(i + 1), m_block.bytes[std::size_t(EncPageF::kPictureOffset + i)],
            i == kEncPageHueIndex, QStringLiteral("非法输入"));
    grid->addWidget(pictures, 2, 0, 1, 4);
}

void TEncoderPage::buildAudioTab(QWidget *tab)
{
    auto *grid = new QGridLayout(tab);
    m_layer = new TChoiceRadios(tab, QStringLiteral("Audio Layer"), "grpLayer", kEncoderLayers,
                                {"RadioButton9", "RadioButton10"},
                                [this](int code) { m_block.set(EncPageF::Layer, code); });
    m_sampling = new TChoiceRadios(tab, QStringLiteral("Sampling Frequency"), "grpSampling", kEncoderSamplings,
                                   {"RadioButton11", "RadioButton16", "RadioButton17"},
                                   [this](int hz) { m_block.set(EncPageF::Sampling, hz); });
    m_audioRate = new TChoiceRadios(tab, QStringLiteral("Audio Bit Rate"), "grpAudioRate", kEncoderAudioRates,
                                    {"RadioButton18", "RadioButton19", "RadioButton20"},
                                    [this](int kbits) { m_block.set(EncPageF::AudioRate, kbits); });
    m_interface = new TChoiceRadios(tab, QStringLiteral("Audio Interface"), "grpAudioInterface",
                                    kEncoderAudioInterfaces, {"RadioButton31", "RadioButton32"},
                                    [this](int code) { m_block.set(EncPageF::AudioInterface, code); });
    grid->addWidget(m_layer->Box(), 0, 0);
    grid->addWidget(m_sampling->Box(), 0, 1);
    grid->addWidget(m_audioRate->Box(), 0, 2);
    grid->addWidget(m_interface->Box(), 0, 3);

    auto *es = new QWidget(tab);
    auto *esLayout = new QHBoxLayout(es);
    TrackBar2 = encPageSlider(es, "TrackBar2", Qt::Vertical, 3);
    // A vertical QSlider has its minimum at the bottom. Inverting it puts position 0 at the top,
    // beside "Stereo", the first line of the label.
    TrackBar2->setInvertedAppearance(true);
    esLayout->addWidget(TrackBar2);
    esLayout->addWidget(new QLabel(QStringLiteral("Stereo\nEnchanced Stereo\nDual Audio Channel\nMoNo"), es));
    // Unlike the resolution, the position itself is the stored code. The choice also decides which
    // audio bit rates are open.
    connect(TrackBar2, &QSlider::valueChanged, this, [this](int position) {
        m_block.set(EncPageF::EsMode, position);
        applyEsMode(position);
    });
    grid->addWidget(es, 1, 0, 1, 2);
}

void TEncoderPage::buildSystemTab(QWidget *tab)
{
    auto *form = new QFormLayout(tab);
    // The output rate runs from 1000 to 15000 Kbps, and an empty edit counts as 1000.
    // ShowEncoderBlock clamps to the same two limits, so a change here has to be made there too.
    TBarEditRules rateRules;
    rateRules.minimum = 1000;
    rateRules.maximum = 15000;
    rateRules.emptyValue = 1000;
    rateRules.floor = 1000;
    rateRules.floorValue = 1000;
    m_outputRate = AddBarEditRow(
        form, QStringLiteral("Output BitRate"), QStringLiteral("ScrollBar9"), QStringLiteral("Edit16"), rateRules,
        [this](int kbits) { m_block.set(EncPageF::OutputRate, kbits); },
        [this] { return int(m_block.get(EncPageF::OutputRate)); }, QStringLiteral("Kbps"));

    m_bitrateControl = new TChoiceRadios(tab, QStringLiteral("Bitrate"), "rgEncoderBitrateCtrlMode",
                                         kEncoderBitrateControls, {},
                                         [this](int code) { m_block.set(EncPageF::BitrateControl, code); });
    form->addRow(m_bitrateControl->Box());

    // The index handed to the callbacks selects the field: 0 PMT, 1 video, 2 audio, 3 PCR. The
    // table is static because the callbacks use it after this method has returned.
    // ShowEncoderBlock repeats this order.
    static constexpr std::array<TFieldRow, 4> kEncPagePidRows{EncPageF::PmtPid, EncPageF::VideoPid,
                                                              EncPageF::AudioPid, EncPageF::PcrPid};
    m_pids = AddPidEditRows(
        form, {QStringLiteral("Edit11"), QStringLiteral("Edit12"), QStringLiteral("Edit13"), QStringLiteral("Edit14")},
        {QStringLiteral("Label43"), QStringLiteral("Label45"), QStringLiteral("Label46"), QStringLiteral("Label47")},
        {0x20, 0x21, 0x22, 0x23}, {8189, 8189, 8189, 8189},
        [this](int index, int pid) { m_block.set(kEncPagePidRows[std::size_t(index)], pid); },
        [this](int index) { return int(m_block.get(kEncPagePidRows[std::size_t(index)])); }, this);

    // A choice made here passes true, so switching SDT off also empties both names. The callback
    // uses Edit9 and Edit10, which are made further down, so it must not run before then.
    m_sdt = new TChoiceRadios(tab, QStringLiteral("SDT"), "grpSdt", kEncoderSdtModes,
                              {"RadioButton21", "RadioButton22"}, [this](int code) {
                                  m_block.set(EncPageF::Sdt, code);
                                  applySdt(code != 0, true);
                              });
    form->addRow(m_sdt->Box());
    Edit9 = MakeNamed<QLineEdit>(tab, QStringLiteral("Edit9"));
    Edit10 = MakeNamed<QLineEdit>(tab, QStringLiteral("Edit10"));
    // Both names share one pair of callbacks that differ only in the offset. It is captured by
    // value, since the loop variable is gone when an edit changes.
    for (auto [edit, offset] : {std::pair{Edit9, EncPageF::kProgramName}, std::pair{Edit10, EncPageF::kProviderName}})
        BindEncoderNameEdit(
            edit, [this, offset](const QByteArray &bytes) { WriteEncoderText(m_block.bytes, offset, bytes); },
            [this, offset] { return ReadEncoderText(m_block.bytes, offset); });
    form->addRow(QStringLiteral("Program Name"), Edit9);
    form->addRow(QStringLiteral("Program Provider"), Edit10);
}

// Whichever inner tab was open before, the page comes up with Video Parameters.
void TEncoderPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    PageControl7->setCurrentIndex(0); // tabEncoderShow
}

// Enables the four rows that belong to the input and disables the other four. With code 0x96 row 5
// gives true == true and is enabled, while row 2 gives false == true and is disabled; with 0x0C it
// is the other way round.
void TEncoderPage::applyInputMode(std::int64_t code)
{
    const bool yPbPr = code == 0x96;
    for (int i = 0; i < 8; ++i)
        m_pictures[std::size_t(i)]->SetEnabled((i >= kEncPageFirstYPbPr) == yPbPr);
}

// Mono closes the 256 and 384 Kbps choices, and the other modes open them again. 128 stays open in
// each mode, so there is a rate left to choose.
void TEncoderPage::applyEsMode(int position)
{
    const bool stereo = position != kEncoderEsMono;
    m_audioRate->SetEnabled(256, stereo);
    m_audioRate->SetEnabled(384, stereo);
    m_audioRate->SetEnabled(128, true);
}

// The names can be edited only while SDT is on. clearNames separates a choice on the page, which
// empties them, from showing a block or setting defaults, where the caller fills or clears the
// names itself.
void TEncoderPage::applySdt(bool enabled, bool clearNames)
{
    if (!enabled && clearNames) {
        Edit9->clear();
        Edit10->clear();
    }
    SetEditEnabled(Edit9, enabled);
    SetEditEnabled(Edit10, enabled);
}

void TEncoderPage::setPicture(int index, int value)
{
    m_pictures[std::size_t(index)]->SetValue(value);
}

// Without a reply the block and the controls stay as they are. Otherwise the reply is unpacked
// into the block, the block is marked as belonging to this address and port, and then shown.
void TEncoderPage::BitBtn1Click()
{
    const auto reply = ReadEncoderReply(m_host.SelectedIp(), m_host.SelectedPort());
    if (!reply)
        return;
    UnpackEncoderReply(m_block, *reply);
    m_filled->Filled({m_host.SelectedIp(), m_host.SelectedPort(), {}});
    ShowEncoderBlock();
}

// Tells the operator why nothing is written and returns false; the exception of RequireFilled
// doesn't get past this method.
bool TEncoderPage::requireFilled()
{
    try {
        RequireFilled({m_filled}, {m_host.SelectedIp(), m_host.SelectedPort(), {}}, this, QStringLiteral("Encoder"));
        return true;
    } catch (const ConversionError &error) {
        ShowMessageBox(this, error.message(), QString(), QMessageBox::Ok, QMessageBox::Information);
        return false;
    }
}

// Sends the block as it stands, since the controls have already stored their fields. Byte 0 is set
// each time because saving or loading a file leaves the file kind there.
void TEncoderPage::BitBtn2Click()
{
    if (!requireFilled())
        return;
    m_block.bytes[0] = kEncoderWriteCommand;
    m_block.bytes[EncPageF::kZeroedInWrite] = 0;
    SendEncoderDatagram(m_host.SelectedIp(), m_host.SelectedPort(), EncoderWriteDatagram(m_block));
}

// Reads from a copy, as handlers change m_block on the way: a choice that empties the names, for
// example, can't lose them, because they are taken from the copy further down.
void TEncoderPage::ShowEncoderBlock()
{
    // Every control set below writes its field back, so the block ends up as the page accepted it.
    const EncoderParamBlock read = m_block;
    const std::array<TFieldRow, 4> pidRows{EncPageF::PmtPid, EncPageF::VideoPid, EncPageF::AudioPid, EncPageF::PcrPid};
    for (int i = 0; i < 4; ++i)
        m_pids->Show(i, int(read.get(pidRows[std::size_t(i)])));
    // The field is clamped before it is narrowed to int: a stored 500 shows as 1000 and 20000 as
    // 15000. A zeroed block therefore shows 1000.
    m_outputRate->SetValue(int(std::clamp<std::int64_t>(read.get(EncPageF::OutputRate), 1000, 15000)));
    m_bitrateControl->Select(read.get(EncPageF::BitrateControl));

    // Any code but 0 counts as on and is stored as 1. applySdt gets false, so that showing a block
    // with SDT off keeps its names.
    const bool sdt = read.get(EncPageF::Sdt) != 0;
    m_sdt->Select(sdt ? 1 : 0, true);
    m_block.set(EncPageF::Sdt, sdt ? 1 : 0);
    applySdt(sdt, false);

    // A code no position stands for stays in the field as read, and the slider's box tells it.
    const std::int64_t es = read.get(EncPageF::EsMode);
    // With a code of 7 the slider stays where it was, the field keeps 7 and the note carries that
    // number. A code from 0 to 3 moves the slider and passes an empty note.
    if (es >= 0 && es <= 3) {
        TrackBar2->setValue(int(es));
        // Called directly because the slider emits no valueChanged when it already stands at this
        // position.
        applyEsMode(int(es));
    }
    NoteNoPosition(TrackBar2, es >= 0 && es <= 3 ? std::nullopt : std::optional<qint64>(es));
    m_audioRate->Select(read.get(EncPageF::AudioRate));
    m_sampling->Select(read.get(EncPageF::Sampling));
    // Two-way fields are brought to one of their two values and stored so: a layer other than 3
    // becomes 2, and an audio interface other than 1 becomes 0.
    const int layer = read.get(EncPageF::Layer) == 3 ? 3 : 2;
    m_layer->Select(layer);
    m_block.set(EncPageF::Layer, layer);
    const int audioInterface = read.get(EncPageF::AudioInterface) == 1 ? 1 : 0;
    m_interface->Select(audioInterface);
    m_block.set(EncPageF::AudioInterface, audioInterface);

    for (auto [edit, offset] : {std::pair{Edit9, EncPageF::kProgramName}, std::pair{Edit10, EncPageF::kProviderName}}) {
        // The characters after the length byte, up to a zero byte, as the edit stores what it shows.
        QByteArray characters = ReadEncoderText(read.bytes, offset);
        // Bytes after the first zero are dropped: "AB", a zero and "C" leave "AB". Without a zero
        // byte the whole text is kept.
        if (const qsizetype zero = characters.indexOf('\0'); zero >= 0)
            characters.truncate(zero);
        // The edit's signals are blocked so that its own handler doesn't store the name. The bytes
        // go into the block directly instead, without a trip through decoding and encoding.
        const QSignalBlocker quiet(edit);
        edit->setText(DecodeDeviceText(characters));
        WriteEncoderText(m_block.bytes, offset, characters);
    }

    const std::int64_t resolution = read.get(EncPageF::Resolution);
    // A code without a slider position is handled like the sound mode above: the slider isn't
    // moved and the note shows the code.
    const auto position = ResolutionPosition(resolution);
    if (position)
        TrackBar1->setValue(*position);
    NoteNoPosition(TrackBar1, position ? std::nullopt : std::optional<qint64>(resolution));
    m_fileMode->Select(read.get(EncPageF::FileMode));
    const int broadcast = read.get(EncPageF::Broadcast) == 1 ? 1 : 0;
    m_broadcast->Select(broadcast);
    m_block.set(EncPageF::Broadcast, broadcast);
    m_gop->Select(read.get(EncPageF::Gop));

    for (int i = 0; i < 8; ++i) {
        const std::uint8_t byte = read.bytes[std::size_t(EncPageF::kPictureOffset + i)];
        // The hue control takes the decoded value; the other seven rows take the byte as it is.
        setPicture(i, i == kEncPageHueIndex ? DecodeHueByte(byte) : int(byte));
    }
    const std::int64_t input = read.get(EncPageF::InputMode);
    // The rows are switched only if the code matches a button. An unknown code leaves them enabled
    // as they were.
    if (m_inputMode->Select(input))
        applyInputMode(input);
}

// Puts the factory values into the controls and the block, and sends them at once if the selected
// node is online. The mark comes first, since BitBtn2Click would otherwise refuse.
void TEncoderPage::SetEncoderDefaults()
{
    m_filled->FilledFromFile(); // the factory values are the operator's choice, for whichever node
    // Stores the value explicitly as well, so the field is right even if the button was already
    // selected.
    auto choose = [this](TChoiceRadios *radios, const TFieldRow &row, int value) {
        radios->Select(value);
        m_block.set(row, value);
    };
    choose(m_inputMode, EncPageF::InputMode, 0x0C);
    applyInputMode(0x0C);
    choose(m_fileMode, EncPageF::FileMode, 0);
    choose(m_broadcast, EncPageF::Broadcast, 1);
    choose(m_gop, EncPageF::Gop, 3);
    // A slider already at 0 emits nothing, for instance when the block held a code without a
    // position. The explicit store replaces that code all the same.
    TrackBar1->setValue(0);
    m_block.set(EncPageF::Resolution, 0);
    choose(m_layer, EncPageF::Layer, 3);
    choose(m_sampling, EncPageF::Sampling, 48000);
    TrackBar2->setValue(0);
    m_block.set(EncPageF::EsMode, 0);
    // Opens the 256 and 384 Kbps choices, which mono may have closed, before 384 is selected
    // below.
    applyEsMode(0);
    choose(m_audioRate, EncPageF::AudioRate, 384);
    choose(m_interface, EncPageF::AudioInterface, 1);
    choose(m_sdt, EncPageF::Sdt, 1);
    applySdt(true, false);
    Edit9->clear();
    Edit10->clear();
    // Clearing an edit that is already empty emits no signal, so the stored names are cleared in
    // the block as well.
    ClearEncoderText(m_block.bytes, EncPageF::kProgramName);
    ClearEncoderText(m_block.bytes, EncPageF::kProviderName);
    for (int i = 0; i < 8; ++i)
        setPicture(i, kEncPagePictureDefaults[std::size_t(i)]);
    m_outputRate->SetValue(6000);
    m_pids->ShowDefaults();
    // For an offline node the defaults just stay on the page and can be sent later or saved.
    if (m_host.SelectedOnline())
        BitBtn2Click();
}

// Saves the block in memory, not the state of the node, so changes that haven't been sent are in
// the file too.
bool TEncoderPage::SaveEncoderFile(const QString &path)
{
    if (!requireFilled())
        return false;
    m_block.bytes[0] = kEncoderFileKind;
    if (SaveEncoderBlockFile(path, m_block.bytes, kEncoderFileKind))
        return true;
    ShowMessageBox(this, kEncoderSaveFailed, QString(), QMessageBox::Ok, QMessageBox::Information);
    return false;
}

// A file that is refused changes nothing. A good one is loaded, shown and sent without a further
// question; true means it was loaded, whatever became of the sending.
bool TEncoderPage::LoadEncoderFile(const QString &path)
{
    const EncoderFileResult file = LoadEncoderBlockFile(path, kEncoderBlockSize, kEncoderFileKind);
    if (!file.ok) {
        ShowMessageBox(this, file.message, QString(), QMessageBox::Ok, QMessageBox::Information);
        return false;
    }
    // Copies exactly kEncoderBlockSize bytes, relying on the loader, which was given the same
    // size, to have accepted the file.
    std::copy_n(reinterpret_cast<const std::uint8_t *>(file.bytes.constData()), kEncoderBlockSize,
                m_block.bytes.begin());
    m_filled->FilledFromFile();
    // Showing comes before sending, so the node gets the values the page accepted: a file with an
    // output rate of 20000 is sent with 15000.
    ShowEncoderBlock();
    BitBtn2Click();
    return true;
}

} // namespace orvik::pages
