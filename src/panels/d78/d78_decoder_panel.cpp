/*
 * Builds the decoder's tabbed panel and moves its settings between the device and the controls.
 * Get collects its reads in one job and shows them when the job is done; Set lays the controls
 * over the blocks last read, writes them in turn and runs Get again. Reset and Search go through
 * the same Set with one counter byte stepped. The blocks last read are shared state, paired with
 * kept items that record the unit they came from, so Set is refused until the bound unit's
 * parameters were read. InitUI binds the controls and fills the lists, so it must run before a
 * read is shown.
 */
#include "panels/d78/d78_decoder_panel.h"

#include "panels/base/t_main_interface.h"
#include "panels/d78/d78_isdb_mul.h"
#include "panels/d78/d78_mux_trees.h"
#include "panels/d78/d78_nit_frame.h"
#include "panels/d78/d78_pass_pages.h"
#include "panels/d78/d78_spts_frame.h"
#include "panels/d92/program_card_grid.h"
#include "panels/d92/search_panel_bar.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD78ReadTimeoutMs = 1000;
constexpr int kD78WriteTimeoutMs = 3000;
constexpr int kD78NamesTimeoutMs = 500;
// Room for the names answer, which has no fixed length; the block reads pass the exact size they
// expect instead.
constexpr int kD78NamesRoom = 2048;
// Bounds only the list InitUI puts up before a read. Once names arrive, showAudioTracks rebuilds
// it from a four-bit count, so at most 15 tracks.
constexpr int kD78AudioTracks = 32;

const char *const kD78DvbsControls[] = {"cbdvbs22KHz", "cbdvbsVolLNB", "edtdvbsLNBFreq", "edtdvbsSatFreq",
                                        "edtdvbsSymbolRate"};
// These tables name controls that enableTunerGroups switches together. edtdvbcFreq is left out
// because it is enabled for tuner 3 as well as tuner 1.
const char *const kD78DvbcControls[] = {"cbdvbcConstellation", "edtdvbcSymbolRate"};
const char *const kD78DvbtControls[] = {"cbdvbtBandwidth", "edtdvbtFreq"};
const char *const kD78OutputControls[] = {"ipdest_ip", "edtdest_port"};

// Goes through an unsigned byte so that values from 0x80 up do not turn negative: 0xF0 shifted
// right by 4 must give 15, not -1. The offset must lie inside the block.
int D78Byte(const QByteArray &block, int offset)
{
    return std::uint8_t(block[offset]);
}

// Low byte first: bytes 0x34 0x12 give 0x1234. Both offset and offset + 1 must lie inside the
// block.
int D78Word(const QByteArray &block, int offset)
{
    return D78Byte(block, offset) | D78Byte(block, offset + 1) << 8;
}

// Signals stay blocked while the list is rebuilt, so no handler takes the refill for a choice.
// Each item's data holds the device value, which D78ComboValue returns; the first item ends up
// selected, or none when the table is empty.
void D78FillCombo(QComboBox *box, TextValueTable rows)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (const TTextValue &row : rows)
        box->addItem(QString::fromUtf8(row.text), row.value);
    box->setCurrentIndex(box->count() ? 0 : -1);
}

// Shows the item that carries the value read; a value no item carries shows none, and Set sends the
// value read unchanged.
void D78SelectValue(QComboBox *box, int value)
{
    if (box)
        SelectByObject(box, value);
}

// The selected item's value; `none` when nothing is selected.
int D78ComboValue(const QComboBox *box, int none)
{
    return box && box->currentIndex() >= 0 ? box->currentData().toInt() : none;
}

// The page is made without a parent because addTab hands it to the tab widget. The order of the
// calls is the order of the tabs.
QWidget *D78Page(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, caption);
    return page;
}

} // namespace

