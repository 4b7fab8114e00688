#include "panels/d59/d59_ip_decoder_panel.h"

#include "panels/ipgw/ip_gateway_mul.h"
#include "panels/ipgw/ip_gateway_pages.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/param_exchange.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QtEndian>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

constexpr int kD59ReadTimeoutMs = 1000;
constexpr int kD59FormatTimeoutMs = 500;
constexpr int kD59AudioListPayload = 1024;

constexpr std::pair<const char *, int> kD59VideoFormats[] = {{"AUTO", 0}, {"PAL", 1}, {"NTSC", 2}};
constexpr std::pair<const char *, int> kD59AudioModes[] = {{"Auto", 0}, {"Left", 1}, {"Right", 2}, {"Stereo", 3}};

ConstBytes d59Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

QByteArray d59Request(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A labelled level bar 0 to 100 in a placeholder of its own.
TExtrScrollBar *d59Bar(QGridLayout *grid, int row, const char *caption, const QString &name, QWidget *parent)
{
    grid->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, 0);
    auto *holder = new QWidget(parent);
    holder->setMinimumSize(260, 24);
    auto *bar = new TExtrScrollBar(holder);
    bar->setObjectName(name);
    bar->SetMin(0);
    bar->SetMax(100);
    grid->addWidget(holder, row, 1);
    return bar;
}

} // namespace

TfmIpDecoder::TfmIpDecoder(QWidget *owner) : TIpGatewayPanel(panels::D59Profile(), true, owner)
{
    setObjectName(QStringLiteral("TfmIpDecoder"));
    tabMul = new TIpGatewayMuxPage({true, false, true, true}, pgcMain);
    pgcMain->addTab(tabMul, QString());
    pgcMain->addTab(makeIpSettingsPage(), QString());
    for (int n = 1; n <= panels::kDecoderChannels; ++n)
        buildChannelPage(n);
    pgcMain->addTab(makeMonitorPage(), QString());

    btnGet = new QPushButton(this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);
    connect(btnGet, &QPushButton::clicked, this, &TfmIpDecoder::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmIpDecoder::btnSetClick);

    m_mul = std::make_unique<TIpDecoderMul>(tabMul->tvInputProgram, tabMul->tvOut1Program);
    connect(tabMul->btnRefreshInput, &QPushButton::clicked, this, [this] { m_mul->RefreshInput(true); });
    connect(tabMul->btnRefreshOut, &QPushButton::clicked, this, [this] { m_mul->RefreshOutputs(); });
    connect(tabMul->btnSelectPrg, &QPushButton::clicked, this, [this] { m_mul->SelectProgram(); });
    connect(tabMul->btnUnSelect, &QPushButton::clicked, this, [this] { m_mul->UnselectProgram(); });
    // The program lists and the trees that show them belong to the unit they were read from: Select
    // and Cancel take their input program and output program from them.
    new TKeptState(this, [this] {
        m_mul->Forget();
        buildTrees();
    });
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    // Select and Cancel write the program records of the output they change.
    for (QPushButton *set : {tabMul->btnSelectPrg, tabMul->btnUnSelect})
        DeclareControl(set, DeviceButtonRole::Writes);
    // Refresh Output reads the outputs one by one: 47 59 09 <output>; a channel tab shown reads that
    // channel's audio PID list: 47 59 13 <channel>.
    // An input's programs are read after a new parse (47 59 03 <input>) or as they are (47 59 04 <input>).
    DeclareReadRequests(this, {{QByteArray("\x47\x59\x09", 3), 4},
                               {QByteArray("\x47\x59\x13", 3), 4},
                               {QByteArray("\x47\x59\x03", 3), 4},
                               {QByteArray("\x47\x59\x04", 3), 4}});
    // The audio selections last read belong to the unit they came from.
    new TKeptState(this, [this] { m_audioSelection.fill('\0'); });
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int index) {
        for (int n = 1; n <= panels::kDecoderChannels; ++n)
            if (pgcMain->widget(index) == channels[std::size_t(n - 1)].page)
                ShowChannelAudio(n);
    });
}

TfmIpDecoder::~TfmIpDecoder() = default;

