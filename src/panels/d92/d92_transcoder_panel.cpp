/*
 * Runs the settings panel of the type 0x92 transcoder, whose settings travel as two byte blocks:
 * parameters and transcoder settings. Get reads both in one job, keeps them in m_params and
 * m_transcode and shows them; Set builds new blocks from the controls and the kept ones, so a Get
 * for the bound unit has to come first. Reset and Search bypass the controls: they read both
 * blocks anew, step one counter byte and write both back. Signal, lock and program count come from
 * the parameter block too, read by the status poll or straight after a Get.
 */
#include "panels/d92/d92_transcoder_panel.h"

#include "panels/base/t_main_interface.h"
#include "panels/d92/program_card_grid.h"
#include "panels/d92/search_panel_bar.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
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
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

// Applies to each D92Read; D92Write passes no timeout of its own.
constexpr int kD92ReadTimeoutMs = 1000;

// Reads and writes share this three-byte header, 0x47 0x92 and the command, so the command byte
// alone tells them apart. Only the low eight bits of the command are sent.
QByteArray D92Header(int command)
{
    return QByteArray("\x47\x92", 2) + char(command);
}

// A 'G' read whose reply must echo the request and carry the whole block.
std::optional<QByteArray> D92Read(const QString &ip, int port, int command, int size)
{
    // The buffer has its full size from the start, so a short reply would look like a block ending
    // in zeros. The carried count is what exposes it, and the caller then gets no block at all.
    const QByteArray request = D92Header(command);
    QByteArray out(size, '\0');
    int carried = 0;
    if (!QueryPayloadEcho(ip, port, ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()), 3),
                          MutableBytes(reinterpret_cast<std::uint8_t *>(out.data()), size), kD92ReadTimeoutMs,
                          &carried)
        || carried < size)
        return std::nullopt;
    return out;
}

// True means that the unit echoed the write. The block goes out at whatever length it has, so
// callers have to keep it at the size that was read.
bool D92Write(const QString &ip, int port, int command, const QByteArray &block)
{
    const QByteArray header = D92Header(command);
    return SendHeaderAndDataEcho(ip, port,
                                 ConstBytes(reinterpret_cast<const std::uint8_t *>(header.constData()), 3),
                                 ConstBytes(reinterpret_cast<const std::uint8_t *>(block.constData()),
                                            size_t(block.size())));
}

// A name field: the device bytes (at most the field's characters), NUL-padded to `width`.
void D92PutName(QByteArray &block, int offset, int width, const QByteArray &bytes)
{
    // The padding wipes the tail of a longer earlier name: with width 5, "AB" goes in as those two
    // letters and three NULs. The bytes must not exceed the width, or the block would grow and
    // every later offset would shift.
    block.replace(offset, width, bytes + QByteArray(width - bytes.size(), '\0'));
}

// The text ends at the first NUL or, in a field filled to its last character, at the field's end,
// so a terminator is not required.
QString D92NameAt(const QByteArray &block, int offset, int chars)
{
    QByteArray bytes = block.mid(offset, chars);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return DecodeDeviceText(bytes);
}

TYesNoShape *D92Shape(QWidget *parent, const QString &name)
{
    auto *shape = new TYesNoShape(parent);
    shape->setObjectName(name);
    shape->setFixedSize(16, 16);
    return shape;
}

const char *const kD92DvbsControls[] = {"cbdvbsVolLNB", "cbdvbs22KHz", "edtdvbsSatFreq", "edtdvbsLNBFreq",
                                        "edtdvbsSymbolRate"};
// The tuner lists hold object names, resolved through the parameter binder; enableTunerGroup
// enables one list and disables the other two.
const char *const kD92DvbtControls[] = {"cbdvbtBandwidth", "edtdvbtFreq"};
const char *const kD92DvbcControls[] = {"cbdvbcConstellation", "edtdvbcSymbolRate", "edtdvbcFreq"};
// Usable only while chkenableIPOutput is ticked; see applyIpOutput.
const char *const kD92OutputControls[] = {"ipdest_ip", "edtdest_port"};
// Kept off the page, though they take part in Get and Set: the tuner groups, the kind and count
// lists, the subtitle switch and the signal gauges.
const char *const kD92UnshownControls[] = {
    "cbdvbsVolLNB",     "cbdvbs22KHz",       "edtdvbsSatFreq", "edtdvbsLNBFreq",    "edtdvbsSymbolRate",
    "cbdvbtBandwidth",  "cbdvbtTransMode",   "edtdvbtFreq",    "cbdvbcConstellation", "edtdvbcSymbolRate",
    "edtdvbcFreq",      "cbtunerType",       "cbhardwareType", "cbsrc_interface",   "cbaudioSelect",
    "cbprg_cnt",        "chksubtitleEnable", "ggeSignalStrenth", "ggeSignalQuality"};

