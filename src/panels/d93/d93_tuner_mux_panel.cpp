/*
 * Builds the tabs of the tuner multiplexer panel and carries data between their controls and the
 * unit. A Get runs as a job and, once Done, fills the kept tuner block, output records and service
 * address, marking them with the unit they came from. A Set checks those marks, reads the controls
 * and then sends the blocks in turn, so a Get has to come first. The channel page leaves its trees
 * and lists to TD93Mul, which calls back here for the address and for leave to write. The status
 * poll updates lamps, levels and rates without changing the kept tuner block.
 */
#include "panels/d93/d93_tuner_mux_panel.h"
#include "editors/nit/typed_nit.h"

#include "editors/frames/d88_tuner_frames.h"
#include "editors/frames/rate_chart.h"
#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"
#include "editors/frames/tuner_input_frames.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/about_box13.h"
#include "editors/programs/fr_pid_filter.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "panels/d93/d93_tuner_mux_model.h"
#include "panels/ipmux/two_output_mux_parts.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/ts_packetizer.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/param_exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_channels.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace orvik {

using namespace panels;

// What one status poll carries from the worker back to the GUI thread. PollStatus fills it from
// values alone, and applyPoll is where widgets are touched.
struct TfmD93::PollResult
{
    // The address the poll was sent to, kept so that applyPoll can drop a result that arrives
    // after the panel was bound elsewhere.
    QString ip;
    int port = 0;
    // False leaves the tuner bytes meaningless to applyPoll, which then keeps the lamps and signal
    // levels it already shows.
    bool tunerOk = false;
    QByteArray tuner;
    // Tells a monitor that was not requested from one that was; without it a poll from another
    // page would show default values as rates and add them to the chart.
    bool monitorAsked = false;
    TD93Monitor monitor;
};

namespace {

// Width of the chart in samples. A poll that asked for the monitor adds one sample.
constexpr int kD93ChartPoints = 25;

// Fills a combo with its signals blocked, so that neither the new rows nor the choice of the first
// row sets off a handler meant for the operator's own changes.
void d93FillList(QComboBox *combo, TextValueTable rows)
{
    const QSignalBlocker quiet(combo);
    FillStringsTable(combo, rows);
    combo->setCurrentIndex(0);
}

// The rate in kbit/s as Mbit/s, shortest decimal form.
QString d93Mbps(std::uint32_t kbps)
{
    // The second argument is the number of decimal places: 4500 kbit/s becomes 4.5. Widening to 64
    // bits keeps the upper half of the unsigned range positive.
    return UnitsToDecimal(std::int64_t(kbps), 3);
}

} // namespace

// The tuner block has its full size from the start, so that a copy can be handed to a read or a
// decoder before the first Get.
TfmD93::TfmD93(QWidget *owner) : TfmDev(owner), m_tuner(kD93TunerBlockSize, '\0')
{
    FDevType = kD93Type;
    setObjectName(QStringLiteral("TfmD93"));
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    // The order of these calls is the order of the tabs, and initTexts gives the captions by tab
    // index. Moving a page here means moving its caption there.
    buildTunerPage();
    buildChannelPage();
    buildParametersPage();
    buildPassPage();
    buildPidFilterPage();
    buildNitPage();
    buildMonitorPage();

    // Needs the three trees, which buildChannelPage has created by now. The callbacks fetch the
    // address at the time of each call, so the model follows the panel when it is bound to another
    // unit.
    m_mul = std::make_unique<TD93Mul>(tvInputProgram, tvOut1Program, tvOut2Program);
    m_mul->GetIp = [this] { return GetDeviceIp(); };
    m_mul->GetPort = [this] { return GetDevicePort(); };
    // The dialog lives for one edit only, and its result tells the model whether there is a
    // changed record to send.
    m_mul->editProgram = [this](TPrgInfo &program) {
        TAboutBox13 dialog(this);
        return EditProgramInfo(dialog, program);
    };
    // The tuner block, the service address and the program lists belong to the unit they were read
    // from: rebinding forgets them, and each write waits for a read of the new one.
    m_tunerRead = new TKeptItem(this, QStringLiteral("tuner parameters"), [this] { forgetTuner(); });
    // Forgetting clears the address field too, so the old unit's service address does not stay on
    // show for the new one.
    m_serviceIpRead = new TKeptItem(this, QStringLiteral("service IP"), [this] { pnlServiceIp->SetIP(0); });
    // One mark for each of the 24 lists, since a list read whole says nothing about the others.
    // mayModify asks for the mark of the one list it edits.
    m_listReads = std::make_unique<TKeptChannels>(this, TD93Mul::kLists, QStringLiteral("program list"));
    // The mark for the lists as a group. Forgetting it also drops the highest rates seen, because
    // those maxima were measured on the old unit and applyPoll would otherwise go on showing them.
    m_programsRead = new TKeptItem(this, QStringLiteral("program lists"), [this] {
        m_mul->Forget();
        m_maxRateA = 0;
        m_maxRateB = 0;
    });
    m_mul->listRead = [this](int list, bool whole) {
        // Told of failed reads as well as whole ones, so the mark of this list follows its latest
        // reading. The group mark below is set by whole lists alone.
        m_listReads->Take(BoundUnit(), list, whole);
        if (whole)
            m_programsRead->Filled(BoundUnit());
        NoteDeviceRead();
    };
    // The stricter of the two checks: a modified record is sent back from list n, so that very
    // list must have been read whole. The result of GuardConversion is the answer, and false makes
    // the model send nothing.
    m_mul->mayModify = [this](int list) {
        return GuardConversion(
            [this, list] {
                // The unit is combined with the part that stands for this list. With list 9 read
                // and list 10 not, a program of output A on channel 1 may be modified and one on
                // channel 2 may not.
                RequireFilled({m_listReads->item(list)}, BoundUnit(TKeptChannels::Part(list)), btnModifPrg,
                              QStringLiteral("Channel Data"));
            },
            this);
    };
    // The looser check, for routing and program commands: one list read whole from the bound unit
    // is enough, because listRead marks m_programsRead at the first such list.
    m_mul->mayWrite = [this] {
        return GuardConversion(
            [this] { RequireFilled({m_programsRead}, BoundUnit(), tbsChunnelData, QStringLiteral("Channel Data")); },
            this);
    };
    // The program lists are read per channel (and output): 47 93 03|08 <channel>, 47 93 09 <channel>
    // <output>; the PID filter table per output: 47 93 11 00 <output>.
    DeclareReadRequests(this, {{QByteArray("\x47\x93\x03", 3), 4},
                               {QByteArray("\x47\x93\x08", 3), 4},
                               {QByteArray("\x47\x93\x09", 3), 5},
                               {QByteArray("\x47\x93\x11\x00", 4), 5}});
    // Held as a replaceable function, and btnTessaly tests it before the call, so an empty one
    // makes the button do nothing.
    openTableEditor = [](const QString &ip, int kind) { ShowTableEditor(ip, kind); };
    // Clearing on a page change keeps samples taken before and after a pause from joining into one
    // curve. The connection is made last because adding the first tab already emits
    // currentChanged, at a time when Chart1 does not exist yet.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { resetChart(); });
}