void TfmIpDecoder::buildChannelPage(int n)
{
    Channel &ch = channels[std::size_t(n - 1)];
    ch.page = new QWidget(pgcMain);
    ch.page->setObjectName(QStringLiteral("tabCh") + QString::number(n));
    auto *video = new QGroupBox(QStringLiteral("Video"), ch.page);
    auto *videoGrid = new QGridLayout(video);
    const QString suffix = QString::number(n);
    ch.brightness = d59Bar(videoGrid, 0, "Brightness", QStringLiteral("scbVideoBrightness") + suffix, video);
    ch.contrast = d59Bar(videoGrid, 1, "Contrast", QStringLiteral("scbVideoContrast") + suffix, video);
    ch.saturation = d59Bar(videoGrid, 2, "Saturation", QStringLiteral("scbVideoSaturation") + suffix, video);
    videoGrid->addWidget(new QLabel(QStringLiteral("Video Format"), video), 3, 0);
    ch.videoFormat = new QComboBox(video);
    ch.videoFormat->setObjectName(QStringLiteral("cbvideoformat") + suffix);
    for (const auto &[text, value] : kD59VideoFormats)
        ch.videoFormat->addItem(QString::fromLatin1(text), value);
    videoGrid->addWidget(ch.videoFormat, 3, 1);

    auto *audio = new QGroupBox(QStringLiteral("Audio"), ch.page);
    auto *audioGrid = new QGridLayout(audio);
    ch.volume = d59Bar(audioGrid, 0, "Volume", QStringLiteral("scbAudioVolume") + suffix, audio);
    ch.audioChannel = new RadioGroup(QStringLiteral("Channel "), audio);
    ch.audioChannel->setObjectName(QStringLiteral("rgAudioChannel") + suffix);
    for (const auto &[text, value] : kD59AudioModes)
        ch.audioChannel->addItem(QString::fromLatin1(text), value);
    audioGrid->addWidget(ch.audioChannel, 1, 0, 1, 2);
    auto *select = new QGroupBox(QStringLiteral("Audio Select"), audio);
    auto *selectLayout = new QHBoxLayout(select);
    ch.audioSelect = new QComboBox(select);
    ch.audioSelect->setObjectName(QStringLiteral("cbAudioSelect") + suffix);
    selectLayout->addWidget(ch.audioSelect);
    audioGrid->addWidget(select, 2, 0, 1, 2);

    auto *page = new QHBoxLayout(ch.page);
    page->addWidget(video);
    page->addWidget(audio);
    pgcMain->addTab(ch.page, Text(TextId::Ch) + suffix);

    for (TExtrScrollBar *bar : {ch.brightness, ch.contrast, ch.saturation, ch.volume})
        connect(bar, &TExtrScrollBar::changed, this, [this, n] { recordChanged(n); });
    connect(ch.audioChannel, &RadioGroup::clicked, this, [this, n] { recordChanged(n); });
    // A click on an audio mode writes the channel's record (once it was read).
    for (int k = 0; k < ch.audioChannel->count(); ++k)
        DeclareControl(ch.audioChannel->button(k), DeviceButtonRole::Writes);
    connect(ch.videoFormat, &QComboBox::currentIndexChanged, this, [this, n] { videoFormatChanged(n); });
    connect(ch.audioSelect, &QComboBox::currentIndexChanged, this, [this, n] { audioSelected(n); });
    // A choice of the video format writes it at once; a choice of the audio PID once the channel's
    // PID list was read.
    DeclareControl(ch.videoFormat, DeviceButtonRole::Writes);
    DeclareControl(ch.audioSelect, DeviceButtonRole::Writes);
    m_formatRead[std::size_t(n - 1)] =
        new TKeptItem(this, QStringLiteral("CH%1 video format").arg(n), [this, n] { showFormatNotRead(n); });
    m_audioRead[std::size_t(n - 1)] = new TKeptItem(this, QStringLiteral("CH%1 audio list").arg(n), [this, n] {
        m_audio[std::size_t(n - 1)].clear();
        const QSignalBlocker quiet(channels[std::size_t(n - 1)].audioSelect);
        channels[std::size_t(n - 1)].audioSelect->clear();
    });
}

