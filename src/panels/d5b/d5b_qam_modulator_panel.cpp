/*
 * Shows and edits a QAM modulator's settings on six tabs, exchanging datagrams whose leading bytes
 * must come back in the reply. The Parameters and Input tabs share one block held by m_params: Get
 * shows it in the controls, Set collects them into it again, and the status poll renews the kept
 * copy without touching the edits. Kept items remember which unit the table-insert mode and the
 * clock belong to, and a Set is refused while they are not filled for the bound unit. The
 * constructor makes widgets and connections; InitUI() has to follow, as it fills captions, choice
 * lists and date limits.
 */
#include "panels/d5b/d5b_qam_modulator_panel.h"

#include "editors/frames/tfm_dvbc.h"
#include "editors/nit/local_time_offset_frame.h"
#include "editors/nit/tfm_qam_nit.h"
#include "editors/nit/typed_nit.h"
#include "editors/nit/tfm_region_and_date_time.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d5b_blocks.h"
#include "panels/d5b/d5b_pid_filter_page.h"
#include "panels/scrambler/scrambler_page.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cstring>

namespace orvik {

using namespace panels;

namespace {

// Upper limit of a whole NIT datagram, header and trailing zeros included; onNitSend() checks
// against it.
constexpr int kD5BNitBufferSize = 2048;
constexpr int kD5BNitTimeoutMs = 9000;

// Labels are made with a name so that InitUI() can find them again and set their text.
QLabel *d5bLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = MakeNamed<QLabel>(parent, name);
    label->setText(text);
    return label;
}

// Gives a view, not a copy: the array must outlive the call that uses it. A temporary passed
// inside the same call expression still does.
ConstBytes d5bBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// The non-const data() detaches a shared array first, so the reply is written into this array's
// own storage. Do not resize the array while the view is in use.
MutableBytes d5bMutable(QByteArray &bytes)
{
    return {reinterpret_cast<std::uint8_t *>(bytes.data()), std::size_t(bytes.size())};
}

// Reads four bytes, lowest first: 10 27 00 00 (hex) gives 0x2710, which is 10000. The quint8 cast
// keeps bytes above 0x7F from being sign-extended. The caller must make sure that offset + 3 lies
// inside the block.
std::uint32_t d5bWord(const QByteArray &block, int offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | quint8(block[offset + i]);
    return value;
}

// The inverse of d5bWord(): 10000 is stored as 10 27 00 00 (hex). The array must already be long
// enough.
void d5bPutWord(QByteArray &block, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block[offset + i] = char(value >> (8 * i) & 0xFF);
}

// The reply to `request` (at most `replySize` bytes) when it begins with `echo`; else empty.
QByteArray d5bAsk(const QString &ip, int port, const QByteArray &request, const QByteArray &echo, int replySize,
                  int timeoutMs)
{
    QByteArray reply(replySize, '\0');
    const int got = SendRequestEx(ip, port, d5bBytes(request), d5bMutable(reply), timeoutMs);
    // A count shorter than the echo cannot match, so it is dropped before the array is cut to that
    // count.
    if (got < echo.size())
        return {};
    // After the cut, size() tells how many bytes really came; onGet() and the program readers rely
    // on that to see whether data follows the echo.
    reply.truncate(got);
    return reply.startsWith(echo) ? reply : QByteArray();
}

} // namespace