// Defined here, where TD93Mul is a complete type, as deleting it through its smart pointer
// requires.
TfmD93::~TfmD93() = default;

// Bound to another unit: the tuner block goes back to zeros (the frames keep showing until a read).
void TfmD93::forgetTuner()
{
    // Replaced by a block of the same length rather than emptied, since btnGetClick and the
    // decoders take it at full size. The controls are not rewritten here.
    m_tuner = QByteArray(kD93TunerBlockSize, '\0');
}

TfmDev *CreateTfmD93(QWidget *owner)
{
    return new TfmD93(owner);
}

// ---- Construction ----------------------------------------------------------------------------------

void TfmD93::buildTunerPage()
{
    tbsTuner = Named(new QWidget, "tbsTuner");
    // The caption is left blank; initTexts fills it in later by tab index.
    PageControl1->addTab(tbsTuner, QString());
    auto *page = new QVBoxLayout(tbsTuner);
    pcTuner = Named(new QTabWidget(tbsTuner), "pcTuner");
    page->addWidget(pcTuner, 1);
    for (int i = 0; i < kD93Tuners; ++i) {
        const QString sheetName = QStringLiteral("Input") + QString::number(i + 1);
        auto *sheet = new QWidget;
        sheet->setObjectName(sheetName);
        pcTuner->addTab(sheet, sheetName);
        auto *column = new QVBoxLayout(sheet);
        // A tuner's sheet holds four frames at once, one for each kind of input. showInputKinds
        // switches between them by visibility, so nothing is created or destroyed when the kind
        // changes.
        TD93TunerFrames &frames = m_frames[size_t(i)];
        frames.asi = new TfmAsi(sheet);
        frames.dvbc = new TfmDvbc(sheet);
        frames.dvbt = new TfmDvbt(sheet);
        frames.dvbs = new TfmDvbs(sheet);
        const QString suffix = QString::number(i + 1);
        frames.asi->setObjectName(QStringLiteral("fmAsi") + suffix);
        frames.dvbc->setObjectName(QStringLiteral("fmD93Dvbc") + suffix);
        frames.dvbt->setObjectName(QStringLiteral("fmD93Dvbt") + suffix);
        frames.dvbs->setObjectName(QStringLiteral("fmD93Dvbs") + suffix);
        for (QWidget *frame : std::initializer_list<QWidget *>{frames.asi, frames.dvbc, frames.dvbt, frames.dvbs}) {
            column->addWidget(frame);
            frame->hide();
        }
        column->addStretch();
        // Shown as the starting frame because showInputKinds changes nothing for a kind it has no
        // frame for. With all four hidden, such a tuner would leave its sheet blank.
        frames.dvbc->show();
        FillTunerLists(frames.dvbc);
        FillTunerLists(frames.dvbt);
        d93FillList(frames.dvbs->cbdvbsVolLNB, kTunerLnbVoltages);
        d93FillList(frames.dvbs->cbdvbs22KHz, kTuner22KHz);
    }
    auto *buttons = new QHBoxLayout;
    btnGet = MakeMuxButton(tbsTuner, "btnGet", "Get");
    btnSet = MakeMuxButton(tbsTuner, "btnSet", "Set");
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    page->addLayout(buttons);
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    connect(btnGet, &QPushButton::clicked, this, &TfmD93::btnGetClick);
    // btnSetClick goes straight on after RequireFilled without a result to test, so a refusal has
    // to leave it as an exception, which GuardConversion is there to take. The same holds for
    // btnSet2. Get collects no typed values and is connected directly.
    connect(btnSet, &QPushButton::clicked, this, [this] { GuardConversion([this] { btnSetClick(); }, this); });
}

void TfmD93::buildChannelPage()
{
    tbsChunnelData = Named(new QWidget, "tbsChunnelData");
    PageControl1->addTab(tbsChunnelData, QString());
    auto *page = new QVBoxLayout(tbsChunnelData);

    btnRefreshInput = MakeMuxButton(tbsChunnelData, "btnRefreshInput", "Refresh Input");
    btnRefreshCha = MakeMuxButton(tbsChunnelData, "btnRefreshCha", "Refresh A");
    btnRefreshChb = MakeMuxButton(tbsChunnelData, "btnRefreshChb", "Refresh B");
    btnRefreshOutput = MakeMuxButton(tbsChunnelData, "btnRefreshOutput", "Refresh Output");
    btnSelectChaPrg = MakeMuxButton(tbsChunnelData, "btnSelectChaPrg", "Select A Channel");
    btnSelectChbPrg = MakeMuxButton(tbsChunnelData, "btnSelectChbPrg", "Select B Channel");
    btnUnSelect = MakeMuxButton(tbsChunnelData, "btnUnSelect", "< Cancel Program");
    btnModifPrg = MakeMuxButton(tbsChunnelData, "btnModifPrg", "Modify Program");
    // The timeout label and field come out of this call too, so it has to run before edtMuxTimeout
    // is connected below and before initTexts and InitUI set their texts.
    page->addLayout(MakeMuxTreeButtonRow(tbsChunnelData,
                                         {btnRefreshInput, btnRefreshCha, btnRefreshChb, btnRefreshOutput,
                                          btnSelectChaPrg, btnSelectChbPrg, btnUnSelect, btnModifPrg},
                                         lblTimeOut, edtMuxTimeout));

    TabSet1 = Named(new QTabBar(tbsChunnelData), "TabSet1");
    // The number is padded to two digits: input 1 gives IN01.
    for (int i = 1; i <= kD93Inputs; ++i)
        TabSet1->addTab(QStringLiteral("IN%1").arg(i, 2, 10, QLatin1Char('0')));
    page->addWidget(TabSet1);

    // Supplies the three trees that the constructor passes to TD93Mul, and ties m_pickedTree to
    // them; pickedOutputTree later works out from it which output a command is meant for.
    AddMuxProgramTrees(tbsChunnelData, page, tvInputProgram, tvOut1Program, tvOut2Program, m_pickedTree);

    auto *lampRow = new QHBoxLayout;
    // Object names in input order: inputs 1 to 6 are the tuners, 7 and 8 the ASI inputs. The loop
    // indexes this array up to kD93Inputs, so the two must stay the same length.
    const char *lampNames[] = {"shaTuner1", "shaTuner2", "shaTuner3", "shaTuner4",
                               "shaTuner5", "shaTuner6", "shaASI1",   "shaASI2"};
    for (int i = 0; i < kD93Inputs; ++i) {
        lampRow->addWidget(new QLabel(QStringLiteral("Input %1").arg(i + 1), tbsChunnelData));
        lamps[size_t(i)] = Named(new TYesNoShape(tbsChunnelData), lampNames[i]);
        // Red until a poll reports the input as locked.
        lamps[size_t(i)]->setLamp(LampColour::Red);
        lampRow->addWidget(lamps[size_t(i)]);
    }
    lampRow->addStretch();
    page->addLayout(lampRow);

    for (QPushButton *read : {btnRefreshInput, btnRefreshCha, btnRefreshChb, btnRefreshOutput})
        DeclareControl(read, DeviceButtonRole::Reads);
    // Routing and editing address programs of the lists read from the unit.
    for (QPushButton *write : {btnSelectChaPrg, btnSelectChbPrg, btnUnSelect, btnModifPrg})
        DeclareControl(write, DeviceButtonRole::Writes);
    // The button asks for the parsing read. The re-read after a program was routed, in selectTo,
    // passes false instead.
    connect(btnRefreshInput, &QPushButton::clicked, this, [this] { m_mul->RefreshInput(true); });
    connect(btnRefreshCha, &QPushButton::clicked, this, [this] { refreshOutput(1); });
    connect(btnRefreshChb, &QPushButton::clicked, this, [this] { refreshOutput(2); });
    connect(btnRefreshOutput, &QPushButton::clicked, this, &TfmD93::btnRefreshOutputClick);
    connect(btnSelectChaPrg, &QPushButton::clicked, this, &TfmD93::btnSelectChaPrgClick);
    connect(btnSelectChbPrg, &QPushButton::clicked, this, &TfmD93::btnSelectChbPrgClick);
    connect(btnUnSelect, &QPushButton::clicked, this, &TfmD93::btnUnSelectClick);
    // The picked tree is looked up at the moment of the click, so the command follows the output
    // tree the operator used last.
    connect(btnModifPrg, &QPushButton::clicked, this, [this] { m_mul->ModifyProgram(pickedOutputTree(), this); });
    connect(edtMuxTimeout, &QLineEdit::textChanged, this, &TfmD93::timeOutChanged);
}