void TfmIpDecoder::showFormatNotRead(int n)
{
    QComboBox *combo = channels[std::size_t(n - 1)].videoFormat;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(0);
}

bool TfmIpDecoder::channelRead(const TKeptItem *item, QWidget *control, const QString &action)
{
    return GuardConversion(
        [&] { RequireFilledToWrite({{item, BoundUnit()}}, control, QStringLiteral("Ip Decoder"), action); }, this);
}

void TfmIpDecoder::InitUI()
{
    pgcMain->setTabText(0, Text(TextId::Mux));
    pgcMain->setTabText(1, QStringLiteral("IP Setting"));
    pgcMain->setTabText(pgcMain->indexOf(monitor), Text(TextId::RealtimeMonitor));
    tabMul->InitUI();
    ipSettings->InitUI(false);
    monitor->InitMonitorChart();
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    buildTrees();
    m_mul->SetAddress(GetDeviceIp(), GetDevicePort());
    pgcMain->setCurrentIndex(0);
}

void TfmIpDecoder::SetActive(bool active)
{
    TfmDev::SetActive(active);
    buildTrees();
    if (IsActive() && IsDeviceOnline()) {
        RunStepsAsOneRequest({[this] { btnGet->click(); }, [this] { ipSettings->btnGetIps->click(); },
                              [this] { ipSettings->service->btnGet->click(); },
                              [this] { tabMul->btnRefreshOut->click(); }});
    }
}

void TfmIpDecoder::buildTrees()
{
    TIpGatewayMuxPage::BuildTree(tabMul->tvInputProgram, Text(TextId::InputProgramInformation),
                                 TIpGatewayMuxPage::ChannelTexts(Text(TextId::Ch), 1, 12));
    TIpGatewayMuxPage::BuildTree(tabMul->tvOut1Program, Text(TextId::OutputProgramInformation),
                                 TIpGatewayMuxPage::ChannelTexts(Text(TextId::Ch), 1, 12));
}

void TfmIpDecoder::AddressChanged(bool changed)
{
    TIpGatewayPanel::AddressChanged(changed);
    if (m_mul)
        m_mul->SetAddress(GetDeviceIp(), GetDevicePort());
}

void TfmIpDecoder::FactorySetting()
{
    btnGet->click();
}

void TfmIpDecoder::btnGetClick()
{
    // The decoder settings wait up to a second, and the address rows after them as long: each a job
    // on copies of the address, the settings taken only once their job is Done for the unit it began
    // with. A Cancel (told by the runner) reads nothing more and keeps every page as it was.
    using Settings = std::array<std::uint8_t, panels::kDecoderSettingsSize>;
    const TDeviceJobResult<std::optional<Settings>> read = RunDeviceJob<std::optional<Settings>>(
        this, QStringLiteral("Reading the decoder settings"),
        [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &) -> std::optional<Settings> {
            Settings block{};
            if (!QueryPayloadEcho(ip, port, d59Bytes(d59Request({'G', 0x59, 0x07})), block, kD59ReadTimeoutMs))
                return std::nullopt;
            return block;
        });
    if (!read)
        return;
    if (*read) {
        const Settings &block = **read;
        for (int i = 0; i < panels::kDecoderChannels; ++i)
            m_params[std::size_t(i)].decode(
                QByteArrayView(reinterpret_cast<const char *>(block.data()) + i * panels::TDecoderChannelParams::kSize,
                               panels::TDecoderChannelParams::kSize));
        m_settingsRead->Filled(BoundUnit());
        NoteDeviceRead();
    }
    TJobRequestScope request;
    ipSettings->btnGetIps->click();
    if (request.Ended() || !IsFilledForBound(m_settingsRead))
        return;
    // A video format a channel, each waiting for its answer: a job whose work holds only the address.
    // The formats are taken once it is Done; after a Cancel the pages show the settings read and each
    // format list stays as it was.
    const TDeviceJobResult<VideoFormats> formats = RunDeviceJob<VideoFormats>(
        this, QStringLiteral("Reading the video formats"), [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &job) {
            VideoFormats got;
            for (int i = 0; i < panels::kDecoderChannels && !job.Cancelled(); ++i) {
                job.Step(i, panels::kDecoderChannels);
                std::uint32_t format = 0;
                if (GetDwordParam4Timeout(ip, port, 'G', 0x59, 0x15, std::uint8_t(i), format, kD59FormatTimeoutMs) >= 8)
                    got[std::size_t(i)] = int(qFromLittleEndian(format));
            }
            return got;
        });
    if (IsFilledForBound(m_settingsRead))
        ShowDecodeSettings(formats ? &*formats : nullptr);
}

