/*
 * Builds the tabbed parameter controls of an encoder channel and converts between them and the
 * channel and picture records. The constructor makes the controls, and Init then titles the tabs,
 * fills the lists and picks the starting choices. FillFromRecords shows a pair of records and
 * keeps copies of them, and BuildRecords later uses those copies so that what the controls cannot
 * show, or the operator did not touch, goes back as read. The frame rate, display size and aspect
 * ratio lists depend on the video and encoding standards, so both standards must be in place
 * before those lists are rebuilt and a value is selected in them.
 */
#include "pages/en_params_frame.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <optional>

namespace orvik::pages {

namespace {

// Selects the item whose value is `value`; none when no item has it (the value read then goes back
// as read).
void enSelectByValue(QComboBox *box, int value)
{
    SelectByObject(box, value);
}

// Fills a list that follows the video and encoding standards. A list shown a value read keeps the
// value it stands for (the operator's pick where the new items carry it, else the value read, else no
// item with the value noted), so a standard clicked never puts another item in place of a value the
// operator did not touch; a list never shown a read value takes the item `selected`.
void enFillCombo(QComboBox *box, const EnChoiceList &items, int selected)
{
    // Clearing and refilling a list changes its current index several times; the blocker keeps
    // handlers from running on a half-filled list.
    const QSignalBlocker block(box);
    // Taken before clear(), which would drop the current item together with its value.
    const std::optional<int> held = ShownValue(box) ? HeldValue(box) : std::nullopt;
    box->clear();
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    if (held) {
        ReselectHeld(box, held);
        return;
    }
    box->setCurrentIndex(items.empty() ? -1 : selected);
}

// Fills a list from a fixed table. Unlike the overload above, it selects by item value rather than
// by position and keeps nothing the list held before; a value no row carries gives index -1, so
// the list shows no item.
void enFillCombo(QComboBox *box, TextValueTable rows, int selectedValue)
{
    const QSignalBlocker block(box);
    box->clear();
    for (const TTextValue &row : rows)
        box->addItem(QString::fromUtf8(row.text), row.value);
    box->setCurrentIndex(box->findData(selectedValue));
}

// Adds a labelled edit as a new row at the bottom of the page. The cast of the layout is
// unchecked, so the page must be one made by enAddPage, which installs a QVBoxLayout. The default
// length is QLineEdit's own limit.
QLineEdit *enAddEdit(QWidget *page, const char *name, const QString &label, int maxLength = 32767)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label, page));
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    row->addWidget(edit);
    static_cast<QVBoxLayout *>(page->layout())->addLayout(row);
    return edit;
}

// Adds a tab with an empty caption. Init sets the captions by tab index, so the order of the
// enAddPage calls in the constructor has to match the indexes used there.
QWidget *enAddPage(QTabWidget *tabs, const char *name)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(QString::fromLatin1(name));
    // Constructing the layout with the page as its parent installs it on the page, which is where
    // the row helpers look it up.
    new QVBoxLayout(page);
    tabs->addTab(page, QString());
    return page;
}

} // namespace