void TfmD93::buildParametersPage()
{
    tbsRemoteParameters = Named(new QWidget, "tbsRemoteParameters");
    PageControl1->addTab(tbsRemoteParameters, QString());
    auto *page = new QVBoxLayout(tbsRemoteParameters);
    auto *groups = new QHBoxLayout;
    // Builds the group of one output and hands back its address field through the reference. The
    // other fields are kept in no member: TBlockBinding below gets just the panel and a layout, so
    // the object names, such as edtout_portB for output B, are what tells them apart. Renaming one
    // here needs a look at the record layouts.
    const auto outputGroup = [&](char out, TIPEdit *&ip) {
        const QByteArray s(1, out);
        auto *group = Named(new QGroupBox(QStringLiteral("%1 Channel").arg(QLatin1Char(out)), tbsRemoteParameters),
                            (QByteArray("gbChannel") + s).constData());
        auto *grid = new QGridLayout(group);
        const auto row = [&](int r, const char *caption, QWidget *control, const char *unit = nullptr) {
            grid->addWidget(new QLabel(QString::fromLatin1(caption), group), r, 0);
            grid->addWidget(control, r, 1);
            // The third column is filled only for rows that have a unit; here that is the output
            // rate in Mbps.
            if (unit)
                grid->addWidget(new QLabel(QString::fromLatin1(unit), group), r, 2);
        };
        row(0, "Output", MakeNamed<QLineEdit>(group, (QByteArray("edtbOutput_stream_") + s).constData()), "Mbps");
        row(1, "TS ID", MakeNamed<QLineEdit>(group, (QByteArray("edtStreamId_") + s).constData()));
        row(2, "Original Network ID", MakeNamed<QLineEdit>(group, (QByteArray("edtoriginal_network_id") + s).constData()));
        grid->addWidget(Named(new QCheckBox(QStringLiteral("SDT Insert"), group), (QByteArray("chkSdt") + s).constData()),
                        3, 0);
        grid->addWidget(Named(new QCheckBox(QStringLiteral("NIT Insert"), group), (QByteArray("ChkNit") + s).constData()),
                        3, 1);
        grid->addWidget(
            Named(new QCheckBox(QStringLiteral("IP Enable"), group), (QByteArray("chkout_ip_enable") + s).constData()), 4,
            0);
        ip = Named(new TIPEdit(group), (QByteArray("pnlout_ip_addr") + s).constData());
        row(5, "IP", ip);
        row(6, "Port", MakeNamed<QLineEdit>(group, (QByteArray("edtout_port") + s).constData()));
        groups->addWidget(group);
    };
    outputGroup('A', pnlout_ip_addrA);
    outputGroup('B', pnlout_ip_addrB);
    page->addLayout(groups);

    auto *lower = new QHBoxLayout;
    lower->addWidget(new QLabel(QStringLiteral("Service IP"), tbsRemoteParameters));
    pnlServiceIp = Named(new TIPEdit(tbsRemoteParameters), "pnlServiceIp");
    lower->addWidget(pnlServiceIp);
    auto *remap = Named(new QGroupBox(QStringLiteral("PID Remapping"), tbsRemoteParameters), "gbPidRemapping");
    auto *remapRow = new QHBoxLayout(remap);
    rbPidMap = Named(new QRadioButton(QStringLiteral("Yes"), remap), "rbPidMap");
    rbPidNotMap = Named(new QRadioButton(QStringLiteral("No"), remap), "rbPidNotMap");
    remapRow->addWidget(rbPidMap);
    remapRow->addWidget(rbPidNotMap);
    lower->addWidget(remap);
    btnTessaly = MakeMuxButton(tbsRemoteParameters, "btnTessaly", "PSI/SI Editor");
    btnGet2 = MakeMuxButton(tbsRemoteParameters, "btnGet2", "Get");
    btnSet2 = MakeMuxButton(tbsRemoteParameters, "btnSet2", "Set");
    lower->addStretch();
    lower->addWidget(btnTessaly);
    lower->addWidget(btnGet2);
    lower->addWidget(btnSet2);
    page->addLayout(lower);
    page->addStretch();

    // Functions rather than values, so that both bindings use the address the panel has at the
    // time of an exchange and not the one it had when it was built.
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    // Layout and request number go in pairs: A with 1, B with 2. Crossing them would show one
    // output's record in the other's group.
    m_recordA = new TBlockBinding(this, kD93RecordLayoutA, D93RecordRequests(1), address);
    m_recordB = new TBlockBinding(this, kD93RecordLayoutB, D93RecordRequests(2), address);
    // The same handlers as on the tuner page: Get and Set on either page cover the tuners, both
    // output records and the service address together.
    connect(btnGet2, &QPushButton::clicked, this, &TfmD93::btnGetClick);
    DeclareControl(btnGet2, DeviceButtonRole::Reads);
    DeclareControl(btnSet2, DeviceButtonRole::Writes);
    connect(btnSet2, &QPushButton::clicked, this, [this] { GuardConversion([this] { btnSetClick(); }, this); });
    connect(btnTessaly, &QPushButton::clicked, this, [this] {
        if (openTableEditor)
            openTableEditor(GetDeviceIp(), 1);
    });
}

