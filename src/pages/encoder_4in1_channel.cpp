/*
 * Builds the three inner pages (video, audio, system) for one channel of a four-channel encoder
 * and ties their controls to that channel's fields in a shared parameter block. User changes
 * travel through small handlers into the block, and ShowChannel carries the block's values back to
 * the controls. The channel profile supplies widget names, record offsets and default PIDs, so the
 * same code serves channels 1 to 4. The builders have to run before anything selects a value,
 * because they create the controls that ShowChannel, SetDefaults and the apply methods use.
 */
#include "pages/encoder_4in1_channel.h"

#include "pages/page_controls.h"
#include "toolbox/tables/hue_byte.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"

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

namespace Enc4Rec = Encoder4In1Record;

// The radio buttons' names, which differ from channel to channel without a rule.
struct Enc4ChannelRadioNames {
    // Rows of the table below are filled by position, so the order of these members must match the
    // order of the braces there.
    std::vector<const char *> fileMode, broadcast, layer, sampling, audioRate, gop, sdt;
};

// Indexed by channel number minus one. The names can't be generated from the number: channel 1 has
// "rb4In1I" where channel 2 has "rb4In1Ch2I", and channel 2 spells one rate "rb4In1Ch2_384bps".
const std::array<Enc4ChannelRadioNames, 4> kEnc4ChannelRadioNames{{
    {{"RadioButton41", "RadioButton42", "RadioButton43"}, {"RadioButton44", "RadioButton45"},
     {"RadioButton73", "RadioButton74"}, {"RadioButton75", "RadioButton76", "RadioButton77"},
     {"rb4In1Ch1_96Kbps", "rb4In1Ch1_64Kbps", "rb4In1Ch1_384Kbps", "rb4In1Ch1_32Kbps", "rb4In1Ch1_256Kbps",
      "rb4In1Ch1_128Kbps"},
     {"rb4In1I", "rb4In1IP", "rb4In1IBP", "rb4In1IBBP"}, {"RadioButton321", "RadioButton322"}},
    {{"RadioButton46", "RadioButton47", "RadioButton48"}, {"RadioButton49", "RadioButton50"},
     {"RadioButton133", "RadioButton134"}, {"RadioButton135", "RadioButton136", "RadioButton137"},
     {"rb4In1Ch2_96Kbps", "rb4In1Ch2_64Kbps", "rb4In1Ch2_384bps", "rb4In1Ch2_32Kbps", "rb4In1Ch2_256Kbps",
      "rb4In1Ch2_128Kbps"},
     {"rb4In1Ch2I", "rb4In1Ch2IP", "rb4In1Ch2IBP", "rb4In1Ch2IBBP"}, {"RadioButton381", "RadioButton382"}},
    {{"RadioButton51", "RadioButton52", "RadioButton53"}, {"RadioButton54", "RadioButton55"},
     {"RadioButton193", "RadioButton194"}, {"RadioButton195", "RadioButton196", "RadioButton197"},
     {"rb4In1Ch3_96Kbps", "rb4In1Ch3_64Kbps", "rb4In1Ch3_384Kbps", "rb4In1Ch3_32Kbps", "rb4In1Ch3_256Kbps",
      "rb4In1Ch3_128Kbps"},
     {"rb4In1Ch3I", "rb4In1Ch3IP", "rb4In1Ch3IBP", "rb4In1Ch3IBBP"}, {"RadioButton441", "RadioButton442"}},
    {{"RadioButton56", "RadioButton57", "RadioButton58"}, {"RadioButton59", "RadioButton60"},
     {"RadioButton253", "RadioButton254"}, {"RadioButton255", "RadioButton256", "RadioButton257"},
     {"rb4In1Ch4_96Kbps", "rb4In1Ch4_64Kbps", "rb4In1Ch4_384Kbps", "rb4In1Ch4_32Kbps", "rb4In1Ch4_256Kbps",
      "rb4In1Ch4_128Kbps"},
     {"rb4In1Ch4I", "rb4In1Ch4IP", "rb4In1Ch4IBP", "rb4In1Ch4IBBP"}, {"RadioButton501", "RadioButton502"}},
}};