// Widgets come first, then the block binding, the connections and the kept items, since each stage
// uses pointers set by the one before. Texts and list rows are left to InitUI().
TfmD5B::TfmD5B(QWidget *owner) : TfmDev(owner), m_pollBusy(std::make_shared<bool>(false))
{
    setObjectName(QStringLiteral("TfmD5B"));
    FDevType = kD5BDeviceType;

    PageControl1 = MakeNamed<QTabWidget>(this, "PageControl1");
    tabParameters = MakeNamed<QWidget>(PageControl1, "tabParameters");
    tabDvbc = MakeNamed<QWidget>(PageControl1, "tabDvbc");
    tabScramble = MakeNamed<QWidget>(PageControl1, "tabScramble");
    tabNitParameters = MakeNamed<QWidget>(PageControl1, "tabNitParameters");
    tabPidFilter = MakeNamed<QWidget>(PageControl1, "tabPidFilter");
    tabTotTdt = MakeNamed<QWidget>(PageControl1, "tabTotTdt");
    // Tabs are added without text; InitUI() names them by page, so this order decides only how
    // they are shown.
    for (QWidget *tab : {tabParameters, tabDvbc, tabScramble, tabNitParameters, tabPidFilter, tabTotTdt})
        PageControl1->addTab(tab, QString());
    // Must run before the binding and connections below, which use btnGet, btnSet, cbTableInsert
    // and the other controls it creates.
    buildParameters();

    // Input page.
    fmDvbc1 = MakeNamed<TfmDvbc>(tabDvbc, "fmDvbc1");
    Button1 = MakeNamed<QPushButton>(tabDvbc, "Button1");
    Button2 = MakeNamed<QPushButton>(tabDvbc, "Button2");
    auto *dvbcButtons = new QHBoxLayout;
    dvbcButtons->addWidget(Button1);
    dvbcButtons->addWidget(Button2);
    dvbcButtons->addStretch();
    auto *dvbcPage = new QVBoxLayout(tabDvbc);
    dvbcPage->addWidget(fmDvbc1);
    dvbcPage->addLayout(dvbcButtons);
    dvbcPage->addStretch();

    fmD4FScrambler1 = MakeNamed<TfmD4FScrambler>(tabScramble, "fmD4FScrambler1");
    (new QVBoxLayout(tabScramble))->addWidget(fmD4FScrambler1);

    // The page gets functions, not values, so it asks for the panel's current address at the time
    // of each read or write.
    pidFilter = new TD5BPidFilterPage(tabPidFilter, {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    (new QVBoxLayout(tabPidFilter))->addWidget(pidFilter);

    // Cable NIT page.
    fmQamNIT1 = MakeNamed<TfmQamNIT>(tabNitParameters, "fmQamNIT1");
    (new QVBoxLayout(tabNitParameters))->addWidget(fmQamNIT1);

    // Date and time page.
    fmRegionAndDateTime1 = MakeNamed<TfmRegionAndDateTime>(tabTotTdt, "fmRegionAndDateTime1");
    fmLocal_time_offse_frame1 = MakeNamed<TfmLocal_time_offse_frame>(tabTotTdt, "fmLocal_time_offse_frame1");
    btnTotGet = MakeNamed<QPushButton>(tabTotTdt, "btnTotGet");
    btnTotSet = MakeNamed<QPushButton>(tabTotTdt, "btnTotSet");
    auto *totButtons = new QHBoxLayout;
    totButtons->addWidget(btnTotGet);
    totButtons->addWidget(btnTotSet);
    totButtons->addStretch();
    auto *totPage = new QVBoxLayout(tabTotTdt);
    totPage->addWidget(fmRegionAndDateTime1);
    totPage->addLayout(totButtons);
    totPage->addWidget(fmLocal_time_offse_frame1);

    (new QVBoxLayout(this))->addWidget(PageControl1);

    // The hooks below cover what depends on order or belongs to another frame: the constellation
    // list, the symbol rate and the Input page's tuner fields.
    m_params = new TBlockBinding(this, kD5BParamLayout, D5BRequests(),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    m_params->afterShow = [this](const QByteArray &block) {
        // The standard's list first, then the constellation by value in it.
        onStandardChange();
        // onStandardChange() has just refilled the list and put it on its first row, so the
        // constellation can be chosen only now. That choice may itself write a fixed symbol rate,
        // which is why the rate is set after it.
        SelectByObject(cbConstellation, quint8(block[kD5BConstellationOffset]));
        edtSymbolrate->setText(QString::number(d5bWord(block, 20))); // as read, after the J.83B rule
        // The tuner fields have their own frame, so they are carried across in a TTunerInputParams
        // both ways.
        TTunerInputParams input;
        input.frequency = d5bWord(block, kD5BDvbcFrequencyOffset);
        input.symbolRate = d5bWord(block, kD5BDvbcSymbolRateOffset);
        input.selection1 = quint8(block[kD5BDvbcConstellationOffset]);
        fmDvbc1->SetParams(input);
    };
    m_params->afterCollect = [this](QByteArray &block) {
        // A constellation no row of the standard's list holds shows no row and goes back as read.
        const QByteArray read = m_params->readBlock();
        // 255 stands in when no block long enough has been read yet.
        const int asRead = read.size() > kD5BConstellationOffset ? quint8(read[kD5BConstellationOffset]) : 255;
        // The second argument is the value used when no row is selected, so a constellation
        // missing from the list survives a Get followed by a Set.
        block[kD5BConstellationOffset] = char(SelectedObject(cbConstellation, asRead));
        // Filled from the block first, so that a member GetParams() leaves alone goes back with
        // the value it had.
        TTunerInputParams input;
        input.frequency = d5bWord(block, kD5BDvbcFrequencyOffset);
        input.symbolRate = d5bWord(block, kD5BDvbcSymbolRateOffset);
        input.selection1 = quint8(block[kD5BDvbcConstellationOffset]);
        fmDvbc1->GetParams(input); // raises ConversionError for a bad edit
        // Reached only when GetParams() accepted the edits; an error leaves the hook before these
        // bytes change and ends in the guard of onSet().
        d5bPutWord(block, kD5BDvbcFrequencyOffset, input.frequency);
        d5bPutWord(block, kD5BDvbcSymbolRateOffset, input.symbolRate);
        block[kD5BDvbcConstellationOffset] = char(input.selection1);
    };

    // The Input page's buttons do the same as those on the Parameters page, because both pages
    // edit one block.
    for (QPushButton *get : {btnGet, Button1})
        connect(get, &QPushButton::clicked, this, [this] { onGet(); });
    for (QPushButton *set : {btnSet, Button2})
        connect(set, &QPushButton::clicked, this, [this] { onSet(); });
    connect(btnParseBatSdt, &QPushButton::clicked, this, [this] { onParseBatSdt(); });
    connect(btnGetOrgSdt, &QPushButton::clicked, this, [this] { onGetOriginalSi(); });
    connect(btnPsiEdit, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 2); });
    connect(btnTessaly, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 0); });
    // The NIT frame has the Send button; the panel does the sending, because it knows the address.
    fmQamNIT1->setSendHandler([this] { onNitSend(); });
    connect(btnTotGet, &QPushButton::clicked, this, [this] { onDateTimeGet(); });
    connect(btnTotSet, &QPushButton::clicked, this, [this] { onDateTimeSet(); });

    // Not read, the date picker shows "not read" (its lowest date, which no Set sends).
    fmRegionAndDateTime1->dtpDate->setSpecialValueText(QStringLiteral("not read"));
    // Puts the pickers back to "not read". m_showingClock is up meanwhile, or the change signals
    // would reach operatorSet and mark the clock as filled for the new unit.
    m_clock = new TKeptItem(this, QStringLiteral("date and time"), [this] {
        m_showingClock = true;
        fmRegionAndDateTime1->dtpDate->setDate(fmRegionAndDateTime1->dtpDate->minimumDate());
        fmRegionAndDateTime1->dtpTime->setTime(QTime(0, 0));
        m_showingClock = false;
    });
    // A date or time typed by the operator counts as filled for the current unit, so the clock can
    // be set without a Get first. Changes made by the code itself are kept out by m_showingClock.
    const auto operatorSet = [this] {
        if (!m_showingClock)
            m_clock->Filled({GetDeviceIp(), GetDevicePort(), {}});
    };
    connect(fmRegionAndDateTime1->dtpDate, &QDateEdit::dateChanged, this, operatorSet);
    connect(fmRegionAndDateTime1->dtpTime, &QTimeEdit::timeChanged, this, operatorSet);
    DeclareControl(btnTotGet, DeviceButtonRole::Reads);
    DeclareControl(btnTotSet, DeviceButtonRole::Writes);

    // The parameters and the table-insert mode: Set writes both, only once Get read both from the
    // bound unit (the binding keeps the block's record).
    // Another unit bound: the list shows its start (the mode a panel shows before any read), not the
    // mode of the unit read before.
    m_tableInsert = new TKeptItem(this, QStringLiteral("table-insert mode"), [this] {
        // 255 takes the place of the former unit's mode, so that one can no longer serve as the
        // fallback in onSet().
        m_tableInsertRead = 255;
        {
            // The blocker holds back currentIndexChanged, so the rule is applied by hand once the
            // row is set.
            const QSignalBlocker quiet(cbTableInsert);
            // The list has no rows until InitUI() fills it; -1 then means no selection.
            cbTableInsert->setCurrentIndex(cbTableInsert->count() > 0 ? 0 : -1);
        }
        applyTableInsertRule();
    });
    for (QPushButton *get : {btnGet, Button1})
        DeclareControl(get, DeviceButtonRole::Reads);
    for (QPushButton *set : {btnSet, Button2})
        DeclareControl(set, DeviceButtonRole::Writes);
    // Parse BAT/SDT and Get Original SI ask the device to gather its tables; they carry nothing kept.
    DeclareControl(btnParseBatSdt, DeviceButtonRole::Reads);
    DeclareControl(btnGetOrgSdt, DeviceButtonRole::Reads);
    // The NIT is built from what the operator typed (or loaded) on its page for the bound unit.
    new TTypedNit(this, fmQamNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT"));
    DeclareControl(fmQamNIT1->btnSend, DeviceButtonRole::Writes);
    DeclareControl(fmQamNIT1->btnSave, DeviceButtonRole::Writes);
    // These bytes must match what is really sent: the first is the request of onParseBatSdt(), and
    // 0x13 and 0x14 are those of GetOutPrgCount() and GetOutPrgRecord(), 5 and 6 bytes long.
    DeclareReadRequests(this, {{QByteArray("\x47\x5B\x0A\x01", 4), 0},  // Parse BAT/SDT
                               {QByteArray("\x47\x5B\x2C", 3), 5},      // one country of the offsets
                               {QByteArray("\x47\x5B\x13", 3), 5},      // scrambler: output program count
                               {QByteArray("\x47\x5B\x14", 3), 6}});    // scrambler: one output program
}

