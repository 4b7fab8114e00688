// The program-control page of the SD encoder-multiplexer panels: the input and output trees of the
// multiplexer's channels, the prg_on_off table that switches programs into the output and the
// program record of an output program.

#include "editors/nit/tfrm_prg_editing.h"
#include "editors/programs/program_tree.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d9a_programs.h"
#include "panels/core/d9a_status.h"
#include "panels/encmux/d9a_enc_mux_panel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::EncMuxStore;

namespace {


QTreeWidget *encMuxTree(QWidget *parent, const char *name, const QString &root, const QStringList &channels)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    ProgramTreeNode *top = AddTreeChild(tree, nullptr, root, 0);
    for (const QString &channel : channels)
        AddTreeChild(tree, top, channel, 3);
    top->setExpanded(true);
    return tree;
}

QPushButton *encMuxPrgButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QString encMuxStreamName(int type)
{
    switch (type) {
    case 1:
    case 2: return QStringLiteral("VideoPid");
    case 3:
    case 4: return QStringLiteral("AudioPid");
    case 5: return QStringLiteral("private sections");
    case 6: return QStringLiteral("pes private");
    default: return QString::asprintf("type:0x%2.2X", unsigned(type));
    }
}

// A hexadecimal text typed without a prefix ("1A"), refused past its field's largest value.
int encMuxDialogHex(const QString &text, int largest, const QString &what)
{
    const QString digits = text.trimmed();
    bool ok = !digits.isEmpty() && digits.size() <= 8;
    for (const QChar ch : digits)
        ok = ok && ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch.toUpper() >= QLatin1Char('A') && ch.toUpper() <= QLatin1Char('F')));
    const qint64 value = ok ? digits.toLongLong(&ok, 16) : 0;
    if (!ok)
        throw ConversionError(QStringLiteral("%1: '%2' is not a hexadecimal number").arg(what, text));
    if (value > largest)
        throw ConversionError(QStringLiteral("%1: 0x%2 is out of range (0 to 0x%3)")
                                  .arg(what, digits.toUpper(), QString::number(largest, 16).toUpper()));
    return int(value);
}

} // namespace

void TfmEncMux::buildProgramControl()
{
    auto *layout = new QVBoxLayout(TabSheet31);
    auto *trees = new QHBoxLayout;
    layout->addLayout(trees, 1);
    tvInputProgram = encMuxTree(TabSheet31, "tvInputProgram", QStringLiteral("Input Program Information"),
                                m_shape.channelNodes);
    tvOut1Program = encMuxTree(TabSheet31, "tvOut1Program", QStringLiteral("Output"), m_shape.channelNodes);
    auto *middle = new QVBoxLayout;
    btnRefreshInput = encMuxPrgButton(TabSheet31, "btnRefreshInput", QStringLiteral("Refresh Input"));
    btnSelectPrg = encMuxPrgButton(TabSheet31, "btnSelectPrg", QStringLiteral("Select Program >"));
    btnUnSelect = encMuxPrgButton(TabSheet31, "btnUnSelect", QStringLiteral("< Cancel Program"));
    btnRefreshOut = encMuxPrgButton(TabSheet31, "btnRefreshOut", QStringLiteral("Refresh Output"));
    btnModifPrg = encMuxPrgButton(TabSheet31, "btnModifPrg", QStringLiteral("Modify Program"));
    edtTimeout = new QLineEdit(QStringLiteral("60"), TabSheet31);
    edtTimeout->setObjectName(QStringLiteral("edtTimeout"));
    middle->addStretch(1);
    for (QPushButton *button : {btnRefreshInput, btnSelectPrg, btnUnSelect, btnRefreshOut, btnModifPrg})
        middle->addWidget(button);
    middle->addWidget(new QLabel(QStringLiteral("Timeout(sec)"), TabSheet31));
    middle->addWidget(edtTimeout);
    middle->addStretch(1);
    trees->addWidget(tvInputProgram, 1);
    trees->addLayout(middle);
    trees->addWidget(tvOut1Program, 1);
    connect(btnRefreshInput, &QPushButton::clicked, this, &TfmEncMux::btnRefreshInputClick);
    connect(btnRefreshOut, &QPushButton::clicked, this, &TfmEncMux::btnRefreshOutClick);
    connect(btnSelectPrg, &QPushButton::clicked, this, &TfmEncMux::btnSelectPrgClick);
    connect(btnUnSelect, &QPushButton::clicked, this, &TfmEncMux::btnUnSelectClick);
    connect(btnModifPrg, &QPushButton::clicked, this, &TfmEncMux::btnModifPrgClick);
    DeclareControl(btnRefreshInput, DeviceButtonRole::Reads);
    DeclareControl(btnRefreshOut, DeviceButtonRole::Reads);
    // Select and Cancel read the program table of the bound unit and write it back with one byte
    // changed; Modify writes the record of a program that Refresh Output read from the bound unit.
    DeclareControl(btnSelectPrg, DeviceButtonRole::Writes);
    DeclareControl(btnUnSelect, DeviceButtonRole::Writes);
    DeclareControl(btnModifPrg, DeviceButtonRole::Writes);
    const QByteArray head = QByteArray("\x47", 1) + char(m_shape.type);
    DeclareReadRequests(this, {{head + char(0x03), 4},                       // an input channel's programs
                               {head + char(0x08), 5},                       // an output channel's programs
                               {head + QByteArray("\x01\x02\x00", 3), 5}}); // the program table
    for (int c = 1; c <= panels::kEncMuxOutputChannels; ++c)
        m_outputs.push_back(new TKeptItem(this, QStringLiteral("output programs of channel %1").arg(c), [this, c] {
            EncMuxStore(m_shape.type).outputs[std::size_t(c - 1)] = {};
        }));
    // Bound to another unit: the programs listed for the one left behind go, and so does the row
    // current in each tree: Refresh Input, Select, Cancel and Modify act on a row the operator picks
    // for this unit, not on the channel a departed program of the last one left current.
    new TKeptState(this, [this] {
        for (QTreeWidget *tree : {tvInputProgram, tvOut1Program}) {
            tree->setCurrentItem(nullptr);
            for (int c = 1; c <= int(m_shape.channelNodes.size()); ++c)
                if (QTreeWidgetItem *node = ChNodeByNumber(tree, c))
                    ClearNodeChildren(node);
        }
    });
}