void TfmD93::buildPassPage()
{
    tbsPidPass = Named(new QWidget, "tbsPidPass");
    PageControl1->addTab(tbsPidPass, QString());
    auto *page = new QVBoxLayout(tbsPidPass);
    fmPidPass = Named(new TPidPassPage(D93PidPassProfile(), tbsPidPass), "fmPidPass");
    // Getters again, so the page follows the panel to another unit.
    fmPidPass->setAddress({[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    fmPidPass->setReport([this](const QString &message) {
        ShowMessageBox(this, message, QStringLiteral("PID Pass"), QMessageBox::Ok, QMessageBox::Warning);
    });
    // The page's own dialog is the editor; `current` is passed through unchanged.
    fmPidPass->setEditEntry([this](const PidPassEntry *current) { return fmPidPass->EditDialog(current); });
    page->addWidget(fmPidPass);
}

void TfmD93::buildPidFilterPage()
{
    tbsPidFilter = Named(new QWidget, "tbsPidFilter");
    PageControl1->addTab(tbsPidFilter, QString());
    auto *page = new QVBoxLayout(tbsPidFilter);
    TabSet2 = Named(new QTabBar(tbsPidFilter), "TabSet2");
    TabSet2->addTab(QStringLiteral("OUT01"));
    TabSet2->addTab(QStringLiteral("OUT02"));
    page->addWidget(TabSet2);
    frPidFilter1 = Named(new TfrPidFilter(tbsPidFilter), "frPidFilter1");
    page->addWidget(frPidFilter1, 1);
    // The panel keeps where the table came from: it goes back only to the unit and output it was
    // read from.
    m_pidFilterRead = new TKeptItem(this, QStringLiteral("PID filter table"), [this] {
        // Forgetting puts a two-byte table of zeros into the frame, in place of the entries read
        // from the old unit.
        const std::uint8_t none[2] = {0, 0};
        frPidFilter1->ShowTable(none);
    });
    // Matches the tab that is current at the start, OUT01. It only sets the target and sends
    // nothing.
    bindPidFilter(1);
    DeclareControl(frPidFilter1->btnGetPidFilterTable, DeviceButtonRole::Reads);
    DeclareControl(frPidFilter1->btnWritePidFilterTable, DeviceButtonRole::Writes);
    connect(frPidFilter1, &TfrPidFilter::refreshed, this, [this](bool ok) {
        // A failed refresh sets no new mark, so it cannot make the table count as read from this
        // output.
        if (!ok)
            return;
        // The mark holds the unit and one byte for the output. A table read under OUT01 carries
        // byte 1, and a write under OUT02 asks for byte 2, so it is refused until that table has
        // been read. writePidFilter must build the same byte.
        m_pidFilterRead->Filled(BoundUnit(QByteArray(1, char(m_pidFilterOutput))));
        NoteDeviceRead();
    });
    // Connected after the tabs were added, because adding the first one emits currentChanged and
    // would start a read while the panel is still being built.
    connect(TabSet2, &QTabBar::currentChanged, this, [this](int) { pidFilterOutputChanged(); });
}

void TfmD93::buildNitPage()
{
    tbsNitTable = Named(new QWidget, "tbsNitTable");
    PageControl1->addTab(tbsNitTable, QString());
    auto *page = new QVBoxLayout(tbsNitTable);
    fmNIT1 = Named(new TfmNIT(tbsNitTable), "fmNIT1");
    page->addWidget(fmNIT1);
    // The frame composes the table, while the panel sends it, since the choice of outputs and the
    // address are handled here.
    fmNIT1->setSendHandler([this] { fmNIT1btnSendClick(); });
    // A NIT composed for one unit goes only to it: binding another forgets it.
    new TTypedNit(this, fmNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT"));
}

void TfmD93::buildMonitorPage()
{
    tbsRealTimeData = Named(new QWidget, "tbsRealTimeData");
    PageControl1->addTab(tbsRealTimeData, QString());
    auto *page = new QVBoxLayout(tbsRealTimeData);
    // Gives three labels for each output, which applyPoll fills in this order: number of programs,
    // current rate, highest rate.
    page->addLayout(MakeMuxMonitorDisplays(tbsRealTimeData, monitorA, monitorB));
    TRateChart::Options options;
    // In the order of the values given to AddSample: yellow is output A, green output B.
    options.colours = {Qt::yellow, Qt::green};
    options.window = kD93ChartPoints;
    // A bit rate cannot be negative, so a point not yet filled stays apart from a measured rate of
    // 0.
    options.emptyValue = -100;
    Chart1 = Named(new TRateChart(options, tbsRealTimeData), "Chart1");
    page->addWidget(Chart1, 1);
}

void TfmD93::initTexts()
{
    // In the order in which the constructor builds the pages. The loop runs to the number of tabs,
    // so a page added there needs its caption here at the same position, or the index runs past
    // the end of the array.
    const char *pages[] = {"Tuner",    "Channel Data", "Output Parameters", "PID Pass",
                           "Pid Filter", "NIT Table",  "Realtime Monitor"};
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabText(i, QString::fromLatin1(pages[i]));
    lblTimeOut->setText(QStringLiteral("Time Out(Second)"));
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
    for (const TD93TunerFrames &frames : m_frames) {
        frames.dvbc->InitTexts();
        frames.dvbs->InitTexts();
        frames.dvbt->InitTexts();
        // The titles are set after InitTexts so that these are the ones that remain. The DVB-T
        // frame names both standards because showInputKinds uses it for both.
        frames.dvbt->group->setTitle(QStringLiteral("DVB-T / ISDB-T"));
        frames.dvbs->group->setTitle(QStringLiteral("DVB-S/S2"));
        frames.dvbc->group->setTitle(QStringLiteral("DVB-C"));
    }
}

// ---- Life cycle -------------------------------------------------------------------------------------

void TfmD93::InitUI()
{
    // The captions come first, then the ranges, the bindings and the trees. The controls touched
    // here are created in the constructor.
    initTexts();
    fmNIT1->InitTexts();
    fmPidPass->InitTexts();
    // Each of the four fields of an address takes a full octet, which includes the zeros that
    // forgetting the service address writes.
    for (TIPEdit *edit : {pnlout_ip_addrA, pnlout_ip_addrB, pnlServiceIp})
        for (int f = 0; f < 4; ++f)
            edit->SetFieldRange(f, FieldRange(0, 255));
    m_recordA->binder().Bind();
    m_recordB->binder().Bind();
    m_mul->BuildTrees();
    resetChart();
    // The shared timeout is in milliseconds and the field in whole seconds, so 5000 shows as 5.
    // Setting the text also runs timeOutChanged, which multiplies the seconds by 1000 and stores
    // them again.
    edtMuxTimeout->setText(QString::number(g_d93MuxTimeout / 1000));
}

// Activating the panel for a unit that is online reads the parameters, then output A, output B and
// the inputs. For an offline unit it returns before the first request, so nobody has to sit
// through the timeouts.
void TfmD93::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (!active || !IsDeviceOnline())
        return;
    btnGetClick();
    // Each read is a job: one not Done (told by the runner) reads nothing more.
    if (refreshOutput(1) && refreshOutput(2))
        m_mul->RefreshAllInputs();
}

// Sends no reset of its own; it reads the parameters again so that the controls show what the unit
// now holds.
void TfmD93::FactorySetting()
{
    btnGetClick();
}

// Runs at every change of the text, so typing 30 first sets 3000 ms and then 30000 ms. An empty
// field, a non-number or a value outside 1 to 600 leaves the last accepted timeout in force.
void TfmD93::timeOutChanged(const QString &text)
{
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    if (ok && seconds >= 1 && seconds <= 600)
        g_d93MuxTimeout = seconds * 1000;
}

// ---- Tuners and output parameters --------------------------------------------------------------------

void TfmD93::showInputKinds(const QByteArray &block)
{
    // The block helpers count tuners from 1 and m_frames from 0, so tuner 1 uses m_frames[0]. The
    // block is a parameter because both the kept one (after a Get) and a freshly polled one are
    // shown this way.
    for (int i = 1; i <= kD93Tuners; ++i) {
        const TD93TunerFrames &f = m_frames[size_t(i - 1)];
        const std::uint8_t kind = D93InputKind(block, i);
        const D93InputFrame frame = D93FrameOfKind(kind);
        if (frame == D93InputFrame::None)
            continue; // the frame that shows stays
        // The four calls compare the same value with different kinds, so showing one frame hides
        // the other three.
        f.asi->setVisible(frame == D93InputFrame::Asi);
        f.dvbc->setVisible(frame == D93InputFrame::Dvbc);
        f.dvbs->setVisible(frame == D93InputFrame::Dvbs);
        f.dvbt->setVisible(frame == D93InputFrame::Dvbt);
        // Two standards share this frame. Kind 5 enables the bandwidth and transmission mode, and
        // another kind mapped to the frame disables them. The state is set both ways since a later
        // poll can bring a different kind.
        if (frame == D93InputFrame::Dvbt) {
            // ISDB-T has neither bandwidth nor transmission mode to choose.
            const bool dvbt = kind == 5;
            for (QWidget *w : std::initializer_list<QWidget *>{f.dvbt->lbldvbtBandwidth, f.dvbt->cbdvbtBandwidth,
                                                               f.dvbt->lbldvbtTransMode, f.dvbt->cbdvbtTransMode})
                w->setEnabled(dvbt);
        }
    }
}

// Writes the kept tuner block into the controls. btnGetClick calls it after a good read, while the
// poll does not, so values being typed are not overwritten every time the status is refreshed.
void TfmD93::showTunerValues()
{
    for (int i = 1; i <= kD93Tuners; ++i) {
        const TD93TunerFrames &f = m_frames[size_t(i - 1)];
        const TTunerInputParams p = D93TunerParams(m_tuner, i);
        // The kind decides how the common parameter fields are read: selection1 is the
        // constellation for DVB-C, the LNB voltage for DVB-S and the bandwidth for DVB-T.
        switch (D93FrameOfKind(D93InputKind(m_tuner, i))) {
        case D93InputFrame::Dvbc:
            // The scale differs by kind. Two decimals here turn 47425 into 474.25, whereas DVB-T
            // below uses three, so its 474250 shows as the same 474.25.
            f.dvbc->edtdvbcFreq->setText(UnitsToDecimal(p.frequency, 2));
            f.dvbc->edtdvbcSymbolRate->setText(QString::number(p.symbolRate));
            SelectByObject(f.dvbc->cbdvbcConstellation, p.selection1);
            break;
        case D93InputFrame::Dvbs:
            f.dvbs->edtdvbsSatFreq->setText(QString::number(p.frequency));
            f.dvbs->edtdvbsLNBFreq->setText(QString::number(p.lnbFrequency));
            f.dvbs->edtdvbsSymbolRate->setText(QString::number(p.symbolRate));
            SelectByObject(f.dvbs->cbdvbsVolLNB, p.selection1);
            SelectByObject(f.dvbs->cbdvbs22KHz, p.selection2);
            break;
        case D93InputFrame::Dvbt:
            f.dvbt->edtdvbtFreq->setText(UnitsToDecimal(p.frequency, 3));
            SelectByObject(f.dvbt->cbdvbtBandwidth, p.selection1);
            SelectByObject(f.dvbt->cbdvbtTransMode, p.selection2);
            break;
        // There is nothing to fill in for an ASI input or an unknown kind.
        case D93InputFrame::Asi:
        case D93InputFrame::None:
            break;
        }
    }
}

// The reverse of showTunerValues: puts the controls into the given block, in place. The caller
// passes a copy of m_tuner, so a write that fails later leaves the kept block as it was read.
void TfmD93::readTunerControls(QByteArray &block) const
{
    for (int i = 1; i <= kD93Tuners; ++i) {
        const std::uint8_t kind = D93InputKind(block, i);
        const D93InputFrame frame = D93FrameOfKind(kind);
        // The bytes of such a tuner stay as they are in the block and go back unchanged.
        if (frame == D93InputFrame::None || frame == D93InputFrame::Asi)
            continue;
        const TD93TunerFrames &f = m_frames[size_t(i - 1)];
        // Starts from what the block already holds, so a parameter that the frame of this kind
        // does not set is written back with its old value instead of a default.
        TTunerInputParams p = D93TunerParams(block, i);
        ReadTunerInputFrame(kind, f.dvbt, f.dvbc, f.dvbs, f.asi, p);
        D93PutTunerParams(block, i, p);
    }
}

void TfmD93::btnGetClick()
{
    // Taken once, so that the four reads go to the same unit and the marks set at the end name
    // that unit.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // The tuner block, both output records and the service address, each waiting up to seconds: one
    // job on copies of the address and requests, whose blocks are taken only once it is Done for the
    // unit it began with. A Cancel keeps every control as it was.
    struct Reads
    {
        // Stands for a read that has not been made, so it cannot pass for Ok.
        BlockExchangeResult tuner = BlockExchangeResult::NotSent;
        QByteArray tunerBlock;
        std::array<std::pair<BlockExchangeResult, QByteArray>, 2> records;
        // Stays empty when no usable answer came, which leaves the address field and its mark
        // alone.
        std::optional<TServiceIpBlock> service;
    };
    const TDeviceJobResult<Reads> read = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the parameters"),
        [ip, port, tuner = m_tuner, records = std::array{std::pair{m_recordA->requests(), m_recordA->layout().size},
                                                         std::pair{m_recordB->requests(), m_recordB->layout().size}}](
            TDeviceJobState &job) {
            Reads got;
            // Four steps: 0 is the tuner block, 1 and 2 the output records, 3 the service address.
            job.Step(0, 4);
            got.tunerBlock = tuner;
            got.tuner = ReadDeviceBlock(ip, port, D93TunerRequests(), got.tunerBlock);
            // Cancel is looked at before each further read, so an exchange already under way runs
            // to its answer or timeout first.
            for (std::size_t i = 0; i < records.size() && !job.Cancelled(); ++i) {
                job.Step(int(i) + 1, 4);
                // Sized by the record's own layout, which was copied into the job together with
                // its requests.
                QByteArray block(records[i].second, '\0');
                got.records[i] = {ReadDeviceBlock(ip, port, records[i].first, block), block};
            }
            job.Step(3, 4);
            TServiceIpBlock service{};
            // Cancelled is tested first, so that after a Cancel the request for the service
            // address is not sent.
            if (!job.Cancelled() && GetServiceIpBlock(ip, port, 0x47, kD93Type, 0x62, service))
                got.service = service;
            return got;
        });
    // An empty result means the job was not Done. Leaving here keeps the kept blocks, the controls
    // and the marks as they were.
    if (!read)
        return;
    const bool tunerOk = read->tuner == BlockExchangeResult::Ok;
    if (tunerOk)
        m_tuner = read->tunerBlock;
    // A record read without a usable reply keeps the record and its controls.
    m_recordA->TakeRead(read->records[0].first, read->records[0].second);
    m_recordB->TakeRead(read->records[1].first, read->records[1].second);
    // Runs after a failed tuner read too, on the block kept so far. The values are rewritten only
    // after a good read, so a failure does not wipe out what the operator typed.
    showInputKinds(m_tuner);
    if (tunerOk)
        showTunerValues();
    if (read->service) {
        const TServiceIpBlock &service = *read->service;
        // The first byte is the highest: bytes 1, 2, 3, 4 give 0x01020304. Each byte is widened
        // before the shift, because a first byte of 128 or more shifted by 24 would not fit a
        // signed int.
        pnlServiceIp->SetIP(quint32(service[0]) << 24 | quint32(service[1]) << 16 | quint32(service[2]) << 8 |
                            quint32(service[3]));
        // Marked with the address that was actually read, with an empty part; btnSetClick compares
        // it with BoundUnit().
        m_serviceIpRead->Filled({ip, port, {}});
        NoteDeviceRead();
    }
    if (tunerOk) {
        // Set only after a good read. Marking it regardless would let Set send a block that this
        // unit never supplied.
        m_tunerRead->Filled({ip, port, {}});
        NoteDeviceRead();
    }
}

// The tuner block (its unused bytes and input kinds go back as read), both output records and the
// service address: every one read from the bound unit, checked before the first datagram.
void TfmD93::btnSetClick()
{
    // The four parts are checked together: if one of them was not read from this unit, nothing is
    // sent, not even the parts that were.
    RequireFilled(std::vector<TKeptWrite>{{m_tunerRead, BoundUnit()},
                                          m_recordA->KeptWrite(),
                                          m_recordB->KeptWrite(),
                                          {m_serviceIpRead, BoundUnit()}},
                  nullptr, QStringLiteral("Parameters"));
    // Every control is read before the first datagram leaves.
    QByteArray tuner = m_tuner;
    // Works on the copy. m_tuner itself changes only when the step that sent the block has gone
    // through.
    readTunerControls(tuner);
    const QByteArray recordA = m_recordA->Collect();
    const QByteArray recordB = m_recordB->Collect();
    const quint32 service = pnlServiceIp->GetIP();

    TServiceIpBlock block{};
    // The reverse of the read in btnGetClick: 0x01020304 is split into 1, 2, 3, 4. The cast keeps
    // the lowest eight bits of the shifted value.
    block[0] = std::uint8_t(service >> 24);
    block[1] = std::uint8_t(service >> 16);
    block[2] = std::uint8_t(service >> 8);
    block[3] = std::uint8_t(service);

    // In turn, each only once the one before was echoed; only what went is kept as the unit's.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // Makes the write step of one output record from a name, the sending function and what to do
    // once it was sent. The bytes are captured by value because the step runs after they were
    // collected, and setKept must receive exactly what was sent.
    const auto record = [ip, port](TBlockBinding *binding, int n, const QByteArray &bytes) {
        return TWriteStep{QStringLiteral("output %1 record").arg(n),
                          [ip, port, n, bytes] {
                              // The answer must begin with 'G', the type and the command; any
                              // other answer, or silence, stops the write.
                              const TBlockRequests requests = D93RecordRequests(n);
                              // Views the bytes without copying them, so the array has to outlive
                              // the call; `requests` and `bytes` both do.
                              const auto view = [](const QByteArray &b) {
                                  return ConstBytes(reinterpret_cast<const std::uint8_t *>(b.constData()),
                                                    std::size_t(b.size()));
                              };
                              // A negative result is a failure: the step returns false and the
                              // ones after it are not sent.
                              return SendHeaderAndData(ip, port, view(requests.writeHeader), view(bytes),
                                                       requests.writeTimeoutMs)
                                     >= 0;
                          },
                          [binding, bytes] { binding->setKept(bytes); }};
    };
    // Four datagrams, each waiting seconds for its echo: a job with the progress form, whose Cancel
    // sends nothing more; what went is kept only once the job is Done.
    const TWriteSteps steps{
        {QStringLiteral("tuner"),
         [ip, port, tuner] { return WriteDeviceBlock(ip, port, D93TunerRequests(), tuner) == BlockExchangeResult::Ok; },
         [this, tuner] { m_tuner = tuner; }},
        record(m_recordA, 1, recordA),
        record(m_recordB, 2, recordB),
        {QStringLiteral("service IP"),
         [ip, port, block] { return SetServiceIpBlock(ip, port, 0x47, kD93Type, 0x63, block) >= 0; }}};
    // The steps run in the order listed: tuner, output 1, output 2, service address. The last one
    // has no function for keeping, since the address field itself is all the panel holds of it.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the parameters"),
                              {ip, port, QString(), QStringLiteral("part of the parameters")}, steps,
                              QStringLiteral("Parameters"));
}

// ---- Program routing ------------------------------------------------------------------------------

QTreeWidget *TfmD93::pickedOutputTree() const
{
    return MuxPickedOutputTree(m_pickedTree);
}

// Every number other than 1 is taken as output B, so callers have to pass 1 or 2.
bool TfmD93::refreshOutput(int output)
{
    return output == 1 ? m_mul->RefreshOutputA() : m_mul->RefreshOutputB();
}

void TfmD93::btnRefreshOutputClick()
{
    // Re-reads a single channel: the one selected in the output tree that was picked last. With
    // the root or a program row selected it does nothing, because the channel number is taken from
    // a channel node.
    QTreeWidget *tree = pickedOutputTree();
    const int output = m_mul->OutputOfTree(tree);
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    if (output == 0 || !IsChNode(node))
        return;
    // The list is null when it was not read whole, and is passed on as such. As no collector for
    // failed lists is given, the model tells the operator itself.
    RelistOutputChannel(node, m_mul->ReadOutputList(ChNodeNumber(node), output), output);
    node->setExpanded(true);
}

// Routes the selected program to an output, re-reads the input channel and the output's lists, and
// then moves the selection so that programs can be routed one after another.
void TfmD93::selectTo(int output)
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!node)
        return;
    QTreeWidgetItem *parent = node->parent();
    // The position is noted before the routing, because the re-read below fills the channel node
    // anew and `node` must not be used after that.
    const int at = parent ? parent->indexOfChild(node) : -1;
    if (output == 1)
        m_mul->SelectToA();
    else
        m_mul->SelectToB();
    // RefreshInput works on the node that is selected at that moment. The model has at most moved
    // the selection to another program of the same channel, so the right channel is read.
    RunStepsAsOneRequest({[this] { m_mul->RefreshInput(false); }, [this, output] { refreshOutput(output); }});
    if (!parent)
        return;
    // Moves to the next row, or to the one before when there is none. In a channel of five
    // programs position 1 goes to 2 and the last, 4, goes back to 3; a single program gives -1 and
    // the selection is left alone. The count is taken after the re-read and may have shrunk, hence
    // the range check that follows.
    const int next = at + 1 < parent->childCount() ? at + 1 : at - 1;
    if (next >= 0 && next < parent->childCount())
        tvInputProgram->setCurrentItem(parent->child(next));
}