TfmD78::TfmD78(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmD78"));
    FDevType = kD78DeviceType;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabParams = D78Page(PageControl1, "tabParams", QStringLiteral("Params"));
    tabAv = D78Page(PageControl1, "tabAv", QStringLiteral("AV"));
    TabCard = D78Page(PageControl1, "TabCard", QStringLiteral("Card"));
    tabPrgSel = D78Page(PageControl1, "tabPrgSel", QStringLiteral("Prgram Select"));
    tabMul = D78Page(PageControl1, "tabMul", QStringLiteral("Mux "));
    tabBiss = D78Page(PageControl1, "tabBiss", QStringLiteral("Biss"));
    QWidget *tbsPidTransparentTransport = D78Page(PageControl1, "tbsPidTransparentTransport", QStringLiteral("PID Pass"));
    pidPass = new TfmD78PidPass(tbsPidTransparentTransport);
    (new QVBoxLayout(tbsPidTransparentTransport))->addWidget(pidPass);
    tabParamOut1 = D78Page(PageControl1, "tabParamOut1", QStringLiteral("ISDB"));
    QWidget *tabIsdbMul = D78Page(PageControl1, "tabIsdbMul", QStringLiteral("ISDB Mul"));
    fmD78IsdbMul1 = new TfmD78IsdbMul(tabIsdbMul);
    (new QVBoxLayout(tabIsdbMul))->addWidget(fmD78IsdbMul1);
    D78Page(PageControl1, "tabIsdbParams", QStringLiteral("ISDB Parameters"));
    QWidget *tabIsdbNit = D78Page(PageControl1, "tabIsdbNit", QStringLiteral("ISDB NIT"));
    fmD78Nit1 = new TfmD78Nit(tabIsdbNit);
    (new QVBoxLayout(tabIsdbNit))->addWidget(fmD78Nit1);
    QWidget *tabTransparentTransmit = D78Page(PageControl1, "tabTransparentTransmit", QStringLiteral("Transparent"));
    isdbPass = new TfmD78IsdbPass(tabTransparentTransmit);
    (new QVBoxLayout(tabTransparentTransmit))->addWidget(isdbPass);
    tabSpts = D78Page(PageControl1, "tabSpts", QStringLiteral("SPTS"));
    fmSpts1 = new TfmSpts(tabSpts);
    (new QVBoxLayout(tabSpts))->addWidget(fmSpts1);
    // The other pages are filled by Get; the SPTS list is also read again whenever its tab comes
    // to the front.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == tabSpts)
            tabSptsShow();
    });

    buildParamsPage();
    buildProgramPages();
    buildSidePages();

    auto *cardLayout = new QVBoxLayout(TabCard);
    DrawGrid1 = new TProgramCardGrid(TabCard);
    cardLayout->addWidget(DrawGrid1);

    QHBoxLayout *buttons = MakeSearchPanelBar<TfmD78>(
        this, {&TfmD78::btnGetClick, &TfmD78::btnSetClick, &TfmD78::btnresetClick, &TfmD78::btnsearchClick});
    // Runs after the pages and the button bar are built, since it hands over the button pointers
    // themselves.
    declareControls();
    auto *page = new QVBoxLayout(this);
    page->addWidget(PageControl1);
    page->addLayout(buttons);
    // The activated signal comes from the operator's choice and not from setCurrentIndex, so
    // filling the list by program does not set the flag that lets runSet send a new program
    // number.
    connect(cbav_seq, &QComboBox::activated, this, [this] { m_avSelectionChanged = true; });
    // Only this item is given forgetDevice, which drops the blocks of the other items too, so one
    // callback covers the whole panel.
    m_haveParams = new TKeptItem(this, QStringLiteral("parameters"), [this] { forgetDevice(); });
    m_selectionRead = new TKeptItem(this, QStringLiteral("program selection"));
    m_avRead = new TKeptItem(this, QStringLiteral("audio and video"));
    m_isdbOutRead = new TKeptItem(this, QStringLiteral("ISDB output"));
    m_interfaceRead = new TKeptItem(this, QStringLiteral("output interface"));
    m_siRead = new TKeptItem(this, QStringLiteral("SI layers"));
    m_periodsRead = new TKeptItem(this, QStringLiteral("table periods"));
    m_networkIdsRead = new TKeptItem(this, QStringLiteral("network IDs"));
    m_outputRead = new TKeptItem(this, QStringLiteral("output"));
    m_bissRead = new TKeptItem(this, QStringLiteral("BISS"));

    // The search runs on these two functions; setSearchClock can replace them.
    m_nowMs = &SearchClockMs;
    m_wait = &SearchWaitMs;
}

// TBlockBinder is a complete type here, which the std::unique_ptr binders need in order to delete
// it.
TfmD78::~TfmD78() = default;

// Sorts the buttons into those that read and those that write, and lists read requests by their
// leading bytes and full length. An entry longer than its bytes leaves the rest open: 47 78 24
// with length 5 admits any channel and output byte.
void TfmD78::declareControls()
{
    for (QPushButton *get : {btnGet, btnGetPrgSel, btnParse, btnRefreshInput, btnRefreshCha, btnRefreshChb, btnBissGet})
        DeclareControl(get, DeviceButtonRole::Reads);
    // Reset and Search write back the parameters they have just read with a counter stepped;
    // Select, Cancel and Modify write the program records of the output they change.
    for (QPushButton *set : {btnSet, btnreset, btnsearch, btnSave, btnSetPrgSel, btnSelectChaPrg, btnUnSelect,
                             btnModifPrg, btnBissSet})
        DeclareControl(set, DeviceButtonRole::Writes);
    // The selection flags (47 78 27 01), the parse of the input (47 78 21 01: it starts the
    // device's parse, no setting goes with it), the output channels (47 78 24 <channel> <output>) and
    // an input channel's programs after its parse (47 78 23 <channel>) or as they are (47 78 28 <channel>).
    DeclareReadRequests(this, {{QByteArray("\x47\x78\x27\x01", 4), 4},
                               {QByteArray("\x47\x78\x21\x01", 4), 4},
                               {QByteArray("\x47\x78\x24", 3), 5},
                               {QByteArray("\x47\x78\x23", 3), 4},
                               {QByteArray("\x47\x78\x28", 3), 4}});
}