void TfmEncMux::btnRefreshInputClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsChNode(node))
        return;
    const int c = ChNodeNumber(node);
    int seconds = 0;
    if (!GuardConversion([&] { seconds = StrToInt(edtTimeout->text()); }, this))
        return;
    // The list waits up to the typed time-out: a job whose work holds only the address, the type and
    // the time-out; the list is taken on this thread once the job is Done (a Cancel, told by the
    // runner, keeps what the channel shows).
    const TDeviceJobResult<std::optional<QByteArray>> reply = RunDeviceJob<std::optional<QByteArray>>(
        this, QStringLiteral("Reading the input programs"),
        [ip = GetDeviceIp(), port = GetDevicePort(), type = m_shape.type, c, timeoutMs = seconds * 1000](TDeviceJobState &) {
            return panels::FetchEncMuxInputList(ip, port, type, c, timeoutMs);
        });
    if (!reply)
        return;
    // Without a reply, or with a table not read whole, the channel keeps what it shows.
    auto list = std::make_unique<TPrgInfoList>();
    const auto fault = panels::TakeEncMuxList(*reply, *list);
    if (fault != PrgTableFault::None) {
        if (fault) {
            TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("input programs"));
            notTaken.add(c, *fault);
            notTaken.tell();
        }
        return;
    }
    node = ChNodeByNumber(tvInputProgram, c);
    if (!node)
        return;
    ClearNodeChildren(node);
    ListChannelProgramsAll(*list, node, c);
    node->setExpanded(true);
    NoteDeviceRead();
}

TPrgTablesNotTaken TfmEncMux::tablesNotTaken(const QString &what) const
{
    // The action is the press's.
    return TPrgTablesNotTaken({GetDeviceIp(), GetDevicePort(), QStringLiteral("Program Control"), QString()}, what);
}

void TfmEncMux::takeOutput(int channel, const std::optional<QByteArray> &reply, TPrgTablesNotTaken &notTaken)
{
    QTreeWidgetItem *node = ChNodeByNumber(tvOut1Program, channel);
    auto list = std::make_unique<TPrgInfoList>();
    const auto fault = panels::TakeEncMuxList(reply, *list);
    if (!fault)
        return; // the store and the tree keep the last list read
    // A table not read whole leaves the store and the tree as they were, and the channel not read:
    // Modify Program refuses it until a read brings it whole.
    const bool whole = *fault == PrgTableFault::None;
    notTaken.add(channel, *fault);
    if (channel >= 1 && channel <= panels::kEncMuxOutputChannels) {
        if (whole) {
            EncMuxStore(m_shape.type).outputs[std::size_t(channel - 1)] = *list;
            m_outputs[std::size_t(channel - 1)]->Filled(BoundUnit());
        } else {
            m_outputs[std::size_t(channel - 1)]->Clear();
        }
    }
    NoteDeviceRead();
    if (!whole || !node)
        return;
    RefreshChannelProgramsRouted(*list, node, channel);
    node->setExpanded(true);
}