// The position in this list is also the position in the profile's bar and edit names, in the
// defaults below and in the record's run of picture bytes, so all of them must be reordered
// together.
constexpr std::array<const char *, 4> kEnc4PictureCaptions{"Video Brightness", "Video Contrast", "Video Saturation",
                                                           "Video Hue"};
// Applied by SetDefaults only; when the page is built, the rows start from the bytes already in
// the block.
constexpr std::array<int, 4> kEnc4PictureDefaults{88, 145, 137, 0};
// The hue row is the exception among the four: its byte goes through DecodeHueByte before it is
// shown, while the others are shown as plain 0 to 255 numbers.
constexpr int kEnc4HueIndex = 3;

} // namespace

// The profile's number must be 1 to 4, since the builders use it unchecked as an index into the
// radio name table. The starting choices are made after all three pages exist.
TEncoder4In1Channel::TEncoder4In1Channel(const Channel4In1Profile &profile, Encoder4In1ParamBlock &block,
                                         QWidget *parent)
    : QWidget(parent), m_profile(profile), m_block(block)
{
    setObjectName(QLatin1String(profile.pageName));
    auto *layout = new QVBoxLayout(this);
    InnerTabs = new QTabWidget(this);
    InnerTabs->setObjectName(QStringLiteral("PageControlCh%1").arg(profile.number));
    layout->addWidget(InnerTabs);
    auto *video = new QWidget(InnerTabs);
    auto *audio = new QWidget(InnerTabs);
    auto *system = new QWidget(InnerTabs);
    InnerTabs->addTab(video, QStringLiteral("Video Parameters"));
    InnerTabs->addTab(audio, QStringLiteral("Audio Paramete"));
    InnerTabs->addTab(system, QStringLiteral("System Parameters"));
    buildVideoTab(video);
    buildAudioTab(audio);
    buildSystemTab(system);

    // The form's start: Auto, Video, GOP I, Layer1, 44.1KHz, 128Kbps, CBR, Enable SDT, 6000 kbit/s.
    m_fileMode->Select(0);
    m_broadcast->Select(1);
    m_gop->Select(0);
    m_layer->Select(3);
    m_sampling->Select(44100);
    m_audioRate->Select(128);
    m_bitrateControl->Select(0);
    m_sdt->Select(1);
    m_outputRate->SetValue(6000);
    // Called directly because the slider already stands at 0, so no valueChanged signal would come
    // to set which audio rates can be chosen.
    applyEsMode(0);
    // The number is written in decimal under a label ending in 0x; for channels 1 to 4 both
    // notations give the same digit.
    ProgramNumberEdit->setText(QString::number(profile.number));
}

