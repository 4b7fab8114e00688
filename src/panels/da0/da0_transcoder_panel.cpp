/*
 * Builds the transcoder's panel and moves blocks of bytes between the unit and its controls. Get
 * reads the parameters, bit rates and network settings in one job, keeps them in m_params, m_rates
 * and m_network, and shows them through block binders. Set lays the controls over copies of those
 * blocks and writes them in turn, so it needs a Get from the same unit first. Search is a Set with
 * a raised counter, followed by reading the search status. The lamps, counts and monitor chart are
 * fed by a separate status read on a worker. Binding another unit drops what was kept.
 */
#include "panels/da0/da0_transcoder_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/base/t_main_interface.h"
#include "panels/d92/search_panel_bar.h"
#include "toolbox/psi/small_helpers.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>

namespace orvik {

using namespace panels;

namespace {

constexpr int kDA0ReadTimeoutMs = 1000;
constexpr int kDA0StatusTimeoutMs = 100;
constexpr int kDA0NamesTimeoutMs = 500;
constexpr int kDA0WriteTimeoutMs = 3000;
constexpr int kDA0ChartWindow = 25;
// The values are the upper four bits of the ES mode byte, as showParams selects them: a byte of
// 0x13 gives 1, the left channel.
constexpr TTextValue kDA0EsModes[] = {{"Stereo", 0}, {"left Channel", 1}, {"right Channel", 2}};

// Every request here starts with these three bytes: two fixed ones and the low byte of the
// command. The length is given explicitly so that exactly two bytes of the literal are used.
QByteArray DA0Header(int command)
{
    return QByteArray("\x47\xA0", 2) + char(command);
}

// A view, not a copy: the byte array must outlive every use of the result. The callers below keep
// theirs in named variables for that reason.
ConstBytes DA0Bytes(const QByteArray &bytes)
{
    return ConstBytes(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
}

// Gives -1 when no row is shown. The item values in these lists are not negative, so
// setWithCounter can tell this from a real choice and leave the byte it read alone.
int DA0Selected(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? box->currentData().toInt() : -1;
}

QComboBox *DA0Combo(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The destination fields that mean something only while IP output is on; applyIpOutput enables and
// disables them together.
const char *const kDA0OutputControls[] = {"ipdest_ip", "edtdest_port"};

} // namespace

TfmDA0::TfmDA0(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmDA0"));
    FDevType = kDA0DeviceType;
    // The blocks belong to the device they were read from.
    m_haveBlocks = new TKeptItem(this, QStringLiteral("parameters and bit rates"), [this] {
        // Clears what Set would build on and blanks the network fields with a block of zeros. The
        // function uses m_networkBinder, which is created further down, so it must not run before
        // the constructor has reached that point.
        m_params.clear();
        m_rates.clear();
        m_network.clear();
        m_networkBinder->Show(QByteArray(kDA0NetworkSize, '\0'));
    });
    // Kept apart from the item above because a Get can succeed without the network block. Set then
    // writes the parameters and rates but leaves the network settings out.
    m_networkRead = new TKeptItem(this, QStringLiteral("network settings"));

    tabs = new QTabWidget(this);
    tabParams = new QWidget;
    tabParams->setObjectName(QStringLiteral("tabParams"));
    tabMul = new QWidget;
    tabMul->setObjectName(QStringLiteral("tabMul"));
    tbsPidTransparentTransport = new QWidget;
    tbsPidTransparentTransport->setObjectName(QStringLiteral("tbsPidTransparentTransport"));
    tabMonitor = new QWidget;
    tabMonitor->setObjectName(QStringLiteral("tabMonitor"));
    tabs->addTab(tabParams, QStringLiteral("Params"));
    tabs->addTab(tabMul, QStringLiteral("Mux "));
    tabs->addTab(tbsPidTransparentTransport, QStringLiteral("PID Pass"));
    tabs->addTab(tabMonitor, QStringLiteral("Realtime Monitor"));

    // Parameters, rates and network settings, each group bound to its block.
    auto *paramGroup = new QGroupBox(QStringLiteral("Params"), tabParams);
    scbvolume = new TExtrScrollBar(paramGroup);
    scbvolume->setObjectName(QStringLiteral("scbvolume"));
    scbvolume->SetMax(25);
    auto *paramGrid = new QGridLayout(paramGroup);
    m_paramBinder = std::make_unique<TBlockBinder>(paramGroup, kDA0ParamLayout);
    m_paramBinder->LayOut(paramGrid);
    // The extra combo boxes go below the rows the binder has laid out. addRow holds row by
    // reference and moves it on with each call; the status grid later sets the same variable anew.
    int row = paramGrid->rowCount();
    const auto addRow = [&](QGridLayout *grid, const QString &caption, QWidget *control) {
        grid->addWidget(new QLabel(caption, grid->parentWidget()), row, 0);
        grid->addWidget(control, row++, 1);
    };
    cbresolution = DA0Combo(paramGroup, "cbresolution");
    addRow(paramGrid, QStringLiteral("Resolution"), cbresolution);
    cbav_seq = DA0Combo(paramGroup, "cbav_seq");
    addRow(paramGrid, QStringLiteral("Program Select"), cbav_seq);
    cbaudioSelect = DA0Combo(paramGroup, "cbaudioSelect");
    addRow(paramGrid, QStringLiteral("Audio Select"), cbaudioSelect);
    cbAudioESMode = DA0Combo(paramGroup, "cbAudioESMode");
    addRow(paramGrid, QStringLiteral("ES Mode"), cbAudioESMode);

    auto *rateGroup = new QGroupBox(QStringLiteral("Bitrate"), tabParams);
    scbVideo_stream = new TExtrScrollBar(rateGroup);
    scbVideo_stream->setObjectName(QStringLiteral("scbVideo_stream"));
    scbVideo_stream->SetMax(20000);
    auto *rateGrid = new QGridLayout(rateGroup);
    m_rateBinder = std::make_unique<TBlockBinder>(rateGroup, kDA0RateLayout);
    m_rateBinder->LayOut(rateGrid);

    auto *networkGroup = new QGroupBox(QStringLiteral("Network"), tabParams);
    auto *networkGrid = new QGridLayout(networkGroup);
    m_networkBinder = std::make_unique<TBlockBinder>(networkGroup, kDA0NetworkLayout);
    m_networkBinder->LayOut(networkGrid);

    auto *paramsLayout = new QHBoxLayout(tabParams);
    paramsLayout->addWidget(paramGroup);
    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(rateGroup);
    rightColumn->addWidget(networkGroup);
    rightColumn->addStretch();
    paramsLayout->addLayout(rightColumn);

    // The lock lamps and counts sit above the program trees.
    auto *statusGroup = new QGroupBox(QStringLiteral("Status"), tabMul);
    auto *statusGrid = new QGridLayout(statusGroup);
    m_statusBinder = std::make_unique<TBlockBinder>(statusGroup, kDA0StatusLayout);
    m_statusBinder->LayOut(statusGrid);
    row = statusGrid->rowCount();
    lblPrg_count = new QLabel(statusGroup);
    lblPrg_count->setObjectName(QStringLiteral("lblPrg_count"));
    statusGrid->addWidget(lblPrg_count, row++, 0, 1, 2);
    lblEffective_bitrate = new QLabel(statusGroup);
    lblEffective_bitrate->setObjectName(QStringLiteral("lblEffective_bitrate"));
    statusGrid->addWidget(lblEffective_bitrate, row++, 0, 1, 2);
    auto *mulLayout = new QVBoxLayout(tabMul);
    mulLayout->addWidget(statusGroup);
    buildMuxPage(tabMul);
    // The program trees belong to the unit they were read from: bound to another unit, both are
    // emptied, so that Select, Cancel and Modify act only on programs the bound unit listed.
    new TKeptState(this, [this] { InitMux(); });
    buildPidPassPage(tbsPidTransparentTransport);

    Chart1 = new TRateChart({{QColor(Qt::yellow)}, 0, 220, kDA0ChartWindow, -100}, tabMonitor);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    auto *monitorLayout = new QVBoxLayout(tabMonitor);
    monitorLayout->addWidget(Chart1);

    QHBoxLayout *buttons = MakeSearchPanelBar<TfmDA0>(
        this, {&TfmDA0::btnGetClick, &TfmDA0::btnSetClick, &TfmDA0::btnresetClick, &TfmDA0::btnsearchClick});
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    // Search counts as a writer because it starts with a full Set.
    for (QPushButton *writer : {btnSet, btnreset, btnsearch, btnSave})
        DeclareControl(writer, DeviceButtonRole::Writes);
    auto *page = new QVBoxLayout(this);
    page->addWidget(tabs);
    page->addLayout(buttons);
    // Marks a choice made by the user. The code that refills this list blocks its signals, so a
    // refill does not set the flag, and setWithCounter sends a program number only when it is set.
    connect(cbav_seq, &QComboBox::currentIndexChanged, this, [this] { m_programChosen = true; });
    connect(tabs, &QTabWidget::currentChanged, this, [this](int) {
        // Each switch to the monitor starts the chart afresh. showStatus adds samples only while
        // this page is in front, so old and new points would otherwise be joined across a gap.
        if (tabs->currentWidget() == tabMonitor)
            tabMonitorShow();
    });

    // The defaults for the search clock and wait; setSearchClock can replace both before a search.
    m_nowMs = &SearchClockMs;
    m_wait = &SearchWaitMs;
}

TfmDA0::~TfmDA0() = default;

// Sets texts, binders and lists to their state before any read. It may run more than once, so the
// lists are cleared before filling and the connection below is made unique.
void TfmDA0::InitUI()
{
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    m_paramBinder->Bind();
    m_rateBinder->Bind();
    m_networkBinder->Bind();
    m_statusBinder->Bind();
    {
        // Without this the refill would count as the user's choice of a program, and the next Set
        // could send it. The numbers filled in here only stand in until a Get brings the unit's
        // own list.
        const QSignalBlocker quietPrograms(cbav_seq);
        cbav_seq->clear();
        for (int i = 1; i <= kProgramListRoom; ++i)
            cbav_seq->addItem(QString::number(i), i);
        cbav_seq->setCurrentIndex(0);
        const QSignalBlocker quietTracks(cbaudioSelect);
        cbaudioSelect->clear();
        for (int i = 0; i < 32; ++i)
            cbaudioSelect->addItem(QString::number(i), i);
        cbaudioSelect->setCurrentIndex(0);
        const QSignalBlocker quietModes(cbAudioESMode);
        cbAudioESMode->clear();
        for (const TTextValue &mode : kDA0EsModes)
            cbAudioESMode->addItem(QString::fromLatin1(mode.text), mode.value);
        cbAudioESMode->setCurrentIndex(0);
    }
    lblPrg_count->setText(QStringLiteral("Program Count"));
    lblEffective_bitrate->setText(QStringLiteral("Effective Bitrate:%1Mbps").arg(QStringLiteral("0")));
    shpLine->hide();
    for (TYesNoShape *shape : shpSearchState)
        shape->hide();
    // clicked comes only from the user and not from setChecked, hence the direct call after it.
    // The unique connection works because the receiver is a member function; Qt cannot recognise a
    // repeated lambda.
    if (auto *ipOutput = qobject_cast<QCheckBox *>(m_paramBinder->control(u"chkenableIPOutput")))
        connect(ipOutput, &QCheckBox::clicked, this, &TfmDA0::applyIpOutput, Qt::UniqueConnection);
    applyIpOutput();
    InitMux();
    tabs->setCurrentIndex(0);
}

// The base class goes first, since IsActive is asked right after it. A unit that is offline is not
// read, which spares the user a job that only waits for time-outs.
void TfmDA0::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

// Only reads the unit again; nothing is written from here.
void TfmDA0::FactorySetting()
{
    btnGet->click();
}

void TfmDA0::setSearchClock(std::function<qint64()> nowMs, std::function<void(int)> wait)
{
    m_nowMs = std::move(nowMs);
    m_wait = std::move(wait);
}

// Gives the whole block or nothing. carried tells how many payload bytes came, and a short answer
// is refused because the rest of out is still zero and would pass for values read. It uses no
// panel state, so the jobs can call it from a worker.
std::optional<QByteArray> TfmDA0::DA0Read(const QString &ip, int port, int command, int size, int timeoutMs)
{
    const QByteArray request = DA0Header(command);
    QByteArray out(size, '\0');
    int carried = 0;
    if (!QueryPayloadEcho(ip, port, DA0Bytes(request),
                          MutableBytes(reinterpret_cast<std::uint8_t *>(out.data()), std::size_t(size)), timeoutMs,
                          &carried)
        || carried < size)
        return std::nullopt;
    return out;
}

// True means that the unit echoed the request within the time-out. The content of the reply is not
// looked at further, so the buffer is dropped.
bool TfmDA0::DA0Write(const QString &ip, int port, int command, const QByteArray &block, int timeoutMs)
{
    const QByteArray header = DA0Header(command);
    std::array<std::uint8_t, 1024> reply{};
    return SendHeaderAndDataEchoReply(ip, port, DA0Bytes(header), DA0Bytes(block), reply, timeoutMs);
}

namespace {

// The audio track names (empty when the unit gave none whole).
QByteArray da0ReadAudioNames(const QString &ip, int port)
{
    const QByteArray request = DA0Header(kDA0ReadAudioNames);
    std::array<std::uint8_t, 2048> reply{};
    const int length = SendRequestEx(ip, port, DA0Bytes(request), reply, kDA0NamesTimeoutMs);
    const ConstBytes received(reply.data(), std::size_t(std::max(length, 0)));
    // The names follow three header bytes. The length is tested first, so a failed read with a
    // negative length never reaches the checks that use it as a size. Extra bytes after the names
    // are ignored.
    if (length >= 3 + kDA0AudioNamesSize && EchoMatches(received, DA0Bytes(request))
        && IsReplyValid(QByteArrayView(reinterpret_cast<const char *>(reply.data()), length)))
        return QByteArray(reinterpret_cast<const char *>(reply.data()) + 3, kDA0AudioNamesSize);
    return {};
}

} // namespace

void TfmDA0::btnGetClick()
{
    // The parameters and the bit rates, then the audio names, the program list and the network
    // settings, each waiting for its answer: one job on copies of the address, whose reads are taken
    // only once it is Done for the unit it began with. A Cancel keeps every control as it was.
    struct Reads
    {
        // Each stays empty if its read failed or was never reached, which is different from a
        // block full of zeros.
        std::optional<QByteArray> params, rates, audioNames, programs, network;
    };
    const TDeviceJobResult<Reads> got = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the parameters"), [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &job) {
            Reads reads;
            const std::array<std::function<void()>, 5> steps{
                [&] { reads.params = DA0Read(ip, port, kDA0ReadParams, kDA0ParamSize, kDA0ReadTimeoutMs); },
                [&] { reads.rates = DA0Read(ip, port, kDA0ReadRates, kDA0RateSize, kDA0ReadTimeoutMs); },
                [&] { reads.audioNames = da0ReadAudioNames(ip, port); },
                [&] { reads.programs = ReadFragmentedProgramList(ip, port, kDA0DeviceType, kDA0ProgramList); },
                [&] { reads.network = DA0Read(ip, port, kDA0ReadNetwork, kDA0NetworkSize, kDA0ReadTimeoutMs); }};
            // Cancel takes effect between reads. Steps 0 and 1 are the parameters and the rates,
            // so the test at step 2 sees both results and saves up to three more time-outs on a
            // silent unit.
            for (std::size_t i = 0; i < steps.size() && !job.Cancelled(); ++i) {
                // Without both blocks nothing more is asked.
                if (i == 2 && (!reads.params || !reads.rates))
                    break;
                job.Step(int(i), int(steps.size()));
                steps[i]();
            }
            return reads;
        });
    // Both blocks or neither: a half-read record would let Set mix old controls into new bytes.
    if (!got || !got->params || !got->rates)
        return;
    m_params = *got->params;
    m_rates = *got->rates;
    if (m_network.isEmpty())
        m_network = QByteArray(kDA0NetworkSize, '\0');
    // From here on setWithCounter accepts a Set for this unit. The blocks must be in place before
    // this mark.
    m_haveBlocks->Filled(BoundUnit());
    NoteDeviceRead();
    // Must come before showParams, which looks for the resolution read in this list. The cast
    // keeps the type between 0 and 255: a byte of 0xF0 is 240, not -16, where char is signed.
    fillResolution(std::uint8_t(m_params[kTranscoderHardwareTypeOffset]));
    showParams(got->audioNames.value_or(QByteArray()), got->programs, got->network);
    // A choice made before this Get is dropped. Until the user picks again, Set sends back the
    // program number held in m_params.
    m_programChosen = false;
}

void TfmDA0::fillResolution(int hardwareType)
{
    // The list is the unit's own: a hardware type without one leaves it empty, and the resolution
    // read goes back unchanged.
    const QSignalBlocker quiet(cbresolution);
    cbresolution->clear();
    for (const TTextValue &r : DA0Resolutions(hardwareType))
        cbresolution->addItem(QString::fromLatin1(r.text), r.value);
    ShowNoRow(cbresolution);
}

// Expects m_params and m_rates to be filled and the resolution list to be the unit's. The three
// arguments are the parts that may be missing without making the Get fail.
void TfmDA0::showParams(const QByteArray &audioNames, const std::optional<QByteArray> &programs,
                        const std::optional<QByteArray> &network)
{
    // Set before the value is shown, so that a volume above the previous maximum has room. A type
    // with no maximum of its own gives 0 and leaves the range as it was.
    if (const int maximum = DA0VolumeMaximum(std::uint8_t(m_params[kTranscoderHardwareTypeOffset])))
        scbvolume->SetMax(maximum);
    m_paramBinder->Show(m_params);
    // Showing the block changes the check box without a click, so the dependent fields have to be
    // brought in line here.
    applyIpOutput();
    SelectByObject(cbresolution, std::uint8_t(m_params[kDA0ResolutionOffset]));
    showAudioTracks(audioNames);
    fillProgramSelect(programs);
    SelectByObject(cbAudioESMode, std::uint8_t(m_params[kDA0EsModeOffset]) >> 4);
    m_rateBinder->Show(m_rates);
    takeNetwork(network);
}

// One byte carries both things needed: DA0TrackCount derives the number of tracks from it, and its
// low four bits are the track in use. A byte of 0x23 selects track 3.
void TfmDA0::showAudioTracks(const QByteArray &names)
{
    // Without the names the tracks are listed by number.
    const std::uint8_t byte55 = std::uint8_t(m_params[kDA0AudioTrackOffset]);
    const std::vector<QString> tracks = DA0TrackNames(names, DA0TrackCount(byte55));
    {
        const QSignalBlocker quiet(cbaudioSelect);
        cbaudioSelect->clear();
        for (int i = 0; i < int(tracks.size()); ++i)
            cbaudioSelect->addItem(DA0TrackText(i, tracks[std::size_t(i)]), i);
    }
    SelectByObject(cbaudioSelect, byte55 & 0x0F);
}

// Fills the list with the unit's programs, each row carrying its number from 1. Without data the
// list becomes empty, and the number the unit uses is still noted.
void TfmDA0::fillProgramSelect(const std::optional<QByteArray> &data)
{
    const auto programs = data ? DecodeProgramList(*data) : std::vector<ProgramListEntry>{};
    {
        const QSignalBlocker quiet(cbav_seq);
        cbav_seq->clear();
        for (int j = 0; j < int(programs.size()); ++j)
            cbav_seq->addItem(ProgramChoiceText(j, programs[std::size_t(j)].name), j + 1);
    }
    // Two bytes, the low one first: 05 01 gives 0x0105, or 261.
    const int selected = std::uint8_t(m_params[kTranscoderSelectedProgramOffset])
                         | std::uint8_t(m_params[kTranscoderSelectedProgramOffset + 1]) << 8;
    const QSignalBlocker quiet(cbav_seq);
    // A number not in the list gives -1, which shows no row. Noting it keeps it from being lost
    // from view, and because signals are blocked this does not count as a choice by the user.
    cbav_seq->setCurrentIndex(cbav_seq->findData(selected));
    NoteUnlistedValue(cbav_seq, selected);
}

// A missing block changes nothing. Settings read earlier from the same unit stay usable, while
// after a change of unit the mark is absent and Set skips them.
void TfmDA0::takeNetwork(const std::optional<QByteArray> &network)
{
    if (!network)
        return;
    m_network = *network;
    m_networkRead->Filled(BoundUnit());
    m_networkBinder->Show(m_network);
}

// Called from the check box, from InitUI and after every Get. If the layout has no such check box,
// the fields are disabled.
void TfmDA0::applyIpOutput()
{
    auto *box = qobject_cast<QCheckBox *>(m_paramBinder->control(u"chkenableIPOutput"));
    const bool on = box && box->isChecked();
    for (const char *name : kDA0OutputControls)
        if (QWidget *w = m_paramBinder->control(QString::fromLatin1(name)))
            w->setEnabled(on);
}

// The common part of Set and Search. A negative counterOffset means no counter; otherwise it is
// the byte in the parameters to raise. True means that every step went. False does not mean that
// nothing was written, since earlier steps may have gone through.
bool TfmDA0::setWithCounter(int counterOffset)
{
    if (!IsFilledForBound(m_haveBlocks)) {
        ShowMessageBox(this, QStringLiteral("Get the device's settings before Set."), QStringLiteral("Transcoder"),
                       QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    QByteArray params;
    QByteArray rates;
    QByteArray network;
    // All three blocks are collected before anything is sent, so one field that cannot be
    // converted stops the whole Set with the unit untouched. They are built as copies, and the
    // kept blocks change only after their write.
    const bool converted = GuardConversion(
        [&] {
            params = m_paramBinder->Collect(m_params, m_params);
            rates = m_rateBinder->Collect(m_rates, m_rates);
            network = m_networkBinder->Collect(m_network, m_network);
        },
        this);
    if (!converted)
        return false;
    // A choice that shows no row leaves the byte read in place.
    if (const int resolution = DA0Selected(cbresolution); resolution >= 0)
        params[kDA0ResolutionOffset] = char(resolution);
    // Sent only after a deliberate choice, since the row shown may otherwise be none or just a
    // placeholder. The low byte goes first: program 300 becomes 2C 01.
    if (m_programChosen && cbav_seq->currentIndex() >= 0) {
        const int selected = cbav_seq->currentData().toInt();
        params[kTranscoderSelectedProgramOffset] = char(selected & 0xFF);
        params[kTranscoderSelectedProgramOffset + 1] = char((selected >> 8) & 0xFF);
    }
    // The new byte is built from the old one because the track shares it with the bits that give
    // the track count. The ES mode below is handled the same way, as it fills only the upper half
    // of its byte.
    params[kDA0AudioTrackOffset] = char(DA0TrackByte(std::uint8_t(params[kDA0AudioTrackOffset]), DA0Selected(cbaudioSelect)));
    if (const int mode = DA0Selected(cbAudioESMode); mode >= 0)
        params[kDA0EsModeOffset] = char(DA0EsModeByte(std::uint8_t(params[kDA0EsModeOffset]), mode));
    const QByteArray keptParams = params;
    // The counter wraps within its byte: 255 becomes 0.
    if (counterOffset >= 0) // the counter goes out once; the kept block keeps the value read
        params[counterOffset] = char(std::uint8_t(params[counterOffset]) + 1);

    // The network settings, the parameters and the bit rates in turn, each only once the one before
    // was echoed, each waiting for its echo: a job with the progress form and Cancel, on copies. Each
    // block is kept as the unit's only once it went. A network block that was not read from this
    // device is not written.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // Makes the function that performs one write. Everything is captured by value, so the job
    // reads neither the controls nor the panel while it runs.
    const auto writeStep = [ip, port](int command, const QByteArray &block, int timeoutMs) {
        return [ip, port, command, block, timeoutMs] { return DA0Write(ip, port, command, block, timeoutMs); };
    };
    TWriteSteps steps;
    // The skipped block is reported, not passed over silently, because the other parts of the Set
    // still go out and the user could take the network fields as written too.
    if (!IsFilledForBound(m_networkRead))
        report(QStringLiteral("Set: the network settings were not read from the device, so they were not written"));
    else
        steps.push_back({QStringLiteral("network settings"), writeStep(kDA0WriteNetwork, network, kDA0ReadTimeoutMs),
                         [this, network] { m_network = network; }});
    // The last member of each step is what to keep once that write has gone. For the parameters
    // this is the copy without the raised counter.
    steps.push_back({QStringLiteral("parameters"), writeStep(kDA0WriteParams, params, kDA0WriteTimeoutMs),
                     [this, keptParams] { m_params = keptParams; }});
    steps.push_back({QStringLiteral("bit rates"), writeStep(kDA0WriteRates, rates, kDA0WriteTimeoutMs),
                     [this, rates] { m_rates = rates; }});
    const TDeviceJobResult<TWritesInTurn> job = RunWritesInTurnJob(
        this, QStringLiteral("Writing the settings"), {ip, port, QString(), QStringLiteral("part of the settings")}, steps);
    if (!job)
        return false;
    TellWritesInTurn(*job, ip, port, QStringLiteral("Parameters"));
    // Read again even when only some of the writes went, so the controls show what the unit now
    // holds and not what was asked for.
    btnGet->click();
    return job->complete();
}

// The status is followed only if every write went, because the raised counter travels in the
// parameter block. The address is copied, so the reads stay with the unit the search was started
// on.
void TfmDA0::btnsearchClick()
{
    if (!setWithCounter(kTranscoderSearchCounterOffset))
        return;
    RunSearchOnBar(this, m_nowMs, m_wait, [ip = GetDeviceIp(), port = GetDevicePort()] {
        return DA0Read(ip, port, kDA0SearchStatus, kSearchStatusSize, kDA0ReadTimeoutMs);
    });
}

void TfmDA0::PollStatus()
{
    // The read runs on a worker: the window never waits for the device.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    PollOffGuiThread<std::optional<QByteArray>>(
        this, m_statusBusy,
        [ip, port] { return DA0Read(ip, port, kDA0ReadStatus, kDA0StatusSize, kDA0StatusTimeoutMs); },
        [this, ip, port](const std::optional<QByteArray> &block) {
            // The panel may have been bound to another unit while the read was out, and a late
            // answer would then show the wrong unit's lamps. A silent unit is shown as a block of
            // zeros, which clears the old status.
            if (ip == GetDeviceIp() && port == GetDevicePort())
                showStatus(block.value_or(QByteArray(kDA0StatusSize, '\0')));
        });
}

// Shows one status block in the lamps, the labels and the chart. The rate comes in kbit/s: 3800 is
// shown as 3.8 Mbps, and the chart gets the same figure.
void TfmDA0::showStatus(const QByteArray &block)
{
    m_statusBinder->Show(block);
    const DA0Status status = DecodeDA0Status(block);
    lblPrg_count->setText(QStringLiteral("Program Count:%1").arg(status.programs));
    const double mbits = double(status.effectiveKbits) * 0.001;
    lblEffective_bitrate->setText(QStringLiteral("Effective Bitrate:%1Mbps").arg(QString::number(mbits)));
    if (tabs->currentWidget() == tabMonitor)
        Chart1->AddSample({mbits});
}

void TfmDA0::tabMonitorShow()
{
    Chart1->Reset();
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
}

void TfmDA0::report(const QString &message)
{
    ReportDeviceFailure(message);
}

TfmDev *CreateTfmDA0(QWidget *owner)
{
    return new TfmDA0(owner);
}

} // namespace orvik