// Bound to another device: every block and list read from the one left behind goes and the
// controls show the not-read state; each Set then waits for a read of the new one. (The frames of
// the ISDB pages forget by themselves.)
void TfmD78::forgetDevice()
{
    m_avSelectionChanged = false;
    // These three blocks stay at full size, filled with zeros, because they are indexed by offset
    // and shown below; the others are emptied and their binders get a zero block instead.
    m_params = QByteArray(kD78ParamSize, '\0');
    m_av = QByteArray(kD78AvSize, '\0');
    m_isdbOut = QByteArray(kD78IsdbOutSize, '\0');
    for (QByteArray *read : {&m_siLayers, &m_output, &m_periods, &m_networkIds, &m_biss, &m_select})
        read->clear();
    // The TV standard is kept apart from m_params, whose resolution byte has it masked out, so it
    // needs its own reset.
    m_tvStandard = 0;
    m_programs.clear();
    m_paramBinder->Show(m_params);
    m_avBinder->Show(m_av);
    m_isdbBinder->Show(m_isdbOut);
    m_siBinder->Show(QByteArray(kD78SiLayerSize, '\0'));
    m_outputBinder->Show(QByteArray(kD78OutputSize, '\0'));
    m_periodBinder->Show(QByteArray(kD78TablePeriodSize, '\0'));
    m_networkIdBinder->Show(QByteArray(kD78NetworkIdSize, '\0'));
    m_bissBinder->Show(QByteArray(kD78BissSize, '\0'));
    edtucDescramblerKey->clear();
    edtucSK->clear();
    m_selectBinder->Show(QByteArray(kD78SelectSize, '\0'));
    chkbPrgSel->clear();
    // m_programs is already empty here, so the grid loses the rows of the unit left behind.
    DrawGrid1->ShowPrograms(m_programs, m_params.mid(kD78CardOffset, kCardBytes));
    m_mux->Forget();
}

void TfmD78::buildParamsPage()
{
    scbvolume = new TExtrScrollBar(tabParams);
    scbvolume->setObjectName(QStringLiteral("scbvolume"));
    // A starting maximum; showParams sets it again from the hardware type that was read.
    scbvolume->SetMax(25);
    auto *grid = new QGridLayout(tabParams);
    m_paramBinder = std::make_unique<TBlockBinder>(tabParams, kD78ParamLayout);
    m_paramBinder->LayOut(grid);
    // The hand-made rows start below those the binder has just laid out, so LayOut must come
    // first.
    int row = grid->rowCount();
    // Captures the row counter by reference, so rows added through it and rows added directly to
    // the grid share one count. The label is returned for callers that hide it later.
    const auto addRow = [&](const QString &caption, QWidget *w, const char *labelName = nullptr) {
        auto *label = new QLabel(caption, tabParams);
        if (labelName)
            label->setObjectName(QLatin1String(labelName));
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row++, 1);
        return label;
    };
    // Stays hidden but still matters: it turns the hardware type into the text for
    // edthardwareType, and runSet takes the type to send from it.
    cbhardwareType = MakeNamed<QComboBox>(tabParams, "cbhardwareType");
    cbhardwareType->hide();
    grid->addWidget(cbhardwareType, row++, 1);
    cbresolution = MakeNamed<QComboBox>(tabParams, "cbresolution");
    addRow(QStringLiteral("Resolution"), cbresolution, "lblresolution");
    cbtv_standard = MakeNamed<QComboBox>(tabParams, "cbtv_standard");
    lblTV_Standard = addRow(QStringLiteral("TV Standard"), cbtv_standard, "lblTV_Standard");
    cbAudioESMode = MakeNamed<QComboBox>(tabParams, "cbAudioESMode");
    addRow(QStringLiteral("ES Mode"), cbAudioESMode, "lblAudioESMode");
    cbav_seq = MakeNamed<QComboBox>(tabParams, "cbav_seq");
    addRow(QStringLiteral("Program Select"), cbav_seq, "lblav_seq");
    cbaudioSelect = MakeNamed<QComboBox>(tabParams, "cbaudioSelect");
    addRow(QStringLiteral("Audio Select"), cbaudioSelect, "lblaudioSelect");
    edtprg_cnt = MakeNamed<QLineEdit>(tabParams, "edtprg_cnt");
    edtprg_cnt->setReadOnly(true);
    addRow(QStringLiteral("Program Count"), edtprg_cnt, "lblprg_cnt");
    edthardwareType = MakeNamed<QLineEdit>(tabParams, "edthardwareType");
    edthardwareType->setReadOnly(true);
    addRow(QStringLiteral("Hardware Type"), edthardwareType, "lblhardwareType");
    edttunerType = MakeNamed<QLineEdit>(tabParams, "edttunerType");
    edttunerType->setReadOnly(true);
    addRow(QStringLiteral("Tuner"), edttunerType, "lbltunerType");
    ggeSignalStrenth = MakeNamed<QProgressBar>(tabParams, "ggeSignalStrenth");
    addRow(QStringLiteral("Signal Strength"), ggeSignalStrenth, "lblSignalStrenth");
    ggeSignalQuality = MakeNamed<QProgressBar>(tabParams, "ggeSignalQuality");
    addRow(QStringLiteral("Signal Quality"), ggeSignalQuality, "lblSignalQuality");

    gbA_card_Info = MakeNamed<QGroupBox>(tabParams, "gbA_card_Info");
    gbA_card_Info->setTitle(QStringLiteral("A Card Info"));
    lblA_card_status = MakeNamed<QLabel>(gbA_card_Info, "lblA_card_status");
    (new QVBoxLayout(gbA_card_Info))->addWidget(lblA_card_status);
    gbB_card_Info = MakeNamed<QGroupBox>(tabParams, "gbB_card_Info");
    gbB_card_Info->setTitle(QStringLiteral("B Card Info"));
    lblB_card_status = MakeNamed<QLabel>(gbB_card_Info, "lblB_card_status");
    (new QVBoxLayout(gbB_card_Info))->addWidget(lblB_card_status);
    // Both card boxes share a row, so the counter moves on only after the second one.
    grid->addWidget(gbA_card_Info, row, 0);
    grid->addWidget(gbB_card_Info, row++, 1);

    // The program count, tuner and hardware type lists only carry values; their edits show them.
    for (const char *name : {"cbprg_cnt", "cbtunerType", "cbdvbtTransMode"}) {
        // A name without a widget is skipped. Labels are found by the control's name with "lbl" in
        // front.
        if (QWidget *w = tabParams->findChild<QWidget *>(QLatin1String(name)))
            w->hide();
        if (QWidget *label = tabParams->findChild<QWidget *>(QStringLiteral("lbl") + QLatin1String(name)))
            label->hide();
    }
}