// Each radio group gets a handler that writes the chosen code to its field. Bitrate control and
// GOP take their field rows from the profile itself, where the other fields go through at().
void TEncoder4In1Channel::buildVideoTab(QWidget *tab)
{
    const Enc4ChannelRadioNames &names = kEnc4ChannelRadioNames[std::size_t(m_profile.number - 1)];
    auto *grid = new QGridLayout(tab);
    m_fileMode = new TChoiceRadios(tab, QStringLiteral("Video File Mode"), nullptr, kEncoderFileModes, names.fileMode,
                                   [this](int code) { m_block.set(at(Enc4Rec::FileMode), code); });
    m_broadcast = new TChoiceRadios(tab, QStringLiteral("Mode"), nullptr, kEncoderBroadcastModes, names.broadcast,
                                    [this](int code) { m_block.set(at(Enc4Rec::Broadcast), code); });
    // This group passes an empty list of button names and gives a group name from the profile
    // instead, the reverse of the other groups on the page.
    m_bitrateControl = new TChoiceRadios(tab, QStringLiteral("Bitrate"), m_profile.bitrateControlGroup,
                                         kEncoderBitrateControls, {},
                                         [this](int code) { m_block.set(m_profile.BitrateControl(), code); });
    m_gop = new TChoiceRadios(tab, QStringLiteral("GOP"), nullptr, kEncoderGops, names.gop,
                              [this](int code) { m_block.set(m_profile.Gop(), code); });
    grid->addWidget(m_fileMode->Box(), 0, 0);
    grid->addWidget(m_broadcast->Box(), 0, 1);
    grid->addWidget(m_bitrateControl->Box(), 0, 2);
    grid->addWidget(m_gop->Box(), 0, 3);

    auto *resolution = new QWidget(tab);
    auto *resolutionLayout = new QVBoxLayout(resolution);
    resolutionLayout->addWidget(new QLabel(QStringLiteral("D1    HD1    SIF    2/3D1    3/4D1"), resolution));
    ResolutionBar = new QSlider(Qt::Horizontal, resolution);
    ResolutionBar->setObjectName(QLatin1String(m_profile.resolutionBar));
    ResolutionBar->setRange(0, 4);
    // Qt's default page step of 10 would throw the handle to the end of this five-position slider;
    // with 1, a click beside the handle moves it by one position.
    ResolutionBar->setPageStep(1);
    resolutionLayout->addWidget(ResolutionBar);
    // The slider position is not what the field holds: ResolutionCode turns it into the device
    // code, and ShowChannel goes back with ResolutionPosition. Connected after setRange, so
    // setting up the range cannot write to the block.
    connect(ResolutionBar, &QSlider::valueChanged, this,
            [this](int position) { m_block.set(at(Enc4Rec::Resolution), ResolutionCode(position)); });
    grid->addWidget(resolution, 1, 0, 1, 4);

    auto *pictures = new QWidget(tab);
    auto *form = new QFormLayout(pictures);
    for (int i = 0; i < 4; ++i) {
        // Offset into the whole block's bytes: the channel's record start, then the picture bytes,
        // then the row. ShowChannel computes the same sum, so a change here has to be made there
        // too.
        const auto offset = std::size_t(m_profile.recordOffset + Enc4Rec::kPictureOffset + i);
        m_pictures[std::size_t(i)] = AddPictureByteRow(
            form, QString::fromLatin1(kEnc4PictureCaptions[std::size_t(i)]),
            QLatin1String(m_profile.pictureBars[std::size_t(i)]), QLatin1String(m_profile.pictureEdits[std::size_t(i)]),
            m_block.bytes[offset], i == kEnc4HueIndex, QStringLiteral("Illegal Input"));
    }
    grid->addWidget(pictures, 2, 0, 1, 4);
}

void TEncoder4In1Channel::buildAudioTab(QWidget *tab)
{
    const Enc4ChannelRadioNames &names = kEnc4ChannelRadioNames[std::size_t(m_profile.number - 1)];
    auto *grid = new QGridLayout(tab);
    auto *es = new QWidget(tab);
    auto *esLayout = new QHBoxLayout(es);
    EsModeBar = new QSlider(Qt::Vertical, es);
    EsModeBar->setObjectName(QLatin1String(m_profile.esModeBar));
    EsModeBar->setRange(0, 3);
    EsModeBar->setPageStep(1);
    // A vertical slider has its minimum at the bottom by default. Inverting it puts position 0 at
    // the top, level with "Stereo", and position 3 at the bottom, level with "MoNo".
    EsModeBar->setInvertedAppearance(true);
    esLayout->addWidget(EsModeBar);
    esLayout->addWidget(new QLabel(QStringLiteral("Stereo\nEnchanced Stereo\nDual Audio Channel\nMoNo"), es));
    // Here the position itself is the stored code, with no translation. The audio rates are
    // adjusted in the same step because which of them can be chosen depends on the mode.
    connect(EsModeBar, &QSlider::valueChanged, this, [this](int position) {
        m_block.set(at(Enc4Rec::EsMode), position);
        applyEsMode(position);
    });
    m_layer = new TChoiceRadios(tab, QStringLiteral("Audio Layer"), nullptr, kEncoderLayers, names.layer,
                                [this](int code) { m_block.set(at(Enc4Rec::Layer), code); });
    m_sampling = new TChoiceRadios(tab, QStringLiteral("Sampling Frequency"), nullptr, kEncoderSamplings,
                                   names.sampling, [this](int hz) { m_block.set(at(Enc4Rec::Sampling), hz); });
    m_audioRate = new TChoiceRadios(tab, QStringLiteral("Audio Bit Rate"), nullptr, kEncoder4In1AudioRates,
                                    names.audioRate, [this](int kbits) { m_block.set(at(Enc4Rec::AudioRate), kbits); });
    grid->addWidget(es, 0, 0);
    grid->addWidget(m_layer->Box(), 0, 1);
    grid->addWidget(m_sampling->Box(), 0, 2);
    grid->addWidget(m_audioRate->Box(), 0, 3);
}