// Makes the controls and their connections but leaves the combo boxes empty and the radio groups
// without a choice; Init supplies both.
TfmEnParams::TfmEnParams(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages);

    QWidget *general = enAddPage(m_pages, "tbsGeneral");
    m_ipOutPort = enAddEdit(general, "edtIpOutPort", QStringLiteral("Port"));
    m_outAddress = new TIPEdit(general);
    m_outAddress->setObjectName(QStringLiteral("pnlOutAddress"));
    general->layout()->addWidget(m_outAddress);
    m_tsId = enAddEdit(general, "edtTransport_stream_id", QStringLiteral("Transport Stream ID(0x)"));
    m_onId = enAddEdit(general, "edtOriginal_network_id", QStringLiteral("Original Network ID(0x)"));
    m_outEnable = new QCheckBox(QStringLiteral("IP Output Enable"), general);
    m_outEnable->setObjectName(QStringLiteral("chkOutEnable"));
    general->layout()->addWidget(m_outEnable);

    QWidget *params = enAddPage(m_pages, "tbsParameters");
    m_paramPages = new QTabWidget(params);
    params->layout()->addWidget(m_paramPages);
    QWidget *video = enAddPage(m_paramPages, "tbsVideo");
    QWidget *audio = enAddPage(m_paramPages, "tbsAudio");
    QWidget *system = enAddPage(m_paramPages, "tbsSystem");

    m_tvStandard = addCombo(video, "cbSRC_TV_STANDARD", QStringLiteral("Video Standard"));
    m_auto = new QCheckBox(QStringLiteral("Auto"), video);
    m_auto->setObjectName(QStringLiteral("chkAuto"));
    video->layout()->addWidget(m_auto);
    m_encStandard = addRadios(video, "rgVID_ENC_STANDARD", QStringLiteral("ENC Standard"), kEnEncStandards);
    m_mpeg4Profile = addRadios(video, "rgMP4_PROFILE", QStringLiteral("Mpeg4 File Format"), kEnMpeg4Profiles);
    m_bitrateMode = addRadios(video, "rgVID_BITRATE_MODE", QStringLiteral("Bitrate Mode"), kEnBitrateModes);
    m_videoBitrate = addCombo(video, "cbVID_BITRATE", QStringLiteral("Bitrate"));
    m_maxVideoBitrate = addCombo(video, "cbVID_MAX_BITRATE", QStringLiteral("Max Video Bitrate"));
    m_frameRate = addCombo(video, "cbVID_FRAME_RATE", QStringLiteral("Frame Rate"));
    m_displaySize = addCombo(video, "cbVID_DIS_WIDTH", QStringLiteral("Display Width"));
    m_aspectRatio = addCombo(video, "cbVID_ASPECT_RATIO", QStringLiteral("Aspect Ratio"));
    m_gop = addRadios(video, "rgGOP_B_PICTURE_NUM", QStringLiteral("B Frame In GOP"), kEnGopBFrames);
    m_sharpness = addRadios(video, "rgVIDEO_SHARPNESS", QStringLiteral("Video Sharpness"), kEnSharpness);
    m_brightness = addBar(video, "scbVideoBrightness", QStringLiteral("Brightness"), 0, 255);
    m_contrast = addBar(video, "scbVideoContrast", QStringLiteral("Contrast"), 0, 255);
    m_saturation = addBar(video, "scbVideoSaturation", QStringLiteral("Saturation"), 0, 255);
    // The hue travels as a signed byte.
    m_hue = addBar(video, "scbVideoHue", QStringLiteral("Hue"), -128, 127);

    m_audioBitrate = addRadios(audio, "rgAUDIO_BITRATE", QStringLiteral("Audio Bitrate"), kEnAudioBitrates);
    m_audioFormat = addRadios(audio, "rgAUDIO_FORMAT", QStringLiteral("Audio Format"), kEnAudioFormats);
    m_sampleRate = addRadios(audio, "rgOUTPUT_AUDIO_SAMPLE_RATE", QStringLiteral("Sampling Rate"), kEnSampleRates);
    m_audioGain = addBar(audio, "scbAudio_gain", QStringLiteral("Audio Gain"), 0, 16);

    // Four digits: a PID read from the device is shown as four, and PIDs run up to 1FFF.
    m_videoPid = enAddEdit(system, "edtOUT_VIDEO_PID", QStringLiteral("Video PID"), 4);
    m_audioPid = enAddEdit(system, "edtOUT_AUDIO_PID", QStringLiteral("Audio PID"), 4);
    m_pcrPid = enAddEdit(system, "edtOUT_PCR_PID", QStringLiteral("PCR PID"), 4);
    // The edit's limit counts characters, while the record's field is measured in bytes, so
    // BuildRecords passes the byte limit again when it encodes the text.
    m_provider = enAddEdit(system, "edtProvider", QStringLiteral("Provider Name"), EncPictureRecord::kProviderBytes);
    m_filterNullPkt = new QCheckBox(QStringLiteral("Filter Null Pkt"), system);
    m_filterNullPkt->setObjectName(QStringLiteral("chkFilterNullPkt"));
    system->layout()->addWidget(m_filterNullPkt);

    // idClicked is emitted for a user's click, not when code checks a button. Code that sets these
    // groups therefore has to call bitrateModeClicked or RebuildVideoLists itself, as
    // FillFromRecords does.
    connect(m_bitrateMode, &QButtonGroup::idClicked, this, [this] { bitrateModeClicked(); });
    connect(m_encStandard, &QButtonGroup::idClicked, this, [this] { RebuildVideoLists(); });
    connect(m_mpeg4Profile, &QButtonGroup::idClicked, this, [this] { RebuildVideoLists(); });
    // Unlike idClicked, currentIndexChanged also fires when code changes the selection, so
    // m_filling holds the rebuild back while the frame itself is setting the standard.
    connect(m_tvStandard, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            RebuildVideoLists();
    });
}