// Sets the texts, fills the lists and gives the embedded frames their address and failure report.
// It sends nothing to the device itself.
void TfmD78::InitUI()
{
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    btnSave->setText(Text(TextId::Save));
    // Tabs are looked up by their page, so these captions stay right if the tab order changes.
    PageControl1->setTabText(PageControl1->indexOf(tabPrgSel), Text(TextId::PrgramSelect));
    PageControl1->setTabText(PageControl1->indexOf(tabMul), Text(TextId::Mux));
    // The constructor keeps no member for this page; it is reached as the parent of the frame laid
    // out in it.
    PageControl1->setTabText(PageControl1->indexOf(pidPass->parentWidget()), Text(TextId::PidPass));
    PageControl1->setTabText(PageControl1->indexOf(isdbPass->parentWidget()), Text(TextId::Transparent));
    m_paramBinder->Bind();
    // Starting lists only. A read replaces the resolutions by hardware type, the programs by the
    // unit's own list and the audio tracks by the names read.
    D78FillCombo(cbhardwareType, kD78HardwareTypeTable);
    D78FillCombo(cbresolution, kD78HdResolutions);
    D78FillCombo(cbtv_standard, kD78TvStandards);
    D78FillCombo(cbAudioESMode, kD78AudioModes);
    D78FillCombo(cbav_seq, NumberedChoices(1, kProgramListRoom));
    D78FillCombo(cbaudioSelect, NumberedChoices(0, kD78AudioTracks - 1));
    // Hidden until ApplyHardwareType meets an HD type, the only ones that show the TV standard.
    lblTV_Standard->hide();
    cbtv_standard->hide();
    ggeSignalStrenth->setRange(0, 100);
    ggeSignalQuality->setRange(0, 100);
    shpLine->hide();
    for (TYesNoShape *shape : shpSearchState)
        shape->hide();
    // The unique connection keeps a second InitUI from attaching the slot twice. Qt can only check
    // this for a member function pointer, so a lambda would not do here.
    if (auto *ipOutput = qobject_cast<QCheckBox *>(m_paramBinder->control(u"chkenableIPOutput")))
        connect(ipOutput, &QCheckBox::clicked, this, &TfmD78::chkenableIPOutputClick, Qt::UniqueConnection);
    // No click has happened yet, so the output fields are brought in line with the box by hand.
    chkenableIPOutputClick();
    initProgramPages();
    initSidePages();
    fmD78IsdbMul1->SetOwner(this);
    fmD78IsdbMul1->setReport([this](const QString &message) { report(message); });
    fmD78IsdbMul1->Init();
    // The getters ask the panel at each call, so the frames follow it to another device without
    // being given the address again.
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    fmSpts1->setAddress(address);
    fmSpts1->setReport([this](const QString &message) { report(message); });
    fmSpts1->InitTexts();
    fmD78Nit1->setAddress(address);
    fmD78Nit1->setSelector(0);
    fmD78Nit1->setReport([this](const QString &message) { report(message); });
    fmD78Nit1->InitTexts();
    pidPass->setAddress(address);
    pidPass->setReport([this](const QString &message) { report(message); });
    pidPass->InitTexts();
    isdbPass->setAddress(address);
    isdbPass->setReport([this](const QString &message) { report(message); });
    isdbPass->InitTexts();
    PageControl1->setCurrentIndex(0);
}

// The base class may settle the state differently from the argument, so IsActive is asked
// afterwards. Get goes first and the SPTS refresh second, within one request.
void TfmD78::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline()) {
        RunStepsAsOneRequest({[this] { btnGet->click(); }, [this] { fmSpts1->btnRefreash->click(); }});
    }
}

// The tab can also change while the panel is inactive or its device offline, for instance through
// setCurrentIndex; nothing is read then.
void TfmD78::tabSptsShow()
{
    if (IsDeviceOnline() && IsActive())
        fmSpts1->btnRefreash->click();
}

// Sends no factory command of its own; it reads the device again so that the controls show its
// present settings.
void TfmD78::FactorySetting()
{
    btnGet->click();
}

void TfmD78::PollStatus()
{
    // The timer's reads run on a worker: the window never waits for the device.
    const QString ip = this->ip();
    const int port = this->port();
    // The worker gets copies of the address and touches nothing of the panel; only the second
    // function, which takes the result, uses its controls.
    PollOffGuiThread<StatusReads>(
        this, m_statusBusy, [ip, port] { return readStatus(ip, port); },
        [this, ip, port](const StatusReads &reads) {
            // The panel may have moved to another device while the read was under way; such an
            // answer is dropped so that one unit's signal and card states do not appear under
            // another.
            if (ip == this->ip() && port == this->port())
                showStatus(reads);
        });
}