void TfmEncMux::btnRefreshOutClick()
{
    // Each channel waits for its list up to the list time-out: a job with a step a channel, whose work
    // holds only the address, the port and the type. Every channel is read whatever the one before
    // gave; the lists are taken on this thread once the job is Done (a Cancel, told by the runner,
    // keeps what the tree and the store hold).
    const int count = int(m_shape.channelNodes.size());
    const TDeviceJobResult<std::vector<std::optional<QByteArray>>> replies = RunDeviceReadsEach(
        this, QStringLiteral("Reading the output programs"), count,
        [ip = GetDeviceIp(), port = GetDevicePort(), type = m_shape.type](int index) {
            return panels::FetchEncMuxOutputList(ip, port, type, index + 1, 0);
        });
    if (!replies)
        return;
    TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("output programs"));
    for (int c = 1; c <= count && c <= int(replies->size()); ++c)
        takeOutput(c, (*replies)[std::size_t(c - 1)], notTaken);
    notTaken.tell();
    if (QTreeWidgetItem *root = tvOut1Program->topLevelItem(0))
        root->setExpanded(true);
}

bool TfmEncMux::SetPrgOnOff(QTreeWidgetItem *programNode, int value)
{
    const int c = ChNodeNumber(programNode->parent());
    const int p = PrgNodeData(programNode);
    if (c < 1 || c > panels::kEncMuxTableChannels || p < 0 || p >= panels::kEncMuxTablePrograms)
        return false;
    // The table's read, its write (up to nine seconds) and the channel's list: a job that writes,
    // whose work holds only copies. A table that did not come whole from the device is never written
    // back: its zeros would switch off every other program. What the job read is taken on this
    // thread once it is Done; a Cancel (told by the runner) changes nothing the trees show.
    enum class Step { NotRead, NotWritten, Written };
    struct Selection
    {
        Step step = Step::NotRead;
        std::optional<QByteArray> list;
    };
    const TJobWrites writes{GetDeviceIp(), GetDevicePort(), QString(), QStringLiteral("the program table")};
    const TDeviceJobResult<Selection> job = RunDeviceJob<Selection>(
        this, QStringLiteral("Writing the program table"), writes,
        [ip = GetDeviceIp(), port = GetDevicePort(), type = m_shape.type, c, p, value](TDeviceJobState &state) {
            Selection got;
            auto table = panels::ReadEncMuxOnOff(ip, port, type);
            if (!table || state.Cancelled())
                return got;
            table->table[std::size_t((c - 1) * panels::kEncMuxTablePrograms + p)] = std::uint8_t(value);
            got.step = Step::NotWritten;
            if (!panels::WriteEncMuxOnOff(ip, port, type, *table) || state.Cancelled())
                return got;
            got.step = Step::Written;
            got.list = panels::FetchEncMuxOutputList(ip, port, type, c, 1);
            return got;
        });
    if (!job)
        return false;
    if (job->step == Step::NotRead) {
        reportNoReply(QStringLiteral("Program selection: the device's program table was not read; nothing was changed"));
        return false;
    }
    // A table the unit did not echo changes nothing the trees show.
    if (job->step == Step::NotWritten) {
        reportNoReply(QStringLiteral("Program selection: the device did not answer the program table"));
        return false;
    }
    if (ProgramTreeNode *input = ProgramTreeNode::from(PrgNodeAt(tvInputProgram, c, p)))
        input->setImage(value != 0 ? kImageRouted : kImageNotRouted);
    TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("output programs"));
    takeOutput(c, job->list, notTaken);
    notTaken.tell();
    return true;
}

void TfmEncMux::btnSelectPrgClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsPrgNode(node))
        return;
    QTreeWidgetItem *parent = node->parent();
    const int at = parent->indexOfChild(node);
    if (!SetPrgOnOff(node, 1))
        return;
    if (at + 1 < parent->childCount())
        tvInputProgram->setCurrentItem(parent->child(at + 1));
}

void TfmEncMux::btnUnSelectClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    if (!IsPrgNode(node))
        return;
    const int c = ChNodeNumber(node->parent());
    const int at = node->parent()->indexOfChild(node);
    if (!SetPrgOnOff(node, 0))
        return;
    QTreeWidgetItem *channel = ChNodeByNumber(tvOut1Program, c);
    if (!channel || channel->childCount() == 0) {
        tvOut1Program->setCurrentItem(nullptr);
        return;
    }
    tvOut1Program->setCurrentItem(channel->child(std::min(at, channel->childCount() - 1)));
}