void TfmD93::btnSelectChaPrgClick()
{
    selectTo(1);
}

void TfmD93::btnSelectChbPrgClick()
{
    selectTo(2);
}

void TfmD93::btnUnSelectClick()
{
    // The tree is the one picked last, so the program is removed from that output. The inputs and
    // both outputs are then read again to show the new routing.
    m_mul->Unselect(pickedOutputTree());
    // Each read is a job: one not Done (told by the runner) reads nothing more.
    if (!m_mul->RefreshAllInputs())
        return;
    for (int output : {1, 2}) {
        // Re-reading replaces the rows and with them the selection, so its path is saved first. It
        // is restored before `done` is tested, so that a cancelled read does not lose the
        // operator's place.
        TTreeSelPath path;
        SaveTreeSelPath(path, m_mul->outputTree(output));
        const bool done = refreshOutput(output);
        RestoreTreeSelPath(path);
        if (!done)
            return;
    }
}

// ---- PID filter and NIT ------------------------------------------------------------------------------

void TfmD93::pidFilterOutputChanged()
{
    // Tab 0 is output 1. The frame has to be bound to the new output before the click, or the read
    // would fetch the table of the previous one. A click on a disabled button does nothing, so no
    // request goes out then.
    bindPidFilter(TabSet2->currentIndex() + 1);
    frPidFilter1->btnGetPidFilterTable->click();
}