// Both functions are handed to the search loop in btnsearchClick, so neither may be empty.
void TfmD78::setSearchClock(std::function<qint64()> nowMs, std::function<void(int)> wait)
{
    m_nowMs = std::move(nowMs);
    m_wait = std::move(wait);
}

// Gives null when the layout has no such control or it is not a combo box. D78SelectValue and
// D78ComboValue accept that null.
QComboBox *TfmD78::paramCombo(const char *name) const
{
    return qobject_cast<QComboBox *>(m_paramBinder->control(QString::fromLatin1(name)));
}

// Works from its arguments alone, so the job can run it without touching the panel. Cut short by a
// Cancel, it returns what it has so far, and btnGetClick does not show that.
TfmD78::GetReads TfmD78::readForGet(const QString &ip, int port, TDeviceJobState &job)
{
    // A step a read (the status is two); the reads after the parameters go only once they were read.
    constexpr int kSteps = 14;
    GetReads got;
    // The selection reads begin at step 0, and the count below goes on from 3.
    got.selection = readSelection(ip, port, job, 0, kSteps);
    int step = 3;
    // Moves the progress on and tells whether to continue. Asking between reads means a Cancel
    // takes effect before the next request goes out.
    const auto next = [&] {
        job.Step(step++, kSteps);
        return !job.Cancelled();
    };
    if (!next())
        return got;
    got.isdbOut = readIsdbOut(ip, port);
    if (!next())
        return got;
    got.params = D78Query(ip, port, D78Request(kD78ReadParams), 3, kD78ParamSize, kD78ReadTimeoutMs,
                          QStringLiteral("parameters"));
    if (!next())
        return got;
    // Runs even when the parameters were not read; the audio and video blocks can still be shown.
    // Names, status, program list and side blocks are then skipped by the check that follows.
    readAvAndInterface(ip, port, got, next);
    if (!got.params || !next())
        return got;
    got.names = D78QueryAny(ip, port, D78Request(kD78Names), 3, kD78NamesRoom, kD78NamesTimeoutMs,
                            QStringLiteral("track and card names"));
    if (!next())
        return got;
    got.status = readStatus(ip, port);
    if (!next())
        return got;
    // Read after the status so that showProgramList can set it against the program number and card
    // bits of the parameters from the same Get.
    got.programList = ReadFragmentedProgramList(ip, port, kD78DeviceType, kD78ProgramList);
    if (next())
        readSideBlocks(ip, port, got, next);
    return got;
}

void TfmD78::btnGetClick()
{
    // Every read of Get waits for its answer: one job with a step a read, whose work holds only the
    // address. What it read is taken here once the job is Done, whole; a Cancel (told by the runner)
    // leaves the panel as it was.
    const TDeviceJobResult<GetReads> reads = RunDeviceJob<GetReads>(
        this, QStringLiteral("Reading the settings"),
        [ip = ip(), port = port()](TDeviceJobState &job) { return readForGet(ip, port, job); });
    if (!reads)
        return;
    // The selection, ISDB output and audio and video parts are shown before the parameters are
    // checked, so a failed parameter read does not hold them back.
    showSelection(reads->selection);
    if (reads->isdbOut) {
        m_isdbOut = *reads->isdbOut;
        // Records the unit the block belongs to.
        m_isdbOutRead->Filled(BoundUnit());
    }
    showAvAndInterface(*reads);
    if (!reads->params)
        return;
    // From here on the block is the base that runSet lays the controls over.
    m_params = *reads->params;
    m_haveParams->Filled(BoundUnit());
    NoteDeviceRead(); // the parameter page was read
    // One byte carries two values: the TV standard in the high four bits, the resolution in the
    // low four. 0x23 gives standard 2 and resolution 3. The byte is cut down to 0x03 so it matches
    // an item of cbresolution; runSet joins the halves again before sending.
    m_tvStandard = D78Byte(m_params, kD78ResolutionOffset) >> 4;
    m_params[kD78ResolutionOffset] = char(D78Byte(m_params, kD78ResolutionOffset) & 0x0F);
    // Must come before showParams: it may refill the resolution list, which would put the
    // selection back on the first item.
    ApplyHardwareType(D78Byte(m_params, kD78HardwareTypeOffset));
    showParams(*reads);
}

// Fits the page to the hardware type: which resolutions are offered, whether the TV standard
// shows, and whether the source and program selection can be reached. The refilled list stands on
// its first item until showParams selects the value read.
void TfmD78::ApplyHardwareType(int hardwareType)
{
    if (hardwareType == kD78HardwareSd) {
        D78FillCombo(cbresolution, kD78SdResolutions);
        lblTV_Standard->hide();
        cbtv_standard->hide();
    } else if (hardwareType == kD78HardwareHd || hardwareType == kD78HardwareHdNoSelect) {
        D78FillCombo(cbresolution, kD78HdResolutions);
        lblTV_Standard->show();
        cbtv_standard->show();
    } else {
        // A type without a resolution list of its own: none of another unit's list stays, and the
        // resolution read goes back unchanged.
        const QSignalBlocker quiet(cbresolution);
        cbresolution->clear();
    }
    // This HD type alone has no program selection, so the source control, its label and the
    // selection tab all go together.
    const bool withSelection = hardwareType != kD78HardwareHdNoSelect;
    if (QWidget *w = m_paramBinder->control(u"cbsrc_interface"))
        w->setVisible(withSelection);
    if (QWidget *label = tabParams->findChild<QWidget *>(QStringLiteral("lblcbsrc_interface")))
        label->setVisible(withSelection);
    // Hiding the tab keeps its page and index, so indexOf still finds it when another type brings
    // it back.
    PageControl1->setTabVisible(PageControl1->indexOf(tabPrgSel), withSelection);
}