// Hides a control with the caption and unit of its grid row.
void D92HideRow(QGridLayout *grid, QWidget *control)
{
    // The lookup by name gives null when the page has no such control; that name is then skipped.
    if (!control)
        return;
    // The control is hidden even when it is not an item of this grid; only the hiding of its
    // neighbours needs a grid position.
    control->hide();
    const int at = grid->indexOf(control);
    if (at < 0)
        return;
    // The whole row goes, whatever its columns hold, so a control that must stay visible cannot
    // share a row with a hidden one.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    for (int c = 0; c < grid->columnCount(); ++c)
        if (QLayoutItem *item = grid->itemAtPosition(row, c))
            if (QWidget *w = item->widget())
                w->hide();
}

} // namespace

// Builds the pages and the buttons only. Binding the controls, the captions of Get and Set and the
// gauge ranges wait for InitUI.
TfmD92::TfmD92(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmD92"));
    FDevType = kD92DeviceType;
    // The blocks belong to the device they were read from.
    m_haveBlocks = new TKeptItem(this, QStringLiteral("parameters"), [this] {
        // Both blocks are empty after this, so indexing into them is valid only once a Get has
        // filled them again. btnSetClick checks m_haveBlocks for that reason before it touches a
        // byte.
        m_params.clear();
        m_transcode.clear();
    });
    // The program list and the card choices shown on it are the unit's they were read from: rebinding
    // takes them away, and until the bound unit's list is read a Set writes back the card bytes and the
    // selected program as its parameters brought them.
    m_programsRead = new TKeptItem(this, QStringLiteral("program list"), [this] {
        DrawGrid1->ShowPrograms({}, {});
        showProgramRoom();
    });

    tabs = new QTabWidget(this);
    auto *params = new QWidget;
    params->setObjectName(QStringLiteral("tabParams"));
    auto *cardPage = new QWidget;
    cardPage->setObjectName(QStringLiteral("TabCard"));
    auto *transcode = new QWidget;
    transcode->setObjectName(QStringLiteral("tabTranscoderParameters"));
    tabs->addTab(params, QStringLiteral("Params"));
    tabs->addTab(cardPage, QStringLiteral("Card"));
    tabs->addTab(transcode, QStringLiteral("Transcoder parameters"));
    tabs->setTabVisible(1, false); // the card table is kept, not shown

    scbvolume = new TExtrScrollBar(params);
    scbvolume->setObjectName(QStringLiteral("scbvolume"));
    // A starting maximum only: showParams switches between 25 and 64 by the hardware type the unit
    // reports.
    scbvolume->SetMax(25);
    auto *paramGrid = new QGridLayout(params);
    m_paramBinder = std::make_unique<TBlockBinder>(params, kD92ParamLayout);
    m_paramBinder->LayOut(paramGrid);
    // Counted after LayOut, so the rows added by hand start below those the binder has placed.
    int row = paramGrid->rowCount();
    cbav_seq = new QComboBox(params);
    cbav_seq->setObjectName(QStringLiteral("cbav_seq"));
    paramGrid->addWidget(new QLabel(QStringLiteral("Program Select"), params), row, 0);
    paramGrid->addWidget(cbav_seq, row++, 1);
    edtprg_cnt = new QLineEdit(params);
    edtprg_cnt->setObjectName(QStringLiteral("edtprg_cnt"));
    edtprg_cnt->setReadOnly(true);
    paramGrid->addWidget(new QLabel(QStringLiteral("Program Count"), params), row, 0);
    paramGrid->addWidget(edtprg_cnt, row++, 1);
    // This field and the tuner type field are in no layout and stay hidden; btnGetClick still
    // fills them with the text of the matching combo boxes.
    edthardwareType = new QLineEdit(params);
    edthardwareType->setObjectName(QStringLiteral("edthardwareType"));
    edthardwareType->setReadOnly(true);
    edthardwareType->hide();
    edttunerType = new QLineEdit(params);
    edttunerType->setObjectName(QStringLiteral("edttunerType"));
    edttunerType->setReadOnly(true);
    edttunerType->hide();
    // The object names of the gauges are needed here: the loop over kD92UnshownControls finds them
    // by name and hides their rows. That loop has to run after these rows are in the grid.
    ggeSignalStrenth = new QProgressBar(params);
    ggeSignalStrenth->setObjectName(QStringLiteral("ggeSignalStrenth"));
    ggeSignalQuality = new QProgressBar(params);
    ggeSignalQuality->setObjectName(QStringLiteral("ggeSignalQuality"));
    paramGrid->addWidget(new QLabel(QStringLiteral("Signal Strength"), params), row, 0);
    paramGrid->addWidget(ggeSignalStrenth, row++, 1);
    paramGrid->addWidget(new QLabel(QStringLiteral("Signal Quality"), params), row, 0);
    paramGrid->addWidget(ggeSignalQuality, row++, 1);
    shaTsLock = D92Shape(params, QStringLiteral("shaTsLock"));
    paramGrid->addWidget(new QLabel(QStringLiteral("TS Lock"), params), row, 0);
    paramGrid->addWidget(shaTsLock, row++, 1);
    for (const char *name : kD92UnshownControls)
        D92HideRow(paramGrid, params->findChild<QWidget *>(QLatin1String(name)));

    auto *cardLayout = new QVBoxLayout(cardPage);
    DrawGrid1 = new TProgramCardGrid(cardPage);
    cardLayout->addWidget(DrawGrid1);

    scbVideo_stream = new TExtrScrollBar(transcode);
    scbVideo_stream->setObjectName(QStringLiteral("scbVideo_stream"));
    scbVideo_stream->SetMax(20000);
    auto *codeGrid = new QGridLayout(transcode);
    m_transcodeBinder = std::make_unique<TBlockBinder>(transcode, kD92TranscodeLayout);
    m_transcodeBinder->LayOut(codeGrid);
    row = codeGrid->rowCount();
    edtprovider_name = new QLineEdit(transcode);
    edtprovider_name->setObjectName(QStringLiteral("edtprovider_name"));
    // This limits the typed characters. The encoded text is checked against the same limit in
    // btnSetClick, which refuses the Set if a name cannot be encoded.
    edtprovider_name->setMaxLength(kD92NameChars);
    codeGrid->addWidget(new QLabel(QStringLiteral("Provider Name"), transcode), row, 0);
    codeGrid->addWidget(edtprovider_name, row++, 1);
    edtprogram_name = new QLineEdit(transcode);
    edtprogram_name->setObjectName(QStringLiteral("edtprogram_name"));
    edtprogram_name->setMaxLength(kD92NameChars);
    codeGrid->addWidget(new QLabel(QStringLiteral("Program Name"), transcode), row, 0);
    codeGrid->addWidget(edtprogram_name, row++, 1);

    QHBoxLayout *buttons = MakeSearchPanelBar<TfmD92>(
        this, {&TfmD92::btnGetClick, &TfmD92::btnSetClick, &TfmD92::btnresetClick, &TfmD92::btnsearchClick});
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    // Reset and Search write back the parameters they have just read with a counter stepped.
    for (QPushButton *writer : {btnSet, btnreset, btnsearch, btnSave})
        DeclareControl(writer, DeviceButtonRole::Writes);
    auto *page = new QVBoxLayout(this);
    page->addWidget(tabs);
    page->addLayout(buttons);

    // The search takes its time and its pauses from these two functions, so setSearchClock can
    // replace both without touching the search itself.
    m_nowMs = &SearchClockMs;
    m_wait = &SearchWaitMs;
}