void TEncoder4In1Channel::buildSystemTab(QWidget *tab)
{
    const Enc4ChannelRadioNames &names = kEnc4ChannelRadioNames[std::size_t(m_profile.number - 1)];
    auto *form = new QFormLayout(tab);
    TBarEditRules rateRules;
    // ShowChannel clamps the rate it reads to this same range of 1 to 15000; keep the two in step.
    rateRules.minimum = 1;
    rateRules.maximum = 15000;
    rateRules.emptyValue = 1000;
    rateRules.floor = 1;
    rateRules.floorValue = 1;
    m_outputRate = AddBarEditRow(
        form, QStringLiteral("Output BitRate"), QLatin1String(m_profile.rateBar), QLatin1String(m_profile.rateEdit),
        rateRules, [this](int kbits) { m_block.set(at(Enc4Rec::OutputRate), kbits); },
        [this] { return int(m_block.get(at(Enc4Rec::OutputRate))); }, QStringLiteral("Kbps"));

    // The arrays from here to the AddPidEditRows call, including the list of limits, share one
    // index order: PMT, video, audio, PCR. Swapping entries in one of them would tie an edit to
    // another PID's field.
    const std::array<QString, 4> editNames{QLatin1String(m_profile.pmtEdit), QLatin1String(m_profile.videoEdit),
                                           QLatin1String(m_profile.audioEdit), QLatin1String(m_profile.pcrEdit)};
    std::array<QString, 4> labelNames;
    const std::array<const char *, 4> kinds{"Pmt", "Video", "Audio", "Pcr"};
    // For channel 2 and "Pmt" this gives "lblCh2PmtPid".
    for (std::size_t i = 0; i < 4; ++i)
        labelNames[i] = QStringLiteral("lblCh%1%2Pid").arg(m_profile.number).arg(QLatin1String(kinds[i]));
    const std::array<TFieldRow, 4> pidRows{at(Enc4Rec::PmtPid), at(Enc4Rec::VideoPid), at(Enc4Rec::AudioPid),
                                           at(Enc4Rec::PcrPid)};
    const std::array<int, 4> defaults{m_profile.defaultPids[0], m_profile.defaultPids[1], m_profile.defaultPids[2],
                                      m_profile.defaultPids[3]};
    // The handlers capture pidRows by copy, since the local array ends with this method while the
    // edits go on being used.
    m_pids = AddPidEditRows(
        form, editNames, labelNames, defaults, {8189, 8189, 8190, 8189},
        [this, pidRows](int index, int pid) { m_block.set(pidRows[std::size_t(index)], pid); },
        [this, pidRows](int index) { return int(m_block.get(pidRows[std::size_t(index)])); }, this);

    // Choosing code 0 by hand also empties both name edits, hence the true; ShowChannel passes
    // false so that merely displaying a record keeps its names.
    m_sdt = new TChoiceRadios(tab, QStringLiteral("SDT"), nullptr, kEncoderSdtModes, names.sdt, [this](int code) {
        m_block.set(at(Enc4Rec::Sdt), code);
        applySdt(code != 0, true);
    });
    form->addRow(m_sdt->Box());
    NameEdit = MakeNamed<QLineEdit>(tab, m_profile.nameEdit);
    ProviderEdit = MakeNamed<QLineEdit>(tab, m_profile.providerEdit);
    const int nameOffset = m_profile.recordOffset + Enc4Rec::kProgramName;
    const int providerOffset = m_profile.recordOffset + Enc4Rec::kProviderName;
    // The offset is captured by value, so each edit keeps its own place in the record after the
    // loop moves on. Capturing a structured binding in this way needs C++20.
    for (auto [edit, offset] : {std::pair{NameEdit, nameOffset}, std::pair{ProviderEdit, providerOffset}})
        BindEncoderNameEdit(
            edit, [this, offset](const QByteArray &bytes) { WriteEncoderText(m_block.bytes, offset, bytes); },
            [this, offset] { return ReadEncoderText(m_block.bytes, offset); });
    form->addRow(QStringLiteral("Program Name"), NameEdit);
    form->addRow(QStringLiteral("Program Provider"), ProviderEdit);
    ProgramNumberEdit = MakeNamed<QLineEdit>(tab, m_profile.programNumberEdit);
    form->addRow(QStringLiteral("Program Number:0x"), ProgramNumberEdit);
}