void TfmD78::showParams(const GetReads &reads)
{
    const int hardware = D78Byte(m_params, kD78HardwareTypeOffset);
    // Set before Show fills the page, so the values meet the range of this hardware: 64 for SD, 25
    // for both HD types. Another type leaves the maximum as it was.
    if (hardware == kD78HardwareSd)
        scbvolume->SetMax(64);
    else if (hardware == kD78HardwareHd || hardware == kD78HardwareHdNoSelect)
        scbvolume->SetMax(25);
    m_paramBinder->Show(m_params);
    D78SelectValue(cbhardwareType, hardware);
    // Setting a check box from code emits no clicked signal, so the dependent output fields are
    // updated by a direct call.
    chkenableIPOutputClick();
    D78SelectValue(cbresolution, D78Byte(m_params, kD78ResolutionOffset));
    D78SelectValue(cbtv_standard, m_tvStandard);

    showAudioTracks(reads.names ? D78TrackAndCardNames::Decode(*reads.names) : std::nullopt);

    // Selects the tuner type in its hidden list, which enableTunerGroups reads next; the other way
    // round the groups would follow the previous tuner.
    showStatus(reads.status);
    enableTunerGroups();
    showProgramList(reads.programList);

    const auto comboText = [this](const char *name) {
        QComboBox *box = paramCombo(name);
        return box ? box->currentText() : QString();
    };
    // The read-only edits copy the text of the hidden lists, so this has to wait until showStatus
    // has made its selections.
    edthardwareType->setText(cbhardwareType->currentText());
    edttunerType->setText(comboText("cbtunerType"));
    edtprg_cnt->setText(comboText("cbprg_cnt"));
    // The high four bits hold the audio mode; the low four are the card states that showStatus
    // decodes.
    D78SelectValue(cbAudioESMode, D78Byte(m_params, kD78CardStateOffset) >> 4);
    showSideBlocks(reads);
}

// The byte holds the track count above the selected track: 0x42 means four tracks with index 2
// selected, shown as number 3. Item texts count from 1, item data from 0.
void TfmD78::showAudioTracks(const std::optional<D78TrackAndCardNames> &names)
{
    const int selected = D78Byte(m_params, kD78AudioTrackOffset) & 0x0F;
    // Without the names the list stays as it was; only the selection follows the block.
    if (names) {
        const QSignalBlocker quiet(cbaudioSelect);
        cbaudioSelect->clear();
        const int tracks = D78Byte(m_params, kD78AudioTrackOffset) >> 4;
        for (int i = 0; i < tracks; ++i) {
            // The unit may name fewer tracks than it counts; such a row shows its number alone,
            // without a trailing space.
            const QString name = i < int(names->tracks.size()) ? names->tracks[size_t(i)] : QString();
            cbaudioSelect->addItem(QStringLiteral("%1 %2").arg(i + 1).arg(name).trimmed(), i);
        }
    }
    const QSignalBlocker quiet(cbaudioSelect);
    // A track missing from the list gives index -1, so nothing is selected and runSet sends the
    // track bits as read.
    cbaudioSelect->setCurrentIndex(cbaudioSelect->findData(selected));
    NoteUnlistedValue(cbaudioSelect, selected);
}

void TfmD78::showProgramList(const std::optional<QByteArray> &data)
{
    // A list that was not read counts as empty, so no programs of an earlier read stay on show.
    m_programs = data ? DecodeProgramList(*data) : std::vector<ProgramListEntry>{};
    {
        const QSignalBlocker quiet(cbav_seq);
        cbav_seq->clear();
        for (int j = 0; j < int(m_programs.size()); ++j) {
            const QString name = m_programs[size_t(j)].name.trimmed();
            cbav_seq->addItem(name.isEmpty() ? QString::number(j + 1) : QStringLiteral("%1 %2").arg(j + 1).arg(name),
                              j + 1);
        }
        // Program numbers count from 1, as the item data does: the third entry carries 3. A number
        // outside the list selects nothing.
        cbav_seq->setCurrentIndex(cbav_seq->findData(D78Word(m_params, kD78DecodedProgramOffset)));
        NoteUnlistedValue(cbav_seq, int(D78Word(m_params, kD78DecodedProgramOffset)));
    }
    // The list has just been rebuilt from the device, so an earlier choice by the operator no
    // longer counts as a change to send.
    m_avSelectionChanged = false;
    DrawGrid1->ShowPrograms(m_programs, m_params.mid(kD78CardOffset, kCardBytes));
}