void TfmIpDecoder::btnSetClick()
{
    // The twelve address rows and the service address are one write: the service address goes only
    // once every row was echoed, and nothing goes unless both were read from this unit.
    GuardConversion([this] { ipSettings->SetIps(true); }, this);
}

void TfmIpDecoder::ShowDecodeSettings(const VideoFormats *formats)
{
    m_showing = true;
    for (int i = 0; i < panels::kDecoderChannels; ++i) {
        Channel &ch = channels[std::size_t(i)];
        const panels::TDecoderChannelParams &p = m_params[std::size_t(i)];
        const QSignalBlocker b1(ch.brightness), b2(ch.contrast), b3(ch.saturation), b4(ch.volume),
            b5(ch.audioChannel), b6(ch.videoFormat);
        ch.brightness->SetPosition(p.brightness);
        ch.contrast->SetPosition(p.contrast);
        ch.saturation->SetPosition(p.saturation);
        ch.volume->SetPosition(p.volume);
        // A mode no item carries shows no item; the record keeps it as read (recordChanged).
        int mode = -1;
        for (int k = 0; k < ch.audioChannel->count(); ++k)
            if (ch.audioChannel->itemValue(k) == p.audioMode)
                mode = k;
        ch.audioChannel->setItemIndex(mode);
        if (!formats)
            continue;
        const std::optional<int> &format = (*formats)[std::size_t(i)];
        // A format read that no item carries shows no item (the operator's pick goes at once).
        ch.videoFormat->setCurrentIndex(format ? ch.videoFormat->findData(*format) : 0);
        if (format) {
            NoteUnlistedValue(ch.videoFormat, *format);
            m_formatRead[std::size_t(i)]->Filled(BoundUnit());
        } else {
            m_formatRead[std::size_t(i)]->Clear();
        }
    }
    m_showing = false;
}

void TfmIpDecoder::recordChanged(int n)
{
    if (m_showing || !IsFilledForBound(m_settingsRead))
        return; // nothing read yet: the record would carry values the device never sent
    Channel &ch = channels[std::size_t(n - 1)];
    panels::TDecoderChannelParams &p = m_params[std::size_t(n - 1)];
    p.brightness = std::uint8_t(ch.brightness->GetPosition());
    p.contrast = std::uint8_t(ch.contrast->GetPosition());
    p.saturation = std::uint8_t(ch.saturation->GetPosition());
    p.volume = std::uint8_t(ch.volume->GetPosition());
    // No item shown: the mode read goes back as the record holds it.
    const int mode = ch.audioChannel->itemIndex();
    if (mode >= 0)
        p.audioMode = std::uint8_t(ch.audioChannel->itemValue(mode));
    writeRecord(n);
}

void TfmIpDecoder::writeRecord(int n)
{
    // One datagram that may wait its echo for seconds: a job on copies of the address and the record.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    RunDeviceJob<bool>(this, QStringLiteral("Writing the settings of channel %1").arg(n),
                       TJobWrites{ip, port, QStringLiteral("channel %1 settings").arg(n),
                                  QStringLiteral("the settings of channel %1").arg(n)},
                       [ip, port, header = d59Request({'G', 0x59, 0x08, n}),
                        record = m_params[std::size_t(n - 1)].encode()](TDeviceJobState &) {
                           return SendHeaderAndDataEcho(ip, port, d59Bytes(header), d59Bytes(record));
                       });
}