// Brings the video page to the front on every show, whichever inner page was open before.
void TEncoder4In1Channel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    InnerTabs->setCurrentIndex(0); // tabEncoder4in1_ChNShow
}

// 32 kbit/s can be chosen only in mono, 256 and 384 only in the other modes. 64, 96 and 128 are
// not touched, so the default of 128 fits either case.
void TEncoder4In1Channel::applyEsMode(int position)
{
    const bool mono = position == kEncoderEsMono;
    m_audioRate->SetEnabled(32, mono);
    m_audioRate->SetEnabled(256, !mono);
    m_audioRate->SetEnabled(384, !mono);
}

// `clearNames` matters only when switching off; with `enabled` true the texts stay whatever it
// says.
void TEncoder4In1Channel::applySdt(bool enabled, bool clearNames)
{
    if (!enabled && clearNames) {
        NameEdit->clear();
        ProviderEdit->clear();
    }
    SetEditEnabled(NameEdit, enabled);
    SetEditEnabled(ProviderEdit, enabled);
}

// Loads the controls from the block and, for some fields, writes a normalised value back. Showing
// a record can therefore change the block: an SDT value of 5 becomes 1, and a name loses what
// follows its first zero byte.
void TEncoder4In1Channel::ShowChannel()
{
    // A copy, because moving the controls can run handlers that write to the block; later reads
    // must still see the values as they were on entry.
    const Encoder4In1ParamBlock read = m_block;
    // For fields where any unexpected value is replaced by a fixed one: the replacement is both
    // shown and stored, so the control and the block agree.
    auto accept = [this](TChoiceRadios *radios, const TFieldRow &row, int value) {
        radios->Select(value);
        m_block.set(row, value);
    };
    // A stored rate of 0 is shown as 1 and 20000 as 15000. The clamp is done in 64 bits, before
    // the conversion to int, so a large value cannot wrap.
    m_outputRate->SetValue(int(std::clamp<std::int64_t>(read.get(at(Enc4Rec::OutputRate)), 1, 15000)));
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t byte = read.bytes[std::size_t(m_profile.recordOffset + Enc4Rec::kPictureOffset + i)];
        m_pictures[std::size_t(i)]->SetValue(i == kEnc4HueIndex ? DecodeHueByte(byte) : int(byte));
    }

    const bool sdt = read.get(at(Enc4Rec::Sdt)) != 0;
    m_sdt->Select(sdt ? 1 : 0, true);
    m_block.set(at(Enc4Rec::Sdt), sdt ? 1 : 0);
    applySdt(sdt, false);

    // Every rate the page offers is shown, 64 and 96 kbit/s included; other values leave the radios.
    m_audioRate->Select(read.get(at(Enc4Rec::AudioRate)));
    m_sampling->Select(read.get(at(Enc4Rec::Sampling)));
    // Anything but 3 counts as layer 2; a read value of 0 is shown and stored as 2. Broadcast
    // below is treated likewise, with anything but 1 becoming 0.
    accept(m_layer, at(Enc4Rec::Layer), read.get(at(Enc4Rec::Layer)) == 3 ? 3 : 2);
    m_fileMode->Select(read.get(at(Enc4Rec::FileMode)));
    accept(m_broadcast, at(Enc4Rec::Broadcast), read.get(at(Enc4Rec::Broadcast)) == 1 ? 1 : 0);
    m_bitrateControl->Select(read.get(m_profile.BitrateControl()));
    m_gop->Select(read.get(m_profile.Gop()));

    // A code no position stands for stays in the field as read, and the slider's box tells it.
    const std::int64_t es = read.get(at(Enc4Rec::EsMode));
    if (es >= 0 && es <= 3)
        EsModeBar->setValue(int(es));
    // A read value of 7 leaves the slider where it was and passes 7 on as the note; a value from 0
    // to 3 passes nullopt.
    NoteNoPosition(EsModeBar, es >= 0 && es <= 3 ? std::nullopt : std::optional<qint64>(es));
    // Needed even after setValue, which emits nothing when the position is unchanged. It follows
    // the slider and not the read code, which may have no position.
    applyEsMode(EsModeBar->value());
    const std::int64_t resolution = read.get(at(Enc4Rec::Resolution));
    const auto position = ResolutionPosition(resolution);
    if (position)
        ResolutionBar->setValue(*position);
    NoteNoPosition(ResolutionBar, position ? std::nullopt : std::optional<qint64>(resolution));

    const std::array<TFieldRow, 4> pidRows{at(Enc4Rec::PmtPid), at(Enc4Rec::VideoPid), at(Enc4Rec::AudioPid),
                                           at(Enc4Rec::PcrPid)};
    for (int i = 0; i < 4; ++i)
        m_pids->Show(i, int(read.get(pidRows[std::size_t(i)])));

    // Names are read from the copy, cut at the first zero byte, shown, and stored again in the cut
    // form: "AB", zero, "CD" becomes "AB". A zero in first place gives an empty name.
    for (auto [edit, offset] : {std::pair{NameEdit, m_profile.recordOffset + Enc4Rec::kProgramName},
                                std::pair{ProviderEdit, m_profile.recordOffset + Enc4Rec::kProviderName}}) {
        QByteArray characters = ReadEncoderText(read.bytes, offset);
        if (const qsizetype zero = characters.indexOf('\0'); zero >= 0)
            characters.truncate(zero);
        // Keeps setText from setting off the edit's own handlers, so the decoded text is not
        // written back through them; the next write stores the original characters instead.
        const QSignalBlocker quiet(edit);
        edit->setText(DecodeDeviceText(characters));
        WriteEncoderText(m_block.bytes, offset, characters);
    }
}