TfmD5B::~TfmD5B() = default;

// Builds the Parameters page as a grid of label, control and optional unit. The object names are
// more than decoration: InitUI() and applyTableInsertRule() look widgets up by them, so a renamed
// widget loses its caption or breaks the lookup.
void TfmD5B::buildParameters()
{
    QWidget *p = tabParameters;
    auto *grid = new QGridLayout;
    int row = 0;
    // Takes the next grid row and moves the shared counter on. The texts stay empty here, since
    // InitUI() sets them by name.
    auto addRow = [&](const char *label, QWidget *control, const char *unit = nullptr) {
        grid->addWidget(d5bLabel(p, label, QString()), row, 0);
        grid->addWidget(control, row, 1);
        if (unit)
            grid->addWidget(d5bLabel(p, unit, QString()), row, 2);
        ++row;
    };
    cbStandard = MakeNamed<QComboBox>(p, "cbStandard");
    cbConstellation = MakeNamed<QComboBox>(p, "cbConstellation");
    addRow("lblStandard", cbStandard);
    addRow("lblConstellation", cbConstellation);
    auto *bandwidth = MakeNamed<QComboBox>(p, "cbBandWidth");
    auto *fft = MakeNamed<QComboBox>(p, "cbFFT");
    auto *guard = MakeNamed<QComboBox>(p, "cbGuardInterval");
    addRow("lblBandWidth", bandwidth);
    addRow("lblFFT", fft);
    addRow("lblGuardInterval", guard);
    // addRow() does not return the labels it makes, so they are fetched by name. They must exist
    // at this point, as the result is used unchecked.
    for (const char *hidden : {"lblBandWidth", "lblFFT", "lblGuardInterval"})
        p->findChild<QWidget *>(QLatin1String(hidden))->setVisible(false);
    for (QWidget *hidden : std::initializer_list<QWidget *>{bandwidth, fft, guard})
        hidden->setVisible(false);
    edtSymbolrate = MakeNamed<QLineEdit>(p, "edtSymbolrate");
    addRow("lblSymbolrate", edtSymbolrate, "lblKsps");
    addRow("lblRF_out_level", MakeNamed<QLineEdit>(p, "edtRF_out_level"), "lblDbm");
    auto *frequency = MakeNamed<QLineEdit>(p, "edtRF_Freq");
    frequency->setToolTip(QStringLiteral("!!!!"));
    addRow("lblRF_Freq", frequency, "lblMhz");
    addRow("lblInputSelect", MakeNamed<QComboBox>(p, "cbInputSelect"));
    cbTableInsert = MakeNamed<QComboBox>(p, "cbTableInsert");
    addRow("lblTableInsert", cbTableInsert);
    auto *checks = new QHBoxLayout;
    for (const char *name : {"chkNITInsert", "chkbPATInsert", "chkbPMTInsert", "chkbSDTInsert"})
        checks->addWidget(MakeNamed<QCheckBox>(p, name));
    checks->addStretch();
    // Added to the grid directly, because the boxes span all three columns; the counter is moved
    // on here instead of in addRow().
    grid->addLayout(checks, row++, 0, 1, 3);

    // Status, filled by the poll.
    shpTSLock = MakeNamed<TYesNoShape>(p, "shpTSLock");
    shpOverflow = MakeNamed<TYesNoShape>(p, "shpOverflow");
    addRow("lblTSLock", shpTSLock);
    addRow("lblOverflow", shpOverflow);
    edtBitRate = MakeNamed<QLineEdit>(p, "edtBitRate");
    edtMaxOutRate = MakeNamed<QLineEdit>(p, "edtMaxOutRate");
    edtCurrentRate = MakeNamed<QLineEdit>(p, "edtCurrentRate");
    // showStatus() writes these fields on each good poll, so typing in them would have no effect.
    for (QLineEdit *rate : {edtBitRate, edtMaxOutRate, edtCurrentRate})
        rate->setReadOnly(true);
    addRow("lblBitRate", edtBitRate);
    addRow("lblMaxOutRate", edtMaxOutRate);
    addRow("lblCurrentRate", edtCurrentRate);
    // Hidden, yet still created, because showStatus() writes to it with the other rates.
    edtCurrentRate->setVisible(false);
    p->findChild<QWidget *>(QStringLiteral("lblCurrentRate"))->setVisible(false);

    edtTimeout = MakeNamed<QLineEdit>(p, "edtTimeout");
    addRow("lblTimeout", edtTimeout);
    // The parse time-out has no exchange of its own that the device is known to serve.
    MarkKeptForDeviceFile(edtTimeout);

    btnGet = MakeNamed<QPushButton>(p, "btnGet");
    btnSet = MakeNamed<QPushButton>(p, "btnSet");
    btnParseBatSdt = MakeNamed<QPushButton>(p, "btnParseBatSdt");
    btnGetOrgSdt = MakeNamed<QPushButton>(p, "btnGetOrgSdt");
    btnPsiEdit = MakeNamed<QPushButton>(p, "btnPsiEdit");
    btnTessaly = MakeNamed<QPushButton>(p, "btnTessaly");
    // The button is hidden but remains connected and captioned.
    btnTessaly->setVisible(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnGet, btnSet, btnParseBatSdt, btnGetOrgSdt, btnPsiEdit, btnTessaly})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *page = new QVBoxLayout(p);
    page->addLayout(grid);
    page->addLayout(buttons);
    page->addStretch();

    // These fire on changes made by code as well as by the operator. Code that refills a list
    // blocks the signals and calls the handler itself when it is needed.
    connect(cbStandard, &QComboBox::currentIndexChanged, this, [this] { onStandardChange(); });
    connect(cbConstellation, &QComboBox::currentIndexChanged, this, [this] { onConstellationChange(); });
    connect(cbTableInsert, &QComboBox::currentIndexChanged, this, [this] { applyTableInsertRule(); });
}