void TfmIpDecoder::videoFormatChanged(int n)
{
    if (m_showing)
        return;
    // The datagram carries the channel and the operator's choice alone: it goes at once, read or
    // not, and the list shows what the bound unit was told.
    QComboBox *combo = channels[std::size_t(n - 1)].videoFormat;
    m_formatRead[std::size_t(n - 1)]->Filled(BoundUnit());
    const int value = combo->currentIndex() < 0 ? 0xFF : combo->currentData().toInt();
    std::array<std::uint8_t, 1024> buffer{};
    const QByteArray request = d59Request({'G', 0x59, 0x14, n - 1, value});
    std::copy(request.begin(), request.end(), buffer.begin());
    SendRequest(GetDeviceIp(), GetDevicePort(), buffer, int(request.size()), kD59FormatTimeoutMs);
}

void TfmIpDecoder::audioSelected(int n)
{
    QComboBox *combo = channels[std::size_t(n - 1)].audioSelect;
    if (combo->currentIndex() < 0)
        return;
    if (!channelRead(m_audioRead[std::size_t(n - 1)], combo, QStringLiteral("Audio Select")))
        return;
    std::array<std::uint8_t, 12> selection{};
    if (QueryPayloadEcho(GetDeviceIp(), GetDevicePort(),
                         d59Bytes(d59Request({'G', 0x59, 0x12, combo->currentData().toInt()})), selection,
                         kD59ReadTimeoutMs))
        m_audioSelection = QByteArray(reinterpret_cast<const char *>(selection.data()), 12);
}

void TfmIpDecoder::ShowChannelAudio(int n)
{
    // The audio selections and the channel's PID list, each waiting up to a second: a job on copies
    // of the address, whose reads are taken only once it is Done for the unit it began with. After a
    // Cancel the channel shows what it showed.
    struct ChannelAudio
    {
        std::optional<QByteArray> selection, pidList;
    };
    const TDeviceJobResult<ChannelAudio> read = RunDeviceJob<ChannelAudio>(
        this, QStringLiteral("Reading the audio of channel %1").arg(n),
        [ip = GetDeviceIp(), port = GetDevicePort(), n](TDeviceJobState &job) {
            ChannelAudio got;
            job.Step(0, 2);
            std::array<std::uint8_t, 12> selection{};
            if (QueryPayloadEcho(ip, port, d59Bytes(d59Request({'G', 0x59, 0x11})), selection, kD59ReadTimeoutMs))
                got.selection = QByteArray(reinterpret_cast<const char *>(selection.data()), 12);
            job.Step(1, 2);
            std::vector<std::uint8_t> payload(kD59AudioListPayload);
            int carried = 0;
            if (QueryPayloadEcho(ip, port, d59Bytes(d59Request({'G', 0x59, 0x13, n})), payload, kD59ReadTimeoutMs,
                                 &carried))
                got.pidList = QByteArray(reinterpret_cast<const char *>(payload.data()), carried);
            return got;
        });
    if (!read)
        return;
    if (read->selection)
        m_audioSelection = *read->selection;

    QList<std::uint16_t> pids;
    if (read->pidList) {
        pids = panels::ParseAudioPidList(QByteArrayView(*read->pidList));
        m_audioRead[std::size_t(n - 1)]->Filled(BoundUnit());
        NoteDeviceRead();
    } else {
        m_audioRead[std::size_t(n - 1)]->Clear();
    }
    m_audio[std::size_t(n - 1)] = pids;

    QComboBox *combo = channels[std::size_t(n - 1)].audioSelect;
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (int i = 0; i < pids.size(); ++i)
        combo->addItem(QStringLiteral("%1").arg(pids[i], 4, 16, QLatin1Char('0')).toUpper(), i + 1);
    if (combo->count() > 0) {
        // A selection read that no item carries shows no item.
        combo->setCurrentIndex(combo->findData(int(std::uint8_t(m_audioSelection[n - 1]))));
        NoteUnlistedValue(combo, int(std::uint8_t(m_audioSelection[n - 1])));
    }
}

TfmDev *CreateTfmIpDecoder(QWidget *owner)
{
    return new TfmIpDecoder(owner);
}

} // namespace orvik