// Makes a titled box of radio buttons, one per table row, and uses the row's value as the button
// id. checkedId() therefore gives the value to store in a record directly, or -1 when no button is
// checked.
QButtonGroup *TfmEnParams::addRadios(QWidget *page, const char *name, const QString &title, TextValueTable rows)
{
    auto *box = new QGroupBox(title, page);
    box->setObjectName(QString::fromLatin1(name));
    auto *boxLayout = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (const TTextValue &row : rows) {
        auto *button = new QRadioButton(QString::fromUtf8(row.text), box);
        boxLayout->addWidget(button);
        group->addButton(button, row.value);
    }
    page->layout()->addWidget(box);
    return group;
}

QComboBox *TfmEnParams::addCombo(QWidget *page, const char *name, const QString &title)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(title, page));
    auto *box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(name));
    row->addWidget(box);
    static_cast<QVBoxLayout *>(page->layout())->addLayout(row);
    return box;
}

// Adds a labelled scroll bar. The range matters beyond display: setValue clamps to it, and
// BuildRecords uses the same limits to tell whether the bar was moved.
QScrollBar *TfmEnParams::addBar(QWidget *page, const char *name, const QString &title, int minimum, int maximum)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(title, page));
    auto *bar = new QScrollBar(Qt::Horizontal, page);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(minimum, maximum);
    row->addWidget(bar);
    static_cast<QVBoxLayout *>(page->layout())->addLayout(row);
    return bar;
}

void TfmEnParams::Init()
{
    m_pages->setTabText(0, QStringLiteral("General Parameters"));
    m_pages->setTabText(1, QStringLiteral("Parameters"));
    m_paramPages->setTabText(0, QStringLiteral("Video Parameters"));
    m_paramPages->setTabText(1, QStringLiteral("Audio Parameters"));
    m_paramPages->setTabText(2, QStringLiteral("System Parameters"));

    m_filling = true;
    enFillCombo(m_tvStandard, kEnTvStandards, 5);
    // This argument is a position in the list, so the last bitrate becomes the starting choice.
    enFillCombo(m_videoBitrate, EnVideoBitrates(), int(EnVideoBitrates().size()) - 1);
    enFillCombo(m_maxVideoBitrate, EnVideoBitrates(), int(EnVideoBitrates().size()) - 1);
    m_filling = false;
    CheckButtonOrTell(m_bitrateMode, 1);
    CheckButtonOrTell(m_sharpness, 0);
    CheckButtonOrTell(m_encStandard, 0);
    CheckButtonOrTell(m_mpeg4Profile, 2);
    CheckButtonOrTell(m_gop, 4);
    CheckButtonOrTell(m_audioBitrate, 8);
    CheckButtonOrTell(m_audioFormat, 2);
    CheckButtonOrTell(m_sampleRate, 9);
    // Matches bitrate mode 1 picked above; checking that button from code does not run
    // bitrateModeClicked.
    m_maxVideoBitrate->setEnabled(false);
    // MPEG-4 choices wait for EnableMpeg4Options.
    for (QAbstractButton *button : m_encStandard->buttons())
        button->setEnabled(false);
    for (QAbstractButton *button : m_mpeg4Profile->buttons())
        button->setEnabled(false);
    m_audioFormat->button(kEnAacMpeg4)->setEnabled(false);
    // PID texts are hexadecimal: "21" is read back as 0x21, which is 33 in decimal.
    m_videoPid->setText(QStringLiteral("21"));
    m_audioPid->setText(QStringLiteral("22"));
    m_pcrPid->setText(QStringLiteral("23"));
    // Has to follow the choice of both standards, since the lists are built from them and none of
    // the selections above triggers a rebuild.
    RebuildVideoLists();
    BindEditExit(m_ipOutPort, ExitPortRange);
    m_pages->setCurrentIndex(0);
    m_paramPages->setCurrentIndex(0);
}

// Lifts the restriction Init puts on the encoding standard, the MPEG-4 profile and the AAC MPEG-4
// button. Call it after Init, because a later Init disables them again.
void TfmEnParams::EnableMpeg4Options()
{
    for (QAbstractButton *button : m_encStandard->buttons())
        button->setEnabled(true);
    for (QAbstractButton *button : m_mpeg4Profile->buttons())
        button->setEnabled(true);
    if (QAbstractButton *aac = m_audioFormat->button(kEnAacMpeg4))
        aac->setEnabled(true);
}