TfrmPrgEditing *TfmEncMux::programDialog()
{
    if (TfrmPrgEditing *shared = ProgramDialog ? ProgramDialog() : nullptr)
        return shared;
    if (!m_ownProgramDialog)
        m_ownProgramDialog = std::make_unique<TfrmPrgEditing>(this);
    return m_ownProgramDialog.get();
}

void TfmEncMux::btnModifPrgClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    if (!IsPrgNode(node))
        return;
    const int c = ChNodeNumber(node->parent());
    const int p = PrgNodeData(node);
    if (c < 1 || c > panels::kEncMuxOutputChannels || p < 0 || p >= TPrgInfoList::kMaxPrograms)
        return;
    // Only a record that Refresh Output read from the bound unit goes back to it.
    if (!GuardConversion(
            [&] { RequireFilled({m_outputs[std::size_t(c - 1)]}, BoundUnit(), btnModifPrg, QStringLiteral("Program Control")); },
            this))
        return;
    TPrgInfo &stored = EncMuxStore(m_shape.type).outputs[std::size_t(c - 1)].prg[std::size_t(p)];

    TfrmPrgEditing *dialog = programDialog();
    dialog->edtPcr_Pid->setText(QString::number(stored.pcrPid, 16).toUpper());
    dialog->edtPmtPid->setText(QString::number(stored.pmtPid, 16).toUpper());
    dialog->edtPrgName->setText(DecodeDeviceText(stored.nameText()));
    dialog->edtPrgNum->setText(QString::number(stored.programNumber, 16).toUpper());
    const int streams = std::min<int>(stored.esCount, TPrgInfo::kMaxStreams);
    dialog->sgPids->clear();
    dialog->sgPids->setColumnCount(2);
    dialog->sgPids->setRowCount(streams);
    for (int k = 0; k < streams; ++k) {
        dialog->sgPids->setItem(k, 0, new QTableWidgetItem(encMuxStreamName(stored.esTypes[std::size_t(k)])));
        dialog->sgPids->setItem(k, 1, new QTableWidgetItem(QString::number(stored.esPids[std::size_t(k)], 16).toUpper()));
    }
    if (dialog->exec() != 1)
        return;

    // The stored record changes only once every field has converted.
    TPrgInfo edited = stored;
    const bool converted = GuardConversion(
        [&] {
            edited.pcrPid = quint16(encMuxDialogHex(dialog->edtPcr_Pid->text(), 0x1FFF, QStringLiteral("PCR PID")));
            edited.pmtPid = quint16(encMuxDialogHex(dialog->edtPmtPid->text(), 0x1FFF, QStringLiteral("PMT PID")));
            edited.programNumber =
                quint32(encMuxDialogHex(dialog->edtPrgNum->text(), 0xFFFF, QStringLiteral("Program number")));
            for (int k = 0; k < streams; ++k) {
                const QTableWidgetItem *pid = dialog->sgPids->item(k, 1);
                edited.esPids[std::size_t(k)] =
                    quint16(encMuxDialogHex(pid ? pid->text() : QString(), 0x1FFF, QStringLiteral("Stream PID")));
            }
            const DeviceTextBytes name = EncodeDeviceText(dialog->edtPrgName->text(), TPrgInfo::kNameRoom - 1);
            if (!name.ok())
                throw ConversionError(name.message());
            edited.setName(name.bytes); // cut to the field as the device keeps it
        },
        this);
    if (!converted)
        return;
    // The kept program changes only when the unit echoed the record.
    if (!panels::SendEncMuxProgramRecord(GetDeviceIp(), GetDevicePort(), panels::EncMuxProgramRecord(m_shape.type, edited)))
        return;
    stored = edited;
    // The channel's list is read again: a job whose work holds only copies (a Cancel, told by the
    // runner, keeps what the tree shows).
    const TDeviceJobResult<std::optional<QByteArray>> reply = RunDeviceJob<std::optional<QByteArray>>(
        this, QStringLiteral("Reading the output programs"),
        [ip = GetDeviceIp(), port = GetDevicePort(), type = m_shape.type, c](TDeviceJobState &) {
            return panels::FetchEncMuxOutputList(ip, port, type, c, 0);
        });
    if (!reply)
        return;
    TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("output programs"));
    takeOutput(c, *reply, notTaken);
    notTaken.tell();
}

} // namespace orvik