// Defined in this file, where block_binder.h is included, because destroying the binders needs
// their complete type.
TfmD92::~TfmD92() = default;

void TfmD92::InitUI()
{
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    // Binding comes before the lookup of chkenableIPOutput and the first applyIpOutput, which
    // reach their controls through the binder.
    m_paramBinder->Bind();
    m_transcodeBinder->Bind();
    showProgramRoom();
    ggeSignalStrenth->setRange(0, 100);
    ggeSignalQuality->setRange(0, 100);
    shpLine->hide();
    for (TYesNoShape *shape : shpSearchState)
        shape->hide();
    if (auto *ipOutput = qobject_cast<QCheckBox *>(m_paramBinder->control(u"chkenableIPOutput")))
        connect(ipOutput, &QCheckBox::clicked, this, &TfmD92::applyIpOutput, Qt::UniqueConnection);
    // Sets the starting state by hand, since clicked is emitted for a click and not when code
    // ticks the box. showParams makes the same call after filling the controls. The unique
    // connection above keeps a second InitUI from connecting the slot twice.
    applyIpOutput();
    tabs->setCurrentIndex(0);
}

// Offers plain numbers from 1 up to kProgramListRoom while no program list of the bound unit is
// known. The item data is the same 1-based number that readProgramList uses, so a selection means
// the same with either filling.
void TfmD92::showProgramRoom()
{
    const QSignalBlocker quiet(cbav_seq);
    cbav_seq->clear();
    for (int i = 1; i <= kProgramListRoom; ++i)
        cbav_seq->addItem(QString::number(i), i);
    cbav_seq->setCurrentIndex(0);
}