// Refills the three lists that depend on the standards. The index handed over with each list
// applies when that list holds no value read from a device; otherwise enFillCombo keeps the held
// value.
void TfmEnParams::RebuildVideoLists()
{
    const EnVideoLists lists = BuildEnVideoLists(m_tvStandard->currentData().toInt(), m_encStandard->checkedId());
    enFillCombo(m_frameRate, lists.frameRates, lists.frameRateIndex);
    enFillCombo(m_displaySize, lists.displaySizes, lists.displaySizeIndex);
    enFillCombo(m_aspectRatio, lists.aspectRatios, lists.aspectRatioIndex);
}

// The maximum bitrate can be edited in any mode but 1. With no mode checked the id is -1, which
// leaves the list enabled. Disabling it does not clear it: BuildRecords still sends its value.
void TfmEnParams::bitrateModeClicked()
{
    m_maxVideoBitrate->setEnabled(m_bitrateMode->checkedId() != 1);
}

// Shows the records and keeps them as the baseline for BuildRecords. The tabs' general page and
// the Auto box are not part of these records and stay as they are.
void TfmEnParams::FillFromRecords(const EncChannelRecord &channel, const EncPictureRecord &picture)
{
    m_read = channel;
    // Without the flag, selecting the video standard would rebuild the lists while the encoding
    // standard is still the previous one.
    m_filling = true;
    enSelectByValue(m_tvStandard, channel.tvStandard);
    m_filling = false;
    CheckButtonOrTell(m_encStandard, channel.encStandard);
    // Runs once both standards are set and before the aspect ratio, display size and frame rate
    // are selected, so that those values are looked up among the items that belong to this record.
    RebuildVideoLists();
    CheckButtonOrTell(m_audioBitrate, channel.audioBitrate);
    CheckButtonOrTell(m_audioFormat, channel.audioFormat);
    CheckButtonOrTell(m_gop, channel.gopBFrames);
    CheckButtonOrTell(m_mpeg4Profile, channel.mpeg4Profile);
    // Pads to four upper-case hex digits: 33 becomes "0021".
    const auto hex4 = [](int v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); };
    m_audioPid->setText(hex4(channel.audioPid));
    m_pcrPid->setText(hex4(channel.pcrPid));
    m_videoPid->setText(hex4(channel.videoPid));
    CheckButtonOrTell(m_sampleRate, channel.sampleRate);
    enSelectByValue(m_aspectRatio, channel.aspectRatio);
    enSelectByValue(m_videoBitrate, int(channel.videoBitrate));
    CheckButtonOrTell(m_bitrateMode, channel.bitrateMode);
    // Checking the mode from code emits no idClicked, so the maximum bitrate list is enabled or
    // disabled here.
    bitrateModeClicked();
    // A display size item packs height into the upper 16 bits and width into the lower 16: 720 by
    // 576 is 576 * 65536 + 720 = 37749456. BuildRecords splits it the same way.
    enSelectByValue(m_displaySize, int((channel.displayHeight & 0xFFFF) * 65536 + (channel.displayWidth & 0xFFFF)));
    enSelectByValue(m_frameRate, channel.frameRate);
    enSelectByValue(m_maxVideoBitrate, int(channel.maxVideoBitrate));
    CheckButtonOrTell(m_sharpness, channel.sharpness);
    m_provider->setText(DecodeDeviceText(picture.provider.left(EncPictureRecord::kProviderBytes)));
    m_readPicture = picture;
    // Read back from the edit rather than taken from the decoded string, because the edit may cut
    // it to its maximum length; the later comparison must be with what was really shown.
    m_providerShown = m_provider->text();
    // setValue clamps to the bar's range, so the position may differ from the value read; the
    // original stays in the kept record.
    m_brightness->setValue(picture.brightness);
    m_contrast->setValue(picture.contrast);
    m_saturation->setValue(picture.saturation);
    m_hue->setValue(picture.hue);
    m_audioGain->setValue(channel.audioGain);
    m_filterNullPkt->setChecked(channel.filterNullPkt != 0);
}