// Tuner 0 enables the DVB-S controls, 1 the DVB-C ones, and 3 just the DVB-C frequency. Any other
// value, including the -1 of no selection, enables the DVB-T group. The value comes from the
// hidden list, so that must be selected first.
void TfmD78::enableTunerGroups()
{
    const int tuner = D78ComboValue(paramCombo("cbtunerType"), -1);
    const auto enable = [this](const char *name, bool on) {
        if (QWidget *w = m_paramBinder->control(QString::fromLatin1(name)))
            w->setEnabled(on);
        if (QWidget *label = tabParams->findChild<QWidget *>(QStringLiteral("lbl") + QLatin1String(name)))
            label->setEnabled(on);
    };
    for (const char *name : kD78DvbsControls)
        enable(name, tuner == 0);
    for (const char *name : kD78DvbcControls)
        enable(name, tuner == 1);
    for (const char *name : kD78DvbtControls)
        enable(name, tuner != 0 && tuner != 1 && tuner != 3);
    enable("edtdvbcFreq", tuner == 1 || tuner == 3);
}

// Reads the state from the box itself, so it serves both as the click handler and as a plain call
// after the box was set from code. A missing box counts as switched off.
void TfmD78::chkenableIPOutputClick()
{
    auto *box = qobject_cast<QCheckBox *>(m_paramBinder->control(u"chkenableIPOutput"));
    const bool on = box && box->isChecked();
    for (const char *name : kD78OutputControls) {
        if (QWidget *w = m_paramBinder->control(QString::fromLatin1(name)))
            w->setEnabled(on);
        if (QWidget *label = tabParams->findChild<QWidget *>(QStringLiteral("lbl") + QLatin1String(name)))
            label->setEnabled(on);
    }
}

// Shared by the poll's worker and the Get job, so it uses nothing but its arguments. The status
// sits in the full parameter block, which goes into a scratch copy: storing it in m_params would
// change the base of the next Set behind the operator's edits.
TfmD78::StatusReads TfmD78::readStatus(const QString &ip, int port)
{
    StatusReads reads;
    reads.scratch = D78Query(ip, port, D78Request(kD78ReadParams), 3, kD78ParamSize, kD78ReadTimeoutMs,
                             QStringLiteral("status"));
    reads.names = D78QueryAny(ip, port, D78Request(kD78Names), 3, kD78NamesRoom, kD78NamesTimeoutMs,
                              QStringLiteral("track and card names"));
    return reads;
}

void TfmD78::showStatus(const StatusReads &reads)
{
    const std::optional<QByteArray> &scratch = reads.scratch;
    if (scratch) {
        // Capped because QProgressBar ignores a value above its range: a reading of 130 would
        // leave the old one standing.
        ggeSignalStrenth->setValue(std::min(D78Byte(*scratch, kD78SignalStrengthOffset), 100));
        ggeSignalQuality->setValue(std::min(D78Byte(*scratch, kD78SignalQualityOffset), 100));
        D78SelectValue(cbhardwareType, D78Byte(*scratch, kD78HardwareTypeOffset));
        D78SelectValue(paramCombo("cbtunerType"), D78Byte(*scratch, kD78TunerTypeOffset));
        D78SelectValue(paramCombo("cbprg_cnt"), D78Word(*scratch, kD78ProgramCountOffset));
    }
    const auto names = reads.names ? D78TrackAndCardNames::Decode(*reads.names) : std::nullopt;
    // The labels need both the card states and the names; without either they stay.
    if (!scratch || !names || !names->cardA)
        return;
    // Two bits for each card, A lowest: 0x09 is binary 1001, so A has state 1 and B state 2. The
    // masks keep the audio mode in the upper half out of it.
    const int states = D78Byte(*scratch, kD78CardStateOffset);
    lblA_card_status->setText(QStringLiteral("%1 %2").arg(D78CardStateText(states & 3), *names->cardA));
    lblB_card_status->setText(QStringLiteral("%1 %2").arg(D78CardStateText((states >> 2) & 3), *names->cardB));
}

void TfmD78::btnSetClick()
{
    runSet(QStringLiteral("Set"));
}