// Runs after the constructor and gives the panel its texts, choices and limits. The order matters
// in places: the binding before the constellation list, and the date range before the "not read"
// date.
void TfmD5B::InitUI()
{
    // Tries a label first, then a button; check boxes are found as buttons too. A name that
    // matches neither is skipped without a word, so a misspelt one shows only as a missing
    // caption.
    auto caption = [this](const char *name, const QString &text) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(text);
        else if (auto *button = findChild<QAbstractButton *>(QLatin1String(name)))
            button->setText(text);
    };
    caption("lblStandard", Text(TextId::Standard));
    caption("lblConstellation", Text(TextId::Constellation));
    caption("lblBandWidth", Text(TextId::Bandwidth));
    caption("lblGuardInterval", Text(TextId::GuardInterval));
    caption("lblSymbolrate", Text(TextId::SymbolRate));
    caption("lblRF_out_level", Text(TextId::RfOutLevel));
    caption("chkNITInsert", Text(TextId::NitInsertion));
    caption("lblTSLock", Text(TextId::TsLocked));
    caption("lblOverflow", Text(TextId::Overflow));
    caption("lblBitRate", Text(TextId::Bitrate));
    caption("lblMaxOutRate", Text(TextId::MaxOutBitrate));
    caption("lblCurrentRate", Text(TextId::CurrentBitrate));
    caption("lblRF_Freq", Text(TextId::RadioFrequency));
    caption("btnTessaly", Text(TextId::PsiSiEditor));
    caption("lblInputSelect", Text(TextId::InputSelect));
    caption("lblTimeout", Text(TextId::TimeoutSec));
    caption("lblTableInsert", Text(TextId::TableInsert));
    caption("lblFFT", QStringLiteral("FFT"));
    caption("lblKsps", QStringLiteral("Ksps"));
    caption("lblDbm", QStringLiteral("dbm"));
    caption("lblMhz", QStringLiteral("Mhz"));
    caption("btnGetOrgSdt", QStringLiteral("Get Original SI"));
    caption("btnPsiEdit", QStringLiteral("SI Edit"));
    caption("btnParseBatSdt", QStringLiteral("Parse BAT/SDT"));
    caption("chkbPATInsert", QStringLiteral("PAT") + Text(TextId::Insert));
    caption("chkbPMTInsert", QStringLiteral("PMT") + Text(TextId::Insert));
    caption("chkbSDTInsert", QStringLiteral("BAT/SDT") + Text(TextId::Insert));
    for (QPushButton *get : {btnGet, Button1, btnTotGet})
        get->setText(Text(TextId::Get));
    for (QPushButton *set : {btnSet, Button2, btnTotSet})
        set->setText(Text(TextId::Set));
    // Pairs each page with its text, and the index is looked up from the page, so the order of
    // this table need not follow that of the tabs.
    const std::pair<QWidget *, QString> tabs[] = {
        {tabParameters, Text(TextId::Parameters)}, {tabDvbc, Text(TextId::Input)},
        {tabScramble, Text(TextId::Scrambler)},    {tabNitParameters, QStringLiteral("NIT")},
        {tabPidFilter, Text(TextId::PidFilter)},   {tabTotTdt, Text(TextId::Output)},
    };
    for (const auto &[tab, text] : tabs)
        PageControl1->setTabText(PageControl1->indexOf(tab), text);

    // onStandardChange() returns at once when no standard is selected, so it has to come after the
    // binding is set up.
    m_params->binder().Bind();
    onStandardChange();
    fmQamNIT1->InitTexts();
    // The pickers take only years the one-byte year field carries; the day before is "not read".
    m_showingClock = true;
    // Runs with m_showingClock up, since the frame's own set-up and the new range may move the
    // date and fire the change signals.
    fmRegionAndDateTime1->InitUI();
    // The lower limit is one day before the first date that can be sent, and Qt shows the special
    // text at that minimum. The upper year is 2000 + 255.
    fmRegionAndDateTime1->dtpDate->setDateRange(QDate(1999, 12, 31), QDate(2255, 12, 31));
    // A clock already read or typed keeps its value when the texts are set again.
    if (!m_clock->IsFilled()) {
        fmRegionAndDateTime1->dtpDate->setDate(QDate(1999, 12, 31));
        fmRegionAndDateTime1->dtpTime->setTime(QTime(0, 0));
    }
    m_showingClock = false;
    // Functions again, so the offset frame follows the panel's address; channel and type below
    // complete its target.
    fmLocal_time_offse_frame1->OnGetIp = [this] { return GetDeviceIp(); };
    fmLocal_time_offse_frame1->OnGetPort = [this] { return GetDevicePort(); };
    fmLocal_time_offse_frame1->Target.channel = 0;
    fmLocal_time_offse_frame1->Target.type = std::uint8_t(kD5BDeviceType);
    fmLocal_time_offse_frame1->InitTexts();
    fmDvbc1->InitTexts();
    pidFilter->InitUI();

    // The scrambler page asks this panel's address for card 0, output channel 1, and takes the
    // device's numbers and program records as they come.
    fmD4FScrambler1->InitUI();
    fmD4FScrambler1->Owner = this;
    fmD4FScrambler1->SetCard(0);
    fmD4FScrambler1->SetOutCh(1);
    // The two readers take all they need as arguments and the lambdas capture nothing, so they do
    // not depend on the panel's state.
    fmD4FScrambler1->GetPrgCount = [](const QString &ip, int port, int card, int outCh) {
        return GetOutPrgCount(ip, port, card, outCh);
    };
    fmD4FScrambler1->GetPrgInfo = [](const QString &ip, int port,
                                     std::span<std::uint8_t, panels::kOutputProgramRecordSize> record, int card,
                                     int outCh, int position) {
        // Only the pointer is passed on; GetOutPrgRecord() copies kOutPrgRecordSize bytes, and the
        // span must have room for them.
        return GetOutPrgRecord(ip, port, record.data(), card, outCh, position);
    };
    fmD4FScrambler1->SwapBytes = kScramblerSwapBytes;
    fmD4FScrambler1->TypeByte = kScramblerTypeByte;
    fmD4FScrambler1->DeclareReads();

    {
        const QSignalBlocker quiet(cbTableInsert);
        cbTableInsert->clear();
        // The number attached to a row is the mode sent to the device, not the row's index: row 0
        // carries 1 (automatic), row 1 carries 0 (manual).
        cbTableInsert->addItem(QStringLiteral("NIT/BAT/SDT") + Text(TextId::Auto), 1);
        cbTableInsert->addItem(QStringLiteral("NIT/BAT/SDT") + Text(TextId::Manual), 0);
        cbTableInsert->setCurrentIndex(0);
    }
    // Needed because the signals were blocked while the list was filled; it brings the check boxes
    // in line with the first row.
    applyTableInsertRule();
    PageControl1->setCurrentIndex(0);
}

