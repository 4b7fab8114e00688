#include "panels/encoder4/encoder_mul_panel.h"

#include "editors/frames/tfm_monitor1_out.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/encoder_mul_exchange.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

// The report list's image of a device event that went wrong.

QTreeWidget *encMulTree(QWidget *page, const char *name)
{
    auto *tree = Named(new QTreeWidget(page), name);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

} // namespace

TEncoderMulPanel::TEncoderMulPanel(std::uint8_t type, const panels::EncoderMulCommands &commands, int mulChannels,
                                   int programsPerChannel, QWidget *owner)
    : TfmDev(owner)
    , EncoderMulOwner(type, commands)
    , m_mulChannels(mulChannels)
    , m_programsPerChannel(programsPerChannel)
{
    FDevType = type;
    // The program tables of one input or output channel, and the on/off table.
    DeclareReadRequests(this, {{panels::EncoderMulInputTableRequest(type, 1, commands).left(3), 4},
                               {panels::EncoderMulOutputTableRequest(type, 1, commands).left(3), 5},
                               {panels::EncoderMulOnOffReadRequest(type, commands), 0}});
    m_panelColumn = new QVBoxLayout(this);
    pgc = Named(new QTabWidget(this), "pgc");
    m_panelColumn->addWidget(pgc, 1);
}

TEncoderMulPanel::~TEncoderMulPanel() = default;

TIPEdit *TEncoderMulPanel::MakePanelIpEdit(QWidget *panel, const char *name)
{
    auto *edit = Named(new TIPEdit(panel), name);
    auto *fill = new QHBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(edit);
    return edit;
}

void TEncoderMulPanel::AddOutputAddressRows(QWidget *page, QFormLayout *form)
{
    lblIp = Named(new QLabel(page), "lblIp");
    pnlIp = Named(new QWidget(page), "pnlIp");
    ipOutput = MakePanelIpEdit(pnlIp, "ipOutput");
    form->addRow(lblIp, pnlIp);
    lblPort = Named(new QLabel(page), "lblPort");
    edtPort = Named(new QLineEdit(page), "edtPort");
    form->addRow(lblPort, edtPort);
}

void TEncoderMulPanel::AddMulPage()
{
    tabMul = Named(new QWidget(pgc), "tabMul");
    pgc->addTab(tabMul, QString());
    auto *mul = new QGridLayout(tabMul);
    tvInputProgram = encMulTree(tabMul, "tvInputProgram");
    tvOut1Program = encMulTree(tabMul, "tvOut1Program");
    auto *middle = new QVBoxLayout;
    btnRefreshInput = Named(new QPushButton(tabMul), "btnRefreshInput");
    btnSelectPrg = Named(new QPushButton(tabMul), "btnSelectPrg");
    btnUnSelect = Named(new QPushButton(tabMul), "btnUnSelect");
    btnModifPrg = Named(new QPushButton(tabMul), "btnModifPrg");
    btnRefreshOut = Named(new QPushButton(tabMul), "btnRefreshOut");
    lblTimeout = Named(new QLabel(tabMul), "lblTimeout");
    edtTimeout = Named(new QLineEdit(QStringLiteral("60"), tabMul), "edtTimeout");
    for (QWidget *w : std::initializer_list<QWidget *>{btnRefreshInput, btnSelectPrg, btnUnSelect, btnModifPrg,
                                                       btnRefreshOut, lblTimeout, edtTimeout})
        middle->addWidget(w);
    middle->addStretch();
    mul->addWidget(tvInputProgram, 0, 0);
    mul->addLayout(middle, 0, 1);
    mul->addWidget(tvOut1Program, 0, 2);

    connect(btnSelectPrg, &QPushButton::clicked, this,
            [this] { m_mul.SetPrgOnOff(tvInputProgram->currentItem(), m_programsPerChannel, 1); });
    connect(btnUnSelect, &QPushButton::clicked, this,
            [this] { m_mul.SetPrgOnOff(tvOut1Program->currentItem(), m_programsPerChannel, 0); });
    connect(btnModifPrg, &QPushButton::clicked, this, [this] { btnModifPrgClick(); });
    connect(btnRefreshInput, &QPushButton::clicked, this, [this] { btnRefreshInputClick(); });
    connect(btnRefreshOut, &QPushButton::clicked, this, [this] { btnRefreshOutClick(); });
    DeclareControl(btnRefreshInput, DeviceButtonRole::Reads);
    DeclareControl(btnRefreshOut, DeviceButtonRole::Reads);
    DeclareControl(btnSelectPrg, DeviceButtonRole::Writes);
    DeclareControl(btnUnSelect, DeviceButtonRole::Writes);
    DeclareControl(btnModifPrg, DeviceButtonRole::Writes);
}

void TEncoderMulPanel::AddMonitorPage()
{
    tabMonitor = Named(new QWidget(pgc), "tabMonitor");
    pgc->addTab(tabMonitor, QString());
    fmMonitor = Named(new TfmMonitor1Out(tabMonitor), "fmMonitor");
    (new QVBoxLayout(tabMonitor))->addWidget(fmMonitor);
}