// Writes all the panel's settings, first stepping the parameter byte at bumpOffset if that is 0 or
// more. Returns true only if every write step completed; a missing read, a field that does not
// convert, or a Cancel gives false.
bool TfmD78::runSet(const QString &action, int bumpOffset)
{
    // After a change of device m_params is all zeros, and fields without a control would be sent
    // as zeros.
    if (!IsFilledForBound(m_haveParams)) {
        ShowMessageBox(this, QStringLiteral("Get the device's settings before Set."), QStringLiteral("Decoder"),
                       QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    QByteArray params;
    QByteArray selectBlock;
    SideBlocks side;
    // Everything is collected before the first write, so one field that does not convert stops the
    // Set with nothing sent.
    const bool collected = GuardConversion(
        [&] {
            params = m_paramBinder->Collect(m_params, m_params);
            side = collectSideBlocks();
            selectBlock = collectSelectBlock();
        },
        this);
    if (!collected)
        return false;
    // Steps the counter as an unsigned byte, so 255 goes on to 0.
    if (bumpOffset >= 0)
        params[bumpOffset] = char(std::uint8_t(params[bumpOffset]) + 1);
    // Byte 33: the audio output mode above the card states as read.
    // A list that shows no item leaves the value read in place.
    if (const int mode = D78ComboValue(cbAudioESMode, -1); mode >= 0)
        params[kD78CardStateOffset] = char(((mode << 4) | (D78Byte(params, kD78CardStateOffset) & 0x0F)) & 0xFF);
    // Puts in the resolution alone; the TV standard stays in m_tvStandard until the block to send
    // is made.
    if (const int resolution = D78ComboValue(cbresolution, -1); resolution >= 0)
        params[kD78ResolutionOffset] = char(resolution & 0xFF);
    if (const int standard = D78ComboValue(cbtv_standard, -1); standard >= 0)
        m_tvStandard = standard;
    // Byte 55: the selected track below the track count as read; no selection sends it as read.
    if (cbaudioSelect->currentIndex() >= 0) {
        // With 0x42 as read and track 1 chosen, the byte becomes 0x41: still four tracks, now
        // index 1.
        const int track = cbaudioSelect->currentData().toInt() & 0x0F;
        params[kD78AudioTrackOffset] = char((D78Byte(params, kD78AudioTrackOffset) & 0xF0) | track);
    }
    // The program number goes out changed only if the operator picked one since the last list was
    // shown; otherwise the value read stands. Low byte first, as D78Word reads it.
    if (m_avSelectionChanged && cbav_seq->currentIndex() >= 0) {
        const int program = cbav_seq->currentData().toInt();
        params[kD78DecodedProgramOffset] = char(program & 0xFF);
        params[kD78DecodedProgramOffset + 1] = char((program >> 8) & 0xFF);
    }
    // Card choices of the listed programs (up to the 128th); rows without a choice keep their bits.
    for (int p = 0; p < DrawGrid1->programCount() && p < kCardPrograms; ++p) {
        const CardChoice choice = DrawGrid1->choice(p);
        if (choice == CardChoice::None)
            continue;
        // Four programs share a byte, the first in the top two bits. Program index 5 is in byte 1
        // with shift 4, so the mask is 0x30 and a choice of value 2 writes 0x20.
        const int shift = 6 - 2 * (p % 4);
        const int at = kD78CardOffset + p / 4;
        params[at] = char((D78Byte(params, at) & ~(3 << shift)) | (int(choice) << shift));
    }
    if (const int hardware = D78ComboValue(cbhardwareType, -1); hardware >= 0)
        params[kD78HardwareTypeOffset] = char(hardware);
    params[kD78SignalStrengthOffset] = 0; // the hidden signal bars' positions
    params[kD78SignalQualityOffset] = 0;

    // In turn: the side blocks, the parameters, the audio and video settings and the output
    // interface, then the program selection; the write stops at the first the unit does not echo.
    QByteArray sent = params;
    // Joins the halves that btnGetClick split: resolution 3 with standard 2 gives 0x23. This is
    // done in a copy, because the step below stores params as the new m_params, where the
    // resolution must stand alone.
    sent[kD78ResolutionOffset] = char(((D78Byte(sent, kD78ResolutionOffset) & 0x0F) | (m_tvStandard << 4)) & 0xFF);
    TWriteSteps steps;
    appendSideStepsBeforeParams(steps, side);
    steps.push_back(sideStep(kD78WriteParams, sent, kD78WriteTimeoutMs, QStringLiteral("parameters"), true,
                             [this, params] { m_params = params; }));
    appendSideStepsAfterParams(steps, side);
    appendProgramSelectionSteps(steps, selectBlock);
    // The unit answers no program tick: each waits its time-out, so the write runs as a job with
    // the progress form, whose Cancel sends nothing more. A job that did not end by itself was told
    // by the runner and changes nothing here.
    const TJobWrites writes{ip(), port(), action, QStringLiteral("part of the settings")};
    const TDeviceJobResult<TWritesInTurn> turn = RunWritesInTurnJob(this, QStringLiteral("Writing the settings"), writes, steps);
    if (!turn)
        return false;
    TellWritesInTurn(*turn, writes.ip, writes.port);
    // Read back even when the write stopped half-way, so that the controls show what the device
    // now holds rather than what was meant for it.
    btnGet->click();
    // Speaks for the write alone, not for the read after it; btnsearchClick therefore checks the
    // request scope as well.
    return turn->complete();
}

// A full Set with the reset counter stepped, so edits still waiting in the controls are sent along
// with it.
void TfmD78::btnresetClick()
{
    runSet(QStringLiteral("Reset"), kD78ResetCounterOffset);
}

void TfmD78::btnsearchClick()
{
    // A Cancel of the Set or of the read that follows it ends the Search: the search is not followed.
    const TJobRequestScope request;
    // The scope is made before runSet so that it also covers the Get inside it. A write that did
    // not complete ends here too, as there is then no search to follow.
    if (!runSet(QStringLiteral("Search"), kD78SearchCounterOffset) || request.Ended())
        return;

    // The status reads keep the address the search was started on, even if the panel is bound
    // elsewhere meanwhile.
    const auto end = RunSearchOnBar(this, m_nowMs, m_wait, [ip = ip(), port = port()] {
        return D78Query(ip, port, D78Request(kD78SearchStatus), 3, kSearchStatusSize, kD78ReadTimeoutMs,
                        QStringLiteral("search status"));
    });
    if (!end)
        return; // cancelled, or the panel shows another unit now
    // Puts the last reported program count into the hidden list at once; the Get below then reads
    // the parameters and the new program list.
    if (end->last)
        D78SelectValue(paramCombo("cbprg_cnt"), end->last->programs);
    btnGet->click();
}

// Failures in the embedded frames come through here, so they are told in the same way as the
// panel's own.
void TfmD78::report(const QString &message)
{
    ReportDeviceFailure(message);
}

TfmDev *CreateTfmD78(QWidget *owner)
{
    return new TfmD78(owner);
}

} // namespace orvik