// The base class goes first, so that IsActive() is asked after the change. Using click() instead
// of calling onGet() means that a disabled Get button starts no read.
void TfmD5B::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

// Sends no reset command itself: it presses Get, so that the panel shows what the device now
// holds.
void TfmD5B::FactorySetting()
{
    btnGet->click();
}

// Refills the constellations for the selected standard and returns to the first row, so a
// constellation chosen before is lost. Whoever wants a certain one must select it afterwards, as
// the afterShow hook does.
void TfmD5B::onStandardChange()
{
    const qint64 standard = SelectedObject(cbStandard, -1);
    if (standard < 0)
        return;
    {
        // Without this, each refill could run onConstellationChange() against a half-changed list.
        const QSignalBlocker quiet(cbConstellation);
        FillStringsTable(cbConstellation, standard == 0 ? kD5BConstellationsA : kD5BConstellationsBC);
        cbConstellation->setCurrentIndex(0);
    }
    // Standard 1 has a fixed rate for each constellation and gets it written into the edit. For
    // the others only the hint changes and the typed rate stays.
    if (standard == 1)
        onConstellationChange();
    else
        edtSymbolrate->setToolTip(QStringLiteral("5000-9000ksps"));
}

// Applies to standard 1 alone. Constellation 0 sets 5057 and 1 sets 5361; with another value, or
// no selection, the edit is left as it is.
void TfmD5B::onConstellationChange()
{
    if (SelectedObject(cbStandard, -1) != 1)
        return;
    const qint64 constellation = SelectedObject(cbConstellation, -1);
    if (constellation == 0) {
        edtSymbolrate->setText(QStringLiteral("5057"));
        edtSymbolrate->setToolTip(QStringLiteral("5057Ksps"));
    } else if (constellation == 1) {
        edtSymbolrate->setText(QStringLiteral("5361"));
        edtSymbolrate->setToolTip(QStringLiteral("5361Ksps"));
    }
}