void TEncoderMulPanel::InitMulTexts()
{
    btnRefreshOut->setText(Text(TextId::RefreshOutput));
    btnModifPrg->setText(Text(TextId::ModifyProgram));
    btnRefreshInput->setText(Text(TextId::RefreshInput));
    btnUnSelect->setText(Text(TextId::CancelProgram));
    btnSelectPrg->setText(Text(TextId::SelectProgram));
    lblTimeout->setText(Text(TextId::TimeoutSec));
}

void TEncoderMulPanel::InitMulHelper()
{
    m_mul.Init(tvInputProgram, tvOut1Program, m_mulChannels);
    m_mul.SetOwner(this);
    // The program lists belong to the unit they were read from: bound to another unit, both trees
    // are emptied, so that Select, Cancel and Modify act only on programs the bound unit listed, and
    // no row stays current: Refresh Input acts on a channel the operator picks for this unit.
    new TKeptState(this, [this] {
        m_mul.Init(tvInputProgram, tvOut1Program, m_mulChannels);
        tvInputProgram->setCurrentItem(nullptr);
        tvOut1Program->setCurrentItem(nullptr);
    });
}

bool TEncoderMulPanel::timeoutTyped()
{
    if (panels::EncoderTableTimeoutMs(edtTimeout->text()))
        return true;
    ShowConversionError(ConversionError::notInteger(edtTimeout->text()), this);
    return false;
}

void TEncoderMulPanel::Report(const QString &message)
{
    ReportDeviceFailure(message);
}

int TEncoderMulPanel::MulTableTimeoutMs() const
{
    return panels::EncoderTableTimeoutMs(edtTimeout->text()).value_or(60000);
}

void TEncoderMulPanel::MulPressRefreshOutput()
{
    btnRefreshOut->click();
}

MulInterface::PrgOnOffEnd TEncoderMulPanel::SwitchPrgOnOff(std::uint8_t ch, std::uint8_t prg, int at, std::uint8_t value)
{
    // The table's read (half a second) and write and the channel's notice (9 s each) run as a job
    // whose work holds only copies. The table is the unit's once it went, also when a Cancel came
    // after it; the output is read again only when the job ended by itself.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    auto fault = std::make_shared<QString>();
    PrgOnOffEnd end;
    TWriteSteps steps = PrgOnOffSteps(ch, prg, at, value, fault);
    steps.front().went = [&end] { end.tableWent = true; };
    const TJobWrites writes{ip, port, value == 1 ? QStringLiteral("Select Program") : QStringLiteral("Cancel Program"),
                            QStringLiteral("the program on/off table")};
    const TDeviceJobResult<TWritesInTurn> turn =
        RunWritesInTurnJob(this, QStringLiteral("Writing the program selection"), writes, steps);
    if (!turn)
        return end;
    if (!fault->isEmpty())
        Report(*fault);
    else
        TellWritesInTurn(*turn, ip, port);
    end.goOn = end.tableWent;
    return end;
}

void TEncoderMulPanel::btnModifPrgClick()
{
    m_mul.ModifyPrg(tvOut1Program->currentItem());
}

void TEncoderMulPanel::btnRefreshInputClick()
{
    if (!timeoutTyped())
        return;
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsChNode(node) || !m_mul.ChannelList(node))
        return;
    // The channel's table waits for its answer up to the typed time-out: a job whose work holds only
    // copies; the table is taken on the window's thread once it is Done. A Cancel (told by the
    // runner) leaves the channel as it was.
    const int ch = ChNodeNumber(node);
    const TDeviceJobResult<std::vector<std::optional<QByteArray>>> job =
        RunDeviceReadsEach(this, QStringLiteral("Reading the input programs"), 1,
                           InputTableFetch({ch}, MulHelper::kInputTableCapacity));
    if (job && !job->empty())
        m_mul.TakeInputChannel(ChNodeByNumber(tvInputProgram, ch), job->front());
}

void TEncoderMulPanel::btnRefreshOutClick()
{
    // Every output channel's table waits for its answer (up to the typed time-out): a job with the
    // progress form whose work holds only copies; the tables are taken on the window's thread once
    // it is Done. A Cancel (told by the runner) leaves the tree as it was.
    const TDeviceJobResult<std::vector<std::optional<QByteArray>>> job =
        RunDeviceReadsEach(this, QStringLiteral("Reading the output programs"), m_mulChannels,
                           OutputTableFetch(m_mulChannels, MulHelper::kOutputTableCapacity));
    if (!job)
        return;
    for (int ch = 1; ch <= m_mulChannels && ch <= int(job->size()); ++ch)
        m_mul.TakeOutputChannel(ChNodeByNumber(tvOut1Program, ch), 1, (*job)[std::size_t(ch - 1)]);
    if (QTreeWidgetItem *root = tvOut1Program->topLevelItem(0))
        root->setExpanded(true);
}

} // namespace orvik
