// The decoder panel's program pages: the flat selection list with its output mode, bit rate and
// service address, and the multiplexing trees.

#include "panels/d78/d78_decoder_panel.h"

#include "panels/d78/d78_mux_trees.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/last_picked.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD78SelectableItems = 255; // program numbers travel in one byte
constexpr int kD78ListTimeoutMs = 1000;
constexpr int kD78ParseTimeoutMs = 60000;
constexpr int kD78FlagsOffset = 5;
constexpr int kD78SelectModeOffset = 4;

QPushButton *D78Button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QTreeWidget *D78Tree(QWidget *parent, const char *name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    return tree;
}

} // namespace

void TfmD78::buildProgramPages()
{
    // Selection page.
    auto *sel = new QVBoxLayout(tabPrgSel);
    auto *selGrid = new QGridLayout;
    sel->addLayout(selGrid);
    m_selectBinder = std::make_unique<TBlockBinder>(tabPrgSel, kD78SelectLayout);
    m_selectBinder->LayOut(selGrid);
    rbPassthrough = new QRadioButton(QStringLiteral("Passthrough"), tabPrgSel);
    rbPassthrough->setObjectName(QStringLiteral("rbPassthrough"));
    rbMultiplexing = new QRadioButton(QStringLiteral("Multiplexing"), tabPrgSel);
    rbMultiplexing->setObjectName(QStringLiteral("rbMultiplexing"));
    rbMultiplexing->setChecked(true);
    auto *modes = new QHBoxLayout;
    modes->addWidget(rbPassthrough);
    modes->addWidget(rbMultiplexing);
    sel->addLayout(modes);
    chkbPrgSel = new QListWidget(tabPrgSel);
    chkbPrgSel->setObjectName(QStringLiteral("chkbPrgSel"));
    sel->addWidget(chkbPrgSel);
    auto *selButtons = new QHBoxLayout;
    btnGetPrgSel = D78Button(tabPrgSel, "btnGetPrgSel", QStringLiteral("Get"));
    btnSetPrgSel = D78Button(tabPrgSel, "btnSetPrgSel", QStringLiteral("Set"));
    DeclareControl(btnGetPrgSel, DeviceButtonRole::Reads);
    DeclareControl(btnSetPrgSel, DeviceButtonRole::Writes);
    btnParse = D78Button(tabPrgSel, "btnParse", QStringLiteral("Parse"));
    btnGetPrgSel->hide(); // the panel's Get and Set press them
    btnSetPrgSel->hide();
    selButtons->addWidget(btnGetPrgSel);
    selButtons->addWidget(btnSetPrgSel);
    selButtons->addWidget(btnParse);
    selButtons->addStretch();
    sel->addLayout(selButtons);

    connect(btnGetPrgSel, &QPushButton::clicked, this, &TfmD78::btnGetPrgSelClick);
    connect(btnSetPrgSel, &QPushButton::clicked, this, &TfmD78::btnSetPrgSelClick);
    connect(btnParse, &QPushButton::clicked, this, &TfmD78::btnParseClick);
    connect(rbPassthrough, &QRadioButton::clicked, this, &TfmD78::rbMultiplexingClick);
    connect(rbMultiplexing, &QRadioButton::clicked, this, &TfmD78::rbMultiplexingClick);

    // Multiplexing page: the input tree, the buttons, output A (and the hidden output B).
    auto *mul = new QHBoxLayout(tabMul);
    tvInputProgram = D78Tree(tabMul, "tvInputProgram");
    tvOut1Program = D78Tree(tabMul, "tvOut1Program");
    tvOut2Program = D78Tree(tabMul, "tvOut2Program");
    tvOut2Program->hide();
    auto *mulButtons = new QVBoxLayout;
    btnRefreshInput = D78Button(tabMul, "btnRefreshInput", QStringLiteral("Refresh Input"));
    btnSelectChaPrg = D78Button(tabMul, "btnSelectChaPrg", QStringLiteral("Select A Channel"));
    btnUnSelect = D78Button(tabMul, "btnUnSelect", QStringLiteral("< Cancel Program"));
    btnRefreshCha = D78Button(tabMul, "btnRefreshCha", QStringLiteral("Refresh A"));
    btnRefreshChb = D78Button(tabMul, "btnRefreshChb", QStringLiteral("Refresh B"));
    btnRefreshChb->hide();
    btnModifPrg = D78Button(tabMul, "btnModifPrg", QStringLiteral("Modify Program"));
    // Remove and Modify act on the output tree the operator picked in last, wherever the click puts
    // the focus; they leave it on the tree. Bound to another unit, no tree is picked.
    m_pickedTree = new TLastPicked(this, {tvInputProgram, tvOut1Program, tvOut2Program});
    new TKeptState(m_pickedTree, [this] { m_pickedTree->Forget(); });
    btnUnSelect->setFocusPolicy(Qt::NoFocus);
    btnModifPrg->setFocusPolicy(Qt::NoFocus);
    edtMuxTimeout = new QLineEdit(QStringLiteral("60"), tabMul);
    edtMuxTimeout->setObjectName(QStringLiteral("edtMuxTimeout"));
    for (QPushButton *b : {btnRefreshInput, btnSelectChaPrg, btnUnSelect, btnRefreshCha, btnRefreshChb, btnModifPrg})
        mulButtons->addWidget(b);
    auto *timeoutLabel = new QLabel(QStringLiteral("Time Out(Second)"), tabMul);
    timeoutLabel->setObjectName(QStringLiteral("lblTimeOut"));
    mulButtons->addWidget(timeoutLabel);
    mulButtons->addWidget(edtMuxTimeout);
    mulButtons->addStretch();
    mul->addWidget(tvInputProgram);
    mul->addLayout(mulButtons);
    mul->addWidget(tvOut1Program);
    mul->addWidget(tvOut2Program);

    m_mux = std::make_unique<D78MuxTrees>([this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); },
                                          tvInputProgram, tvOut1Program, tvOut2Program);
    m_mux->setReport([this](const QString &message) { report(message); });

    connect(btnRefreshInput, &QPushButton::clicked, this, &TfmD78::btnRefreshInputClick);
    connect(btnSelectChaPrg, &QPushButton::clicked, this, &TfmD78::btnSelectChaPrgClick);
    connect(btnRefreshCha, &QPushButton::clicked, this, [this] { m_mux->RefreshOutputA(); });
    connect(btnUnSelect, &QPushButton::clicked, this, &TfmD78::btnUnSelectClick);
    connect(btnModifPrg, &QPushButton::clicked, this, &TfmD78::btnModifPrgClick);
    connect(edtMuxTimeout, &QLineEdit::textChanged, this, &TfmD78::edtMuxTimeoutChange);
}