// Both boxes can be changed only in manual mode, value 0. Automatic mode, no selection and a mode
// without a row all disable them. The PAT and PMT boxes are not affected.
void TfmD5B::applyTableInsertRule()
{
    const bool manual = SelectedObject(cbTableInsert, -1) == 0;
    findChild<QCheckBox *>(QStringLiteral("chkNITInsert"))->setEnabled(manual);
    findChild<QCheckBox *>(QStringLiteral("chkbSDTInsert"))->setEnabled(manual);
}

// Reads the block first and the table-insert mode second, because Set needs both. When the block
// fails, the mode is not asked for.
void TfmD5B::onGet()
{
    if (m_params->Get() != BlockExchangeResult::Ok)
        return;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const QByteArray request("\x47\x5B\x0D", 3);
    const QByteArray reply = d5bAsk(ip, port, request, request, 1025, 500);
    // Byte 3, right after the echo, is the mode. A reply of 47 5B 0D 00 (hex) selects the manual
    // row and enables the two check boxes; a bare echo of three bytes counts as a failure.
    if (reply.size() > 3) {
        // A mode no row holds shows no row and goes back as read.
        m_tableInsertRead = quint8(reply[3]);
        SelectByObject(cbTableInsert, m_tableInsertRead);
        // Called even though the combo box is connected to it, as Qt sends no signal when the
        // selected row stays the same.
        applyTableInsertRule();
        m_tableInsert->Filled({ip, port, {}});
    } else {
        // The block has been shown by now; only the mode is missing, and its kept item is not
        // filled by this Get.
        report(QStringLiteral("Get: the device did not send its table-insert mode"));
    }
}

// Collects and checks everything before the job starts, so a bad edit or a missing read stops the
// Set with nothing sent.
void TfmD5B::onSet()
{
    QByteArray block;
    // The block and the table-insert mode go together: both read from this unit, every field checked,
    // before the first datagram.
    if (!GuardConversion(
            [&] {
                // Runs the afterCollect hook too, which raises a ConversionError for a bad tuner
                // edit; the guard turns that into a plain return here.
                block = m_params->Collect();
                RequireFilled({m_tableInsert}, BoundUnit(), btnSet, QStringLiteral("Parameters"));
            },
            this))
        return;
    // With no row selected, the mode read last is sent again: an unlisted 7 goes back as 7.
    const int tableInsert = int(SelectedObject(cbTableInsert, m_tableInsertRead));
    // The length is given because the literal contains a zero byte, at which a length-less
    // constructor would stop.
    QByteArray insertRequest("\x47\x5B\x0E\x00", 4);
    insertRequest[3] = char(tableInsert);
    // The mode, then the block once the mode was echoed, each waiting for its echo: a job with the
    // progress form and Cancel. The block is kept as the unit's once it went.
    const QString ip = GetDeviceIp();
    // Address and data are captured by value, so both steps go to the same unit even if the
    // panel's address changes while the job runs.
    const int port = GetDevicePort();
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the parameters"),
                              {ip, port, QString(), QStringLiteral("part of the parameters")},
                              {{QStringLiteral("table-insert mode"),
                                [ip, port, insertRequest] {
                                    // The echo is compared on three bytes only; the mode byte in
                                    // the reply is not checked.
                                    return !d5bAsk(ip, port, insertRequest, insertRequest.left(3), 1024, 500).isEmpty();
                                }},
                               {QStringLiteral("parameters"),
                                BlockWriteSend(ip, port, m_params->requests(), block),
                                [this, block] { m_params->setKept(block); }}},
                              QStringLiteral("Parameters"));
}