void TfmD92::SetActive(bool active)
{
    // The base class goes first, because the test below asks IsActive() for the resulting state
    // rather than trusting the argument.
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

void TfmD92::FactorySetting()
{
    // Going through the button rather than calling btnGetClick means that nothing is read while
    // the button is disabled.
    btnGet->click();
}

void TfmD92::PollStatus()
{
    // The timer's read runs on a worker: the window never waits for the device.
    const QString ip = GetDeviceIp();
    // Address and port are copied before the work starts, so the worker never touches the panel.
    // They are compared again on arrival: a reply from a unit that is no longer bound is dropped,
    // and a failed read leaves the last status on show.
    const int port = GetDevicePort();
    PollOffGuiThread<std::optional<QByteArray>>(
        this, m_statusBusy, [ip, port] { return D92Read(ip, port, kD92ReadParams, kD92ParamSize); },
        [this, ip, port](const std::optional<QByteArray> &block) {
            if (block && ip == GetDeviceIp() && port == GetDevicePort())
                showStatus(*block);
        });
}

void TfmD92::setSearchClock(std::function<qint64()> nowMs, std::function<void(int)> wait)
{
    m_nowMs = std::move(nowMs);
    m_wait = std::move(wait);
}

// The result has two layers. The outer one is empty when the job did not finish; the inner one is
// empty when the parameters did not come. A failed transcoder read alone still gives a record,
// with transcodeRead false.
TDeviceJobResult<std::optional<TfmD92::Record>> TfmD92::readParams()
{
    // The transcoder settings, then the parameters, each waiting for its answer: a job whose work
    // holds only the address.
    return RunDeviceJob<std::optional<Record>>(
        this, QStringLiteral("Reading the parameters"),
        [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &job) -> std::optional<Record> {
            job.Step(0, 2);
            // The failure of this read is not tested here, so that the parameters can still be
            // shown without the transcoder settings. Cancel is looked at between the two reads.
            const auto transcode = D92Read(ip, port, kD92ReadTranscode, kD92TranscodeSize);
            if (job.Cancelled())
                return std::nullopt;
            job.Step(1, 2);
            const auto params = D92Read(ip, port, kD92ReadParams, kD92ParamSize);
            if (!params)
                return std::nullopt;
            Record record;
            record.params = *params;
            // Without a whole transcoder reply the record has none: no other block stands in for it.
            record.transcodeRead = transcode.has_value();
            if (transcode)
                record.transcode = *transcode;
            return record;
        });
}

// Gives no value when the job did not finish, false when not every block went, and true when both
// did. Set reads the unit back on either value, while bumpCounter takes only true as success.
std::optional<bool> TfmD92::writeParams(const Record &record)
{
    // The transcoder settings follow only once the unit echoed the parameters, each waiting for its
    // echo: a job with the progress form and Cancel. Each block counts as the unit's once it went.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const QString page = tabs->tabText(tabs->currentIndex());
    const TJobWrites writes{ip, port, QString(), QStringLiteral("part of the parameters")};
    // Each entry holds a name, the send and what to do once it succeeded. The sends capture copies
    // of the address and the block and do not use the panel; only the last lambda of each entry
    // writes to its members.
    const TDeviceJobResult<TWritesInTurn> job = RunWritesInTurnJob(
        this, QStringLiteral("Writing the parameters"), writes,
        {{QStringLiteral("parameters"),
          [ip, port, block = record.params] { return D92Write(ip, port, kD92WriteParams, block); },
          [this, block = record.params] { m_params = block; }},
         {QStringLiteral("transcoder settings"),
          [ip, port, block = record.transcode] { return D92Write(ip, port, kD92WriteTranscode, block); },
          [this, block = record.transcode] { m_transcode = block; }}});
    if (!job)
        return std::nullopt;
    TellWritesInTurn(*job, ip, port, page);
    return job->complete();
}

void TfmD92::btnGetClick()
{
    const auto job = readParams();
    if (!job || !*job)
        return; // cancelled (told by the runner), or the parameters did not come
    const std::optional<Record> &record = *job;
    // Kept before anything else is shown: readProgramList takes the card bytes from m_params, and
    // the selected program below is read from it as well.
    m_params = record->params;
    if (record->transcodeRead)
        m_transcode = record->transcode;
    // Only a read that brought both blocks unlocks Set, which writes both of them.
    if (record->transcodeRead)
        m_haveBlocks->Filled(BoundUnit());
    // The parameters came; the line names the transcoder settings while their read fails.
    NoteDeviceRead();
    NotePartRead(QStringLiteral("transcoder settings"), record->transcodeRead);
    showParams(*record);
    // The order matters: the status read selects the tuner type in its combo box, and
    // enableTunerGroup then goes by that selection.
    ReadStatus();
    enableTunerGroup();
    // Refills the program box, so the selected program can only be looked up afterwards.
    readProgramList();
    // The number is stored low byte first: 0x2C followed by 0x01 gives 0x012C, or 300.
    const int selected = std::uint8_t(m_params[kD92SelectedProgramOffset])
                         | std::uint8_t(m_params[kD92SelectedProgramOffset + 1]) << 8;
    {
        const QSignalBlocker quiet(cbav_seq);
        // A number that is not in the list gives index -1 and leaves the box without a selection.
        // Set then keeps the two bytes as the unit sent them.
        cbav_seq->setCurrentIndex(cbav_seq->findData(selected));
        NoteUnlistedValue(cbav_seq, selected);
    }
    const auto comboText = [this](const char *name) {
        auto *box = qobject_cast<QComboBox *>(m_paramBinder->control(QString::fromLatin1(name)));
        return box ? box->currentText() : QString();
    };
    // Taken from the combo boxes at this point, after showParams and the status read have both set
    // them.
    edthardwareType->setText(comboText("cbhardwareType"));
    edttunerType->setText(comboText("cbtunerType"));
    edtprg_cnt->setText(comboText("cbprg_cnt"));
    if (record->transcodeRead)
        showTranscode(m_transcode);
}

void TfmD92::showParams(const Record &record)
{
    // The volume range is set before the values are shown, so that the bar is already on this
    // hardware's scale. A type that is neither SD nor HD leaves the range as it was.
    const int hardware = std::uint8_t(record.params[kD92HardwareTypeOffset]);
    if (hardware == kD92HardwareSd)
        scbvolume->SetMax(64);
    else if (hardware == kD92HardwareHd)
        scbvolume->SetMax(25);
    m_paramBinder->Show(record.params);
    applyIpOutput();
}

void TfmD92::showTranscode(const QByteArray &block)
{
    // The binder covers the fields of its layout; the two names are decoded separately, because
    // they are text fields cut at a NUL.
    m_transcodeBinder->Show(block);
    edtprovider_name->setText(D92NameAt(block, kD92ProviderOffset, kD92NameChars));
    edtprogram_name->setText(D92NameAt(block, kD92ProgramNameOffset, kD92NameChars));
}

void TfmD92::readProgramList()
{
    // When the list does not come, the box and the grid stay as they are and m_programsRead is not
    // marked, so Set will not take card bytes from the grid.
    const auto data = ReadFragmentedProgramList(GetDeviceIp(), GetDevicePort(), kD92DeviceType, kD92ProgramList);
    if (!data)
        return;
    const auto programs = DecodeProgramList(*data);
    {
        // Signals are blocked because clearing and refilling would otherwise report index changes
        // that nobody chose.
        const QSignalBlocker quiet(cbav_seq);
        cbav_seq->clear();
        for (int j = 0; j < int(programs.size()); ++j) {
            const QString name = programs[j].name.trimmed();
            cbav_seq->addItem(name.isEmpty() ? QString::number(j) : QStringLiteral("%1 %2").arg(j + 1).arg(programs[j].name),
                              j + 1);
        }
    }
    DrawGrid1->ShowPrograms(programs, m_params.mid(kD92CardOffset, kCardBytes));
    // From here on Set takes the card bytes from the grid, until the panel is bound to another
    // unit.
    m_programsRead->Filled(BoundUnit());
}

void TfmD92::enableTunerGroup()
{
    auto *tuner = qobject_cast<QComboBox *>(m_paramBinder->control(u"cbtunerType"));
    // With no tuner type selected the value is -1. Type 0 enables the DVB-S controls and 1 the
    // DVB-C ones; anything else, such as 2 or the -1, falls to DVB-T.
    const int value = tuner && tuner->currentIndex() >= 0 ? tuner->currentData().toInt() : -1;
    const auto enable = [this](const auto &names, bool on) {
        for (const char *name : names)
            if (QWidget *w = m_paramBinder->control(QString::fromLatin1(name)))
                w->setEnabled(on);
    };
    enable(kD92DvbsControls, value == 0);
    enable(kD92DvbcControls, value == 1);
    enable(kD92DvbtControls, value != 0 && value != 1);
}

void TfmD92::applyIpOutput()
{
    auto *box = qobject_cast<QCheckBox *>(m_paramBinder->control(u"chkenableIPOutput"));
    // A missing check box counts as unticked, which leaves the address and port disabled.
    const bool on = box && box->isChecked();
    for (const char *name : kD92OutputControls)
        if (QWidget *w = m_paramBinder->control(QString::fromLatin1(name)))
            w->setEnabled(on);
}

// Reads in the calling thread and returns only when the reply is in or has failed, unlike
// PollStatus. btnGetClick relies on that, as its next steps use what showStatus selected.
void TfmD92::ReadStatus()
{
    if (const auto block = D92Read(GetDeviceIp(), GetDevicePort(), kD92ReadParams, kD92ParamSize))
        showStatus(*block);
}

// Expects a whole parameter block, which D92Read guarantees, and touches only the gauges, the lock
// lamp and three combo boxes. Edits in the other fields therefore survive a poll.
void TfmD92::showStatus(const QByteArray &status)
{
    const int strength = std::uint8_t(status[kD92SignalStrengthOffset]);
    const int quality = std::uint8_t(status[kD92SignalQualityOffset]);
    // QProgressBar ignores a value outside its range, so without the limit a reading of 130 would
    // leave the previous one standing instead of showing a full bar.
    ggeSignalStrenth->setValue(std::min(strength, 100));
    ggeSignalQuality->setValue(std::min(quality, 100));
    // The lamp is green only at a quality of exactly 100; 99 already shows red.
    SetShapeColor(shaTsLock, quality == 100, Qt::green, Qt::red);
    const auto select = [this](const char *name, int value) {
        if (auto *box = qobject_cast<QComboBox *>(m_paramBinder->control(QString::fromLatin1(name))))
            SelectByObject(box, value);
    };
    select("cbhardwareType", std::uint8_t(status[kD92HardwareTypeOffset]));
    select("cbtunerType", std::uint8_t(status[kD92TunerTypeOffset]));
    select("cbprg_cnt", std::uint8_t(status[kD92ProgramCountOffset]) | std::uint8_t(status[kD92ProgramCountOffset + 1]) << 8);
}

void TfmD92::btnSetClick()
{
    if (!IsFilledForBound(m_haveBlocks)) {
        ShowMessageBox(this, QStringLiteral("Get the device's settings before Set."), QStringLiteral("Transcoder"),
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Everything is put together in this copy. m_params and m_transcode change only as their
    // blocks are written, so a Set that is refused below leaves them as they were.
    Record record;
    const bool converted = GuardConversion(
        [&] {
            record.params = m_paramBinder->Collect(m_params, m_params);
            record.transcode = m_transcodeBinder->Collect(m_transcode, m_transcode);
        },
        this);
    if (!converted)
        return;
    // The selection and the card choices go as shown where the bound unit's list shows them; else
    // as its parameters brought them.
    if (cbav_seq->currentIndex() >= 0) {
        // The item data is split low byte first, the reverse of the reading in btnGetClick: 300
        // goes out as 0x2C and 0x01.
        const int selected = cbav_seq->currentData().toInt();
        record.params[kD92SelectedProgramOffset] = char(selected & 0xFF);
        record.params[kD92SelectedProgramOffset + 1] = char((selected >> 8) & 0xFF);
    }
    if (IsFilledForBound(m_programsRead))
        record.params.replace(kD92CardOffset, kCardBytes, DrawGrid1->CardBytes());
    record.params[kD92SignalStrengthOffset] = 0; // the hidden signal bars' positions
    record.params[kD92SignalQualityOffset] = 0;
    // Both names are encoded and checked before either is placed, and before any write, so one bad
    // name stops the whole Set with nothing sent.
    const DeviceTextBytes provider = EncodeDeviceText(edtprovider_name->text(), kD92NameChars);
    const DeviceTextBytes program = EncodeDeviceText(edtprogram_name->text(), kD92NameChars);
    for (const auto &[name, encoded] : {std::pair{"Provider Name", &provider}, std::pair{"Program Name", &program}}) {
        if (!encoded->ok()) {
            ShowMessageBox(this, QStringLiteral("%1: %2").arg(QLatin1String(name), encoded->error),
                           QStringLiteral("Transcoder"), QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
    }
    D92PutName(record.transcode, kD92ProviderOffset, kD92NameChars + 1, provider.bytes);
    D92PutName(record.transcode, kD92ProgramNameOffset, kD92NameChars, program.bytes);
    // What the unit holds now is read back, unless the write was cancelled.
    if (writeParams(record).has_value())
        btnGet->click();
}

bool TfmD92::bumpCounter(int offset, QPushButton *button)
{
    // Both blocks go back as this unit holds them now, with the counter stepped: without a whole
    // read of either, nothing is written and the operator is told.
    const auto job = readParams();
    if (!job)
        return false; // the read's job did not end Done: its runner told it, nothing is written
    const std::optional<Record> &record = *job;
    if (!record || !record->transcodeRead) {
        // The transcoder block is needed although only a parameter byte changes, because
        // writeParams sends both blocks.
        const QString what = record ? QStringLiteral("the transcoder settings") : QStringLiteral("the parameters");
        ReportExchangeFailure({GetDeviceIp(), GetDevicePort(), tabs->tabText(tabs->currentIndex()),
                               button->text().remove(QLatin1Char('&')).trimmed(), ExchangeFailureKind::NoReply,
                               QStringLiteral("%1 were not read whole, so nothing was written").arg(what)});
        return false;
    }
    Record bumped = *record;
    // One byte that wraps around: 7 becomes 8 and 255 becomes 0. Stepping the value just read
    // makes sure that the byte differs from the one the unit holds.
    bumped.params[offset] = char(std::uint8_t(bumped.params[offset]) + 1);
    // A cancelled write counts as not stepped, so btnsearchClick does not wait for a search after
    // it.
    return writeParams(bumped).value_or(false);
}

void TfmD92::btnresetClick()
{
    // Nothing is read back here, so the controls keep what they show until the next Get.
    bumpCounter(kD92ResetCounterOffset, btnreset);
}

void TfmD92::btnsearchClick()
{
    if (!bumpCounter(kD92SearchCounterOffset, btnsearch))
        return; // no search was started
    // The status read holds its own copy of address and port, so it keeps asking the unit on which
    // the search was started.
    const auto end = RunSearchOnBar(this, m_nowMs, m_wait, [ip = GetDeviceIp(), port = GetDevicePort()] {
        return D92Read(ip, port, kD92SearchStatus, kSearchStatusSize);
    });
    if (!end)
        return; // cancelled, or the panel shows another unit now
    // Without a last status the gauges and the count keep their values. The limit of 100 has the
    // same reason as in showStatus.
    if (const auto &last = end->last) {
        ggeSignalStrenth->setValue(std::min(last->signalStrength, 100));
        ggeSignalQuality->setValue(std::min(last->signalQuality, 100));
        if (auto *box = qobject_cast<QComboBox *>(m_paramBinder->control(u"cbprg_cnt")))
            SelectByObject(box, last->programs);
    }
}

TfmDev *CreateTfmD92(QWidget *owner)
{
    return new TfmD92(owner);
}

} // namespace orvik