void TfmD78::initProgramPages()
{
    btnGetPrgSel->setText(Text(TextId::Get));
    btnSetPrgSel->setText(Text(TextId::Set));
    btnParse->setText(Text(TextId::Parse));
    m_selectBinder->Bind();
    m_mux->BuildTrees();
    {
        const QSignalBlocker quiet(edtMuxTimeout);
        edtMuxTimeout->setText(QStringLiteral("60"));
    }
    m_muxTimeoutMs = 60000;
    rbMultiplexingClick();
}

TfmD78::SelectionReads TfmD78::readSelection(const QString &ip, int port, TDeviceJobState &job, int firstStep, int steps)
{
    SelectionReads got;
    job.Step(firstStep, steps);
    got.data = ReadFragmentedProgramList(ip, port, kD78DeviceType, kD78SelectionList, kD78ListTimeoutMs,
                                         QStringLiteral("selectable programs"));
    const int count = got.data ? int(DecodeProgramList(*got.data).size()) : 0;
    if (job.Cancelled())
        return got;
    job.Step(firstStep + 1, steps);
    got.flags = D78Query(ip, port, D78Request(kD78ProgramFlags, QByteArray(1, '\x01')), kD78FlagsOffset, count,
                         kD78ListTimeoutMs, QStringLiteral("program selection flags"));
    if (job.Cancelled())
        return got;
    job.Step(firstStep + 2, steps);
    got.block = D78Query(ip, port, D78Request(kD78ReadSelect), 3, kD78SelectSize, kD78ListTimeoutMs,
                         QStringLiteral("program selection"));
    return got;
}