// Reads the whole block in the background and shows its status part. The scrambler page is polled
// only while its tab is in front.
void TfmD5B::PollStatus()
{
    if (PageControl1->currentWidget() == tabScramble)
        fmD4FScrambler1->PollLinkStatus();
    if (GetDeviceIp().isEmpty())
        return;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // Copied here because the read runs off the GUI thread and must not reach into the panel or
    // its widgets.
    const TBlockRequests requests = m_params->requests();
    PollOffGuiThread<std::optional<QByteArray>>(
        this, m_pollBusy,
        [ip, port, requests]() -> std::optional<QByteArray> {
            QByteArray block(kD5BBlockSize, '\0');
            // A failed read gives no value, and the status fields keep what the last good poll
            // showed.
            if (ReadDeviceBlock(ip, port, requests, block) != BlockExchangeResult::Ok)
                return std::nullopt;
            return block;
        },
        [this](const std::optional<QByteArray> &block) {
            if (block)
                showStatus(*block);
        });
}

// Expects a whole block, since the offsets are not checked here; PollStatus() passes on only
// blocks that were read with Ok.
void TfmD5B::showStatus(const QByteArray &block)
{
    // The kept block follows the device; the parameter controls are written only by Get.
    m_params->setKept(block);
    edtBitRate->setText(D5BRateText(d5bWord(block, kD5BBitRateOffset)));
    edtMaxOutRate->setText(D5BRateText(d5bWord(block, kD5BMaxOutRateOffset)));
    edtCurrentRate->setText(D5BRateText(d5bWord(block, kD5BCurrentRateOffset)));
    // Red means a nonzero byte for both lamps, so a locked stream and an overflow are shown in the
    // same colour.
    shpTSLock->setLamp(block[kD5BTsLockOffset] ? LampColour::Red : LampColour::Silver);
    shpOverflow->setLamp(block[kD5BOverflowOffset] ? LampColour::Red : LampColour::Silver);
    fmDvbc1->ShowSignal(quint8(block[kD5BStrengthOffset]), quint8(block[kD5BQualityOffset]));
}

// Only starts the parsing on the device. Success gives no message, and the call waits in place for
// the echo, up to 500 ms.
void TfmD5B::onParseBatSdt()
{
    // The parse time-out has no exchange of its own; the edit keeps its value.
    const QByteArray request("\x47\x5B\x0A\x01", 4);
    // The echo is matched on the first three bytes, without the trailing 0x01.
    if (d5bAsk(GetDeviceIp(), GetDevicePort(), request, request.left(3), 1032, 500).isEmpty())
        report(QStringLiteral("Parse BAT/SDT: the device did not answer"));
}

// Works like onParseBatSdt(): the echo is all that is checked, and its contents are not used
// further.
void TfmD5B::onGetOriginalSi()
{
    const QByteArray request("\x47\x5B\x01", 3);
    if (d5bAsk(GetDeviceIp(), GetDevicePort(), request, request, 100, 500).isEmpty())
        report(QStringLiteral("Get Original SI: the device did not answer"));
}

// Builds the NIT from the page, checks its size and sends it as one datagram. The call waits for
// the reply where it stands, for up to 9 seconds.
void TfmD5B::onNitSend()
{
    const QByteArray packets = fmQamNIT1->BuildNitPackets();
    if (packets.isEmpty())
        return; // the frame has said what is wrong
    // The frame around the packets takes 2 header bytes and 7 zeros. 2039 bytes of packets make
    // exactly 2048 and pass; 2040 are refused before anything is sent.
    if (2 + packets.size() + 7 > kD5BNitBufferSize) {
        message(QStringLiteral("The NIT is too big to send: %1 bytes of packets, at most %2.")
                    .arg(packets.size())
                    .arg(kD5BNitBufferSize - 9));
        return;
    }
    const QByteArray datagram = QByteArray("\x47\x04", 2) + packets + QByteArray(7, '\0');
    const bool ok = !d5bAsk(GetDeviceIp(), GetDevicePort(), datagram, QByteArray("\x47\x04", 2), 1024,
                            kD5BNitTimeoutMs)
                         .isEmpty();
    ShowMessageBox(this, ok ? QStringLiteral("NIT Table send success") : QStringLiteral("NIT Table send failure"),
                   QStringLiteral("QAM Modulator"), QMessageBox::Ok, QMessageBox::Information);
}

// Checks the reply completely before touching the pickers, so a failed read leaves both the shown
// time and its kept item as they were.
void TfmD5B::onDateTimeGet()
{
    D5BDateTimeBlock block;
    QByteArray bytes(D5BDateTimeBlock::kSize, '\0');
    if (ReadDeviceBlock(GetDeviceIp(), GetDevicePort(), d5bBytes(QByteArray("\x47\x5B\x26", 3)), d5bMutable(bytes),
                        1000) != BlockExchangeResult::Ok) {
        message(QStringLiteral("Date and time: the device did not answer; nothing changed."));
        return;
    }
    // The sizes agree because the buffer was made kSize long and a read that is not Ok has already
    // returned.
    std::memcpy(block.bytes.data(), bytes.constData(), block.bytes.size());
    const std::optional<QDateTime> when = block.toDateTime();
    if (!when) {
        message(QStringLiteral("Date and time: the device sent an impossible date; nothing changed."));
        return;
    }
    // Setting the pickers fires their change signals. With the flag up, operatorSet ignores them,
    // and Filled() is called once below when date and time are both in place.
    m_showingClock = true;
    fmRegionAndDateTime1->dtpDate->setDate(when->date());
    fmRegionAndDateTime1->dtpTime->setTime(when->time());
    m_showingClock = false;
    m_clock->Filled({GetDeviceIp(), GetDevicePort(), {}});
    // Goes on to read the offset list, because onDateTimeSet() wants the clock and the list. It is
    // not reached when the clock could not be read.
    fmLocal_time_offse_frame1->btnNit1Get->click();
}