// The frame refreshes the output's table itself; its Setting goes through writePidFilter.
void TfmD93::bindPidFilter(int output)
{
    // Both the mark set after a refresh and writePidFilter take the output from here, so it
    // changes together with the frame's binding.
    m_pidFilterOutput = output;
    frPidFilter1->bindExchange({kD93Type, std::uint8_t(output)},
                               {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    // Removes the frame's own handling of this button, which would send the table without asking
    // where it was read from. It is repeated at every binding in case bindExchange connects it
    // again.
    disconnect(frPidFilter1->btnWritePidFilterTable, &QPushButton::clicked, frPidFilter1, nullptr);
    // This method runs at each change of the tab; without the unique connection a single click
    // would send the table as many times as the tab had been switched.
    connect(frPidFilter1->btnWritePidFilterTable, &QPushButton::clicked, this, &TfmD93::writePidFilter,
            Qt::UniqueConnection);
}

// The table shown goes back, in the frame's 1024-byte request, only to the output it was read from.
void TfmD93::writePidFilter()
{
    // Taken once, so that the check, the request and the failure message speak of the same output.
    const int output = m_pidFilterOutput;
    if (!GuardConversion(
            [&] {
                RequireFilled({m_pidFilterRead}, BoundUnit(QByteArray(1, char(output))),
                              frPidFilter1->btnWritePidFilterTable, QStringLiteral("Pid Filter"));
            },
            this))
        return;
    // The fourth byte is what sets this apart from the read: 0x01 writes the table and 0x00 asks
    // for it, as declared in the constructor.
    const std::array<std::uint8_t, 5> head{0x47, kD93Type, 0x11, 0x01, std::uint8_t(output)};
    std::array<std::uint8_t, TfrPidFilter::kBufferSize> buffer{};
    std::copy(head.begin(), head.end(), buffer.begin());
    // The table begins right behind the five header bytes and may use the rest of the buffer, 1019
    // of 1024 bytes. What it leaves free stays zero.
    frPidFilter1->BuildTable(std::span(buffer).subspan(head.size()));
    const int received =
        SendRequest(GetDeviceIp(), GetDevicePort(), buffer, TfrPidFilter::kBufferSize, TfrPidFilter::kTimeoutMs);
    // The buffer served for the request and receives the reply as well. After silence it still
    // holds the header that was sent, which would compare as equal, so the length has to be tested
    // first.
    if (received < int(head.size()) || !std::equal(head.begin(), head.end(), buffer.begin()))
        ReportDeviceFailure(QStringLiteral("PID filter: the device did not answer the table of output %1").arg(output));
}

void TfmD93::fmNIT1btnSendClick()
{
    // Collected in rising order, which is also the order of sending.
    std::vector<int> outputs;
    if (fmNIT1->rbToCh1->isChecked())
        outputs.push_back(1);
    if (fmNIT1->rbToCh2->isChecked())
        outputs.push_back(2);
    // With neither output ticked there is no target, and the method ends without a message.
    if (outputs.empty())
        return;
    const QByteArray section = fmNIT1->BuildNitSection();
    if (section.isEmpty())
        return;
    QByteArray packets;
    // 0x0010 is the PID that DVB reserves for the NIT.
    PacketizeSection(packets, section, 0x0010, 0);
    QString refusal;
    // Built once, for output 1, and used for both outputs. When no datagram can be made from the
    // packets, `refusal` holds the reason shown to the operator and nothing is sent.
    const std::optional<QByteArray> datagram = D93NitDatagram(1, packets, &refusal);
    if (!datagram) {
        ShowMessageBox(this, refusal, QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Output 1 first; the second only once the first was echoed.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    TWriteSteps steps;
    for (int output : outputs) {
        // Each output gets its own copy, in which only byte 3, the output number, is replaced; for
        // output 2 it becomes 2. The copy is then captured by the step, which runs later.
        QByteArray bytes = *datagram;
        bytes[3] = char(output);
        steps.push_back({QStringLiteral("NIT of output %1").arg(output), [ip, port, bytes] {
                             std::array<std::uint8_t, 1024> reply{};
                             return SendRequestEx(ip, port,
                                                  {reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())},
                                                  reply, 500)
                                    >= 0;
                         }});
    }
    // An output a datagram, each waiting for its echo: a job with the progress form and Cancel.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Sending the NIT"),
                              {ip, port, QString(), QStringLiteral("the new NIT on part of the outputs")}, steps,
                              QStringLiteral("NIT"));
}

// ---- Status poll and monitor ------------------------------------------------------------------------

void TfmD93::resetChart()
{
    Chart1->Reset();
}

void TfmD93::PollStatus()
{
    // The widgets are read here, on the GUI thread; the worker gets plain copies and does not
    // touch the panel.
    QWidget *page = PageControl1->currentWidget();
    // The monitor costs a second exchange, so it is asked for only while a page that shows rates
    // is open: the chart page, or the channel page with the rates in its output trees.
    const bool monitor = page == tbsChunnelData || page == tbsRealTimeData;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // The device is read on a worker: the window never waits for it.
    PollOffGuiThread<PollResult>(
        this, m_pollBusy,
        [ip, port, monitor] {
            PollResult r;
            r.ip = ip;
            r.port = port;
            // A block of its own, not m_tuner: the poll must not replace the bytes that the next
            // Set sends back.
            r.tuner = QByteArray(kD93TunerBlockSize, '\0');
            r.tunerOk = ReadDeviceBlock(ip, port, D93TunerRequests(), r.tuner) == BlockExchangeResult::Ok;
            r.monitorAsked = monitor;
            if (monitor) {
                const std::uint8_t request[] = {0x47, kD93Type, 0x10};
                std::array<std::uint8_t, 1024> reply{};
                const int got = SendRequestEx(ip, port, request, reply, kD93MonitorTimeoutMs);
                // A failed exchange returns a negative number. The limit at 0 turns it into an
                // empty view, where a negative length would be invalid.
                r.monitor = D93DecodeMonitor(
                    QByteArrayView(reinterpret_cast<const char *>(reply.data()), std::max(got, 0)));
            }
            return r;
        },
        [this](const PollResult &r) { applyPoll(r); });
}

// Shows the result of a poll on the GUI thread. It leaves the kept tuner block and the parameter
// fields alone, so a poll does not disturb an edit in progress.
void TfmD93::applyPoll(const PollResult &r)
{
    // A reply of the device the panel was bound to before is not this device's.
    if (r.ip != GetDeviceIp() || r.port != GetDevicePort())
        return;
    if (r.tunerOk) {
        // The levels go to all three frames of a tuner, the hidden ones included, so the one that
        // appears after a change of kind already shows current values.
        for (int i = 1; i <= kD93Tuners; ++i) {
            const TD93TunerFrames &f = m_frames[size_t(i - 1)];
            const std::uint8_t strength = D93SignalStrength(r.tuner, i);
            const std::uint8_t quality = D93SignalQuality(r.tuner, i);
            f.dvbc->ShowSignal(strength, quality);
            f.dvbs->ShowSignal(strength, quality);
            f.dvbt->ShowSignal(strength, quality);
        }
        // Covers the eight inputs, so the lamps of the two ASI inputs are driven from the tuner
        // block as well.
        for (int input = 1; input <= kD93Inputs; ++input)
            lamps[size_t(input - 1)]->setLamp(D93InputLocked(r.tuner, input) ? LampColour::Green : LampColour::Red);
        showInputKinds(r.tuner);
    }
    // Without this the default monitor of a poll made from another page would be shown as rates
    // and added to the chart.
    if (!r.monitorAsked)
        return;
    const TD93Monitor &m = r.monitor;
    // The highest rates are held here across polls and fall back to 0 when the program lists are
    // forgotten for another unit.
    m_maxRateA = std::max(m_maxRateA, m.rateA);
    m_maxRateB = std::max(m_maxRateB, m.rateB);
    monitorA[0]->setText(QStringLiteral("Number Of Programs:%1").arg(m.programsA));
    monitorA[1]->setText(QStringLiteral("Effective Bitrate:%1Mbps").arg(d93Mbps(m.rateA)));
    monitorA[2]->setText(QStringLiteral("Max Bitrate: %1Mbps").arg(d93Mbps(m_maxRateA)));
    monitorB[0]->setText(QStringLiteral("Number Of Programs:%1").arg(m.programsB));
    monitorB[1]->setText(QStringLiteral("Effective Bitrate:%1Mbps").arg(d93Mbps(m.rateB)));
    monitorB[2]->setText(QStringLiteral("Max Bitrate: %1Mbps").arg(d93Mbps(m_maxRateB)));
    // From kbit/s to Mbit/s: 38000 becomes 38.0. Output A comes first, as in the colours given to
    // the chart.
    Chart1->AddSample({double(m.rateA) * 0.001, double(m.rateB) * 0.001});
    // The current rate is written into the root of the output tree. The root exists only once the
    // model has built its trees, so a poll that arrives before that skips it.
    if (tvOut1Program->topLevelItemCount() > 0)
        tvOut1Program->topLevelItem(0)->setText(0, QStringLiteral("Output A %1Mbps").arg(d93Mbps(m.rateA)));
    if (tvOut2Program->topLevelItemCount() > 0)
        tvOut2Program->topLevelItem(0)->setText(0, QStringLiteral("Output B %1Mbps").arg(d93Mbps(m.rateB)));
}

} // namespace orvik