void TfmD78::btnGetPrgSelClick()
{
    // The list, its flags and the selection, each waiting for its answer: a job with a step a read,
    // whose work holds only the address. The reads are taken on this thread once the job is Done; a
    // Cancel (told by the runner) leaves the page as it was.
    const TDeviceJobResult<SelectionReads> reads = RunDeviceJob<SelectionReads>(
        this, QStringLiteral("Reading the program selection"),
        [ip = ip(), port = port()](TDeviceJobState &job) { return readSelection(ip, port, job, 0, 3); });
    if (reads)
        showSelection(*reads);
}

void TfmD78::showSelection(const SelectionReads &reads)
{
    m_selectionRead->Clear();
    const std::optional<QByteArray> &data = reads.data;
    const std::vector<ProgramListEntry> list = data ? DecodeProgramList(*data) : std::vector<ProgramListEntry>{};
    const std::optional<QByteArray> &flags = reads.flags;
    // The list is shown only with its flags: without them every item would read as not selected.
    if (data && flags) {
        const QSignalBlocker quiet(chkbPrgSel);
        chkbPrgSel->clear();
        for (int i = 0; i < int(list.size()); ++i) {
            const QString name = list[size_t(i)].name.trimmed();
            auto *item = new QListWidgetItem(
                name.isEmpty() ? QString::number(i + 1) : QStringLiteral("%1 %2").arg(i + 1).arg(name), chkbPrgSel);
            item->setData(Qt::UserRole, i + 1);
            if (i < kD78SelectableItems) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(std::uint8_t((*flags)[i]) == 1 ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setToolTip(QStringLiteral("Only the first %1 programs can be selected").arg(kD78SelectableItems));
            }
        }
    }
    const std::optional<QByteArray> &block = reads.block;
    if (block) {
        m_select = *block;
        m_selectBinder->Show(*block);
        const bool pass = std::uint8_t((*block)[kD78SelectModeOffset]) == 1;
        rbPassthrough->setChecked(pass);
        rbMultiplexing->setChecked(!pass);
    }
    rbMultiplexingClick();
    if (data && flags && block)
        m_selectionRead->Filled(BoundUnit());
}

QByteArray TfmD78::collectSelectBlock() const
{
    // Not read from this unit: nothing to collect (the Set tells that the selection was not sent).
    if (!IsFilledForBound(m_selectionRead))
        return {};
    QByteArray block = m_selectBinder->Collect(SetStartBlock(m_selectBinder->layout(), m_select), m_select);
    // The mode pair left as the read showed it keeps the byte read (only 1 shows pass-through).
    const auto mode = std::uint8_t(m_select.at(kD78SelectModeOffset));
    block[kD78SelectModeOffset] = char(TwoStateValue(rbPassthrough->isChecked(), mode == 1, mode));
    return block;
}

void TfmD78::btnSetPrgSelClick()
{
    QByteArray block;
    if (!GuardConversion([&] { block = collectSelectBlock(); }, this))
        return;
    TWriteSteps steps;
    // A tick a program, each waiting its time-out: a job with the progress form and Cancel.
    if (appendProgramSelectionSteps(steps, block))
        RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the program selection"),
                                  {ip(), port(), QString(), QStringLiteral("part of the program selection")}, steps);
}