// Gathers the clock and all offset datagrams first and only then starts one job, so a refusal at
// any check leaves the device unchanged.
void TfmD5B::onDateTimeSet()
{
    // The clock and the offset list go together: both read from this unit (or set for it), checked
    // before the first datagram.
    const TUnitPart unit{GetDeviceIp(), GetDevicePort(), {}};
    std::vector<const TKeptItem *> missing = NotFilledFor({m_clock}, unit);
    // The offset frame has a target of its own, with channel and type, so its item is checked
    // against that. Both results end in one list, and a single refusal covers them.
    for (const TKeptItem *list : NotFilledFor({fmLocal_time_offse_frame1->kept()}, fmLocal_time_offse_frame1->target()))
        missing.push_back(list);
    if (!GuardConversion([&] { RequireFilled(missing, unit, btnTotSet, QStringLiteral("Output")); }, this))
        return;
    const QDateTime when(fmRegionAndDateTime1->dtpDate->date(), fmRegionAndDateTime1->dtpTime->time());
    // Gives no value for a date the block cannot carry; the pickers' lowest date, shown as "not
    // read", lies outside the range the message names.
    const std::optional<D5BDateTimeBlock> block = D5BDateTimeBlock::fromDateTime(when);
    if (!block) {
        message(QStringLiteral("Date and time: the year must lie between 2000 and 2255."));
        return;
    }
    // Makes its own copy of the bytes, which the job can keep after `block` is gone.
    const QByteArray payload(reinterpret_cast<const char *>(block->bytes.data()), D5BDateTimeBlock::kSize);
    // The offset list's datagrams, collected before anything goes.
    std::optional<TWriteSteps> list = fmLocal_time_offse_frame1->ListWrites();
    // Without a list nothing is sent, not even the time, so the two cannot drift apart through a
    // half-made Set.
    if (!list)
        return;
    // The time, then the offset list country by country once the time was echoed, each waiting for
    // its echo: one job with the progress form and Cancel.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // The time is the first step and the countries follow in list order: three countries make four
    // steps.
    TWriteSteps steps{{QStringLiteral("date and time"), [ip, port, payload] {
                           return WriteDeviceBlock(ip, port, d5bBytes(QByteArray("\x47\x5B\x27", 3)),
                                                   d5bBytes(payload), WriteReply::EchoHeader, 3000)
                                  == BlockExchangeResult::Ok;
                       }}};
    // The steps are moved out, so `list` must not be used after this loop.
    for (TWriteStep &country : *list)
        steps.push_back(std::move(country));
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the date and time"),
                              {ip, port, QString(), QStringLiteral("part of the date, time and offsets")},
                              steps, QStringLiteral("Output"));
}

// Asks for the number of programs on one output channel. No value means no usable answer, which is
// not the same as a count of 0.
std::optional<int> TfmD5B::GetOutPrgCount(const QString &ip, int port, int card, int outputChannel)
{
    QByteArray request("\x47\x5B\x13\x00\x00", 5);
    request[3] = char(card);
    request[4] = char(outputChannel);
    // The whole request is expected back, card and channel included, so an answer for another
    // channel is not accepted.
    const QByteArray reply = d5bAsk(ip, port, request, request, 1024, 1000);
    if (reply.size() <= request.size())
        return std::nullopt;
    // The count is the single byte after the 5-byte echo, so it cannot exceed 255.
    return quint8(reply[request.size()]);
}

// Copies one program record to `destination`, which must have room for kOutPrgRecordSize bytes. On
// false nothing has been written there.
bool TfmD5B::GetOutPrgRecord(const QString &ip, int port, std::uint8_t *destination, int card, int outputChannel,
                             int index)
{
    QByteArray request("\x47\x5B\x14\x00\x00\x00", 6);
    request[3] = char(card);
    request[4] = char(outputChannel);
    // Callers count from 0 and the request from 1: index 0 is sent as 1. The field is one byte, so
    // an index above 254 would wrap round.
    request[5] = char(index + 1);
    const QByteArray reply = d5bAsk(ip, port, request, request, 1024, 1000);
    // The record follows the 6-byte echo and must be there in full; a partial one is refused, not
    // padded.
    if (reply.size() < request.size() + kOutPrgRecordSize)
        return false;
    std::memcpy(destination, reply.constData() + request.size(), kOutPrgRecordSize);
    return true;
}

// Used by the handlers of the Parameters page for a device that did not answer; message() opens a
// box instead.
void TfmD5B::report(const QString &text)
{
    ReportDeviceFailure(text);
}

// Shows a warning for input or replies that stopped an action; the result of sending a NIT uses
// its own information box.
void TfmD5B::message(const QString &text)
{
    ShowMessageBox(this, text, QStringLiteral("QAM Modulator"), QMessageBox::Ok, QMessageBox::Warning);
}

// Lets a caller create the panel through the base type alone. The constructor does not call
// InitUI(), so that is still to be done.
TfmDev *CreateTfmD5B(QWidget *owner)
{
    return new TfmD5B(owner);
}

} // namespace orvik