// Resets the controls and the block together. GOP, bitrate control and the program number are not
// among the defaults and keep their present values.
void TEncoder4In1Channel::SetDefaults()
{
    // Stores the value explicitly, so the field is right even where the radio already showed that
    // choice.
    auto choose = [this](TChoiceRadios *radios, const TFieldRow &row, int value) {
        radios->Select(value);
        m_block.set(row, value);
    };
    choose(m_sdt, at(Enc4Rec::Sdt), 1);
    applySdt(true, false);
    NameEdit->clear();
    ProviderEdit->clear();
    // The fields are cleared in the block as well as on screen, so the result does not depend on
    // what clearing an edit triggers.
    ClearEncoderText(m_block.bytes, m_profile.recordOffset + Enc4Rec::kProgramName);
    ClearEncoderText(m_block.bytes, m_profile.recordOffset + Enc4Rec::kProviderName);
    m_outputRate->SetValue(6000);
    for (int i = 0; i < 4; ++i)
        m_pictures[std::size_t(i)]->SetValue(kEnc4PictureDefaults[std::size_t(i)]);
    choose(m_audioRate, at(Enc4Rec::AudioRate), 128);
    choose(m_sampling, at(Enc4Rec::Sampling), 44100);
    choose(m_layer, at(Enc4Rec::Layer), 3);
    choose(m_fileMode, at(Enc4Rec::FileMode), 0);
    choose(m_broadcast, at(Enc4Rec::Broadcast), 1);
    EsModeBar->setValue(0);
    // Written directly because setValue(0) emits no signal when the slider already stands at 0,
    // which happens when the block holds a code without a position. The rates and the resolution
    // below are set directly for the same reason.
    m_block.set(at(Enc4Rec::EsMode), 0);
    applyEsMode(0);
    ResolutionBar->setValue(0);
    m_block.set(at(Enc4Rec::Resolution), 0);
    m_pids->ShowDefaults();
}

} // namespace orvik::pages