bool TfmD78::appendProgramSelectionSteps(TWriteSteps &steps, const QByteArray &selectBlock)
{
    if (!IsFilledForBound(m_selectionRead)) {
        report(QStringLiteral("Program selection not sent: its last Get did not read the list, the flags and the "
                              "selection"));
        return false;
    }
    // The unit does not answer these: each counts once it left, its time-out waited as ever.
    for (int i = 0; i < chkbPrgSel->count() && i < kD78SelectableItems; ++i) {
        const bool ticked = chkbPrgSel->item(i)->checkState() == Qt::Checked;
        steps.push_back(sideStep(ticked ? kD78SelectProgram : kD78RemoveProgram,
                                 QByteArray("\x01", 1) + char(i + 1) + char(0x01), kD78ListTimeoutMs,
                                 QStringLiteral("program %1 %2").arg(i + 1).arg(ticked ? u"select" : u"remove"), false));
    }
    steps.push_back(sideStep(kD78WriteSelect, selectBlock, kD78ListTimeoutMs, QStringLiteral("program selection"), false));
    return true;
}

void TfmD78::btnParseClick()
{
    // The parse may take up to a minute: a job whose work holds only the address. The selection is
    // read again only once it is Done (a Cancel, told by the runner, ends the press).
    const TDeviceJobResult<bool> parsed = RunDeviceJob<bool>(
        this, QStringLiteral("Parsing the input"), [ip = ip(), port = port()](TDeviceJobState &) {
            return D78Send(ip, port, D78Request(kD78ParseInput, QByteArray(1, '\x01')), kD78ParseTimeoutMs);
        });
    if (!parsed)
        return;
    if (!*parsed)
        report(QStringLiteral("Parse: the device did not answer"));
    btnGetPrgSel->click();
}

void TfmD78::rbMultiplexingClick()
{
    chkbPrgSel->setEnabled(rbMultiplexing->isChecked());
}

void TfmD78::btnRefreshInputClick()
{
    m_mux->RefreshInputChannel(true, m_muxTimeoutMs);
}

void TfmD78::btnSelectChaPrgClick()
{
    if (!tvInputProgram->currentItem())
        return;
    m_mux->SelectIntoOutput(1);
    // Each read is a job: one not Done (told by the runner) reads nothing more.
    if (m_mux->RefreshInputChannel(false, m_muxTimeoutMs))
        btnRefreshCha->click();
}

int TfmD78::pickedOutput() const
{
    const QWidget *picked = m_pickedTree->control();
    if (picked == tvOut1Program)
        return 1;
    if (picked == tvOut2Program)
        return 2;
    return 0;
}

void TfmD78::btnUnSelectClick()
{
    const int output = pickedOutput();
    if (output == 0)
        return;
    m_mux->Unselect(output);
    if (!m_mux->RefreshAllInputs())
        return; // not Done: told by the job runner, and nothing more is read

    TTreeSelPath pathA;
    TTreeSelPath pathB;
    SaveTreeSelPath(pathA, tvOut1Program);
    SaveTreeSelPath(pathB, tvOut2Program);
    // Output B has no refresh.
    RunStepsAsOneRequest({[this] { btnRefreshCha->click(); }, [this] { btnRefreshChb->click(); }});
    RestoreTreeSelPath(pathA);
    RestoreTreeSelPath(pathB);
}

void TfmD78::btnModifPrgClick()
{
    // No output tree picked is no program picked: told as such.
    const int output = pickedOutput();
    if (output == 0 || !m_mux->ModifyProgram(output))
        ShowMessageBox(this, QStringLiteral("Please Select Program Number"), QStringLiteral("Warning"),
                       QMessageBox::Ok, QMessageBox::Warning);
}

void TfmD78::edtMuxTimeoutChange()
{
    bool ok = false;
    const qint64 seconds = edtMuxTimeout->text().trimmed().toLongLong(&ok);
    // A text that is not a number keeps the time-out; the socket layer turns 0 and anything past
    // ten minutes into its default.
    if (ok && seconds >= 0)
        m_muxTimeoutMs = int(std::min<qint64>(seconds * 1000, 600001));
}

} // namespace orvik