// Builds both records from the controls. It works on local copies and assigns the outputs at the
// very end, so a false return leaves the caller's records unchanged. The error pointer may be
// null.
bool TfmEnParams::BuildRecords(EncChannelRecord &channel, EncPictureRecord &picture, QString *error) const
{
    EncChannelRecord c;
    EncPictureRecord p;
    try {
        // The edits take at most four characters, and four hex digits reach FFFF, which still fits
        // the 16-bit fields. Text that does not convert throws, and the handler turns that into a
        // false return.
        c.audioPid = std::uint16_t(HexTextToInt(m_audioPid->text()));
        c.videoPid = std::uint16_t(HexTextToInt(m_videoPid->text()));
        c.pcrPid = std::uint16_t(HexTextToInt(m_pcrPid->text()));
    } catch (const ConversionError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    const DeviceTextBytes provider = EncodeDeviceText(m_provider->text(), EncPictureRecord::kProviderBytes);
    if (!provider.ok()) {
        if (error)
            *error = provider.error;
        return false;
    }
    // A list or group that shows no choice holds a value read that none of its choices carries: it
    // goes back as read.
    const auto value = [](const QComboBox *box, auto read) {
        // The item's value is converted to the type of the record field passed in, so one lambda
        // serves fields of different widths.
        return box->currentIndex() < 0 ? decltype(read)(read) : decltype(read)(box->currentData().toUInt());
    };
    const auto checked = [](const QButtonGroup *group, std::uint8_t read) {
        return group->checkedId() < 0 ? read : std::uint8_t(group->checkedId());
    };
    const EncChannelRecord &r = m_read;
    c.videoBitrate = value(m_videoBitrate, r.videoBitrate);
    // Width and height come from a single list, so they fall back to the values read together,
    // never one without the other.
    if (m_displaySize->currentIndex() < 0) {
        c.displayWidth = r.displayWidth;
        c.displayHeight = r.displayHeight;
    } else {
        const std::uint32_t size = m_displaySize->currentData().toUInt();
        // For 37749456 the lower 16 bits give width 720 and the shift gives height 576.
        c.displayWidth = size & 0xFFFF;
        c.displayHeight = size >> 16;
    }
    c.maxVideoBitrate = value(m_maxVideoBitrate, r.maxVideoBitrate);
    c.sharpness = checked(m_sharpness, r.sharpness);
    c.audioBitrate = checked(m_audioBitrate, r.audioBitrate);
    c.gopBFrames = checked(m_gop, r.gopBFrames);
    c.encStandard = checked(m_encStandard, r.encStandard);
    c.aspectRatio = value(m_aspectRatio, r.aspectRatio);
    c.mpeg4Profile = checked(m_mpeg4Profile, r.mpeg4Profile);
    c.tvStandard = value(m_tvStandard, r.tvStandard);
    c.bitrateMode = checked(m_bitrateMode, r.bitrateMode);
    c.frameRate = value(m_frameRate, r.frameRate);
    c.sampleRate = checked(m_sampleRate, r.sampleRate);
    c.audioFormat = checked(m_audioFormat, r.audioFormat);
    // A bar left where the read put it sends the value read, past the bar's range or not (a gain of 20
    // the bar shows as 16 stays 20); a box left as the read showed it keeps the byte read.
    const auto bar = [](const QScrollBar *control, auto read) {
        // Repeats the clamping the bar applied when the value was shown. With a gain of 20 read,
        // the expected position is 16: a bar at 16 sends 20, one moved to 12 sends 12, and one
        // moved away and back to 16 sends 20 again.
        const int shown = std::clamp(int(read), control->minimum(), control->maximum());
        return control->value() == shown ? read : decltype(read)(control->value());
    };
    c.audioGain = bar(m_audioGain, r.audioGain);
    c.filterNullPkt = std::uint8_t(TwoStateValue(m_filterNullPkt->isChecked(), r.filterNullPkt != 0, r.filterNullPkt));
    const EncPictureRecord &pr = m_readPicture;
    p.brightness = bar(m_brightness, pr.brightness);
    p.contrast = bar(m_contrast, pr.contrast);
    p.saturation = bar(m_saturation, pr.saturation);
    p.hue = bar(m_hue, pr.hue);
    // Unchanged text returns the original bytes, since decoding and encoding again need not
    // reproduce them exactly; edited text sends the newly encoded bytes.
    p.provider = m_provider->text() == m_providerShown ? pr.provider : provider.bytes;
    channel = c;
    picture = p;
    return true;
}

} // namespace orvik::pages
