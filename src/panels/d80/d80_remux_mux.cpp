// The multiplexing page of the 0x80 panel: program trees, selection, modify, parse and the
// multiplexing configuration.

#include "panels/d80/d80_remux_panel.h"

#include "editors/programs/frm_prg_editing_v2.h"
#include "editors/programs/program_tree.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace orvik {

using panels::TD80Program;
using panels::TD80Stream;

namespace {

constexpr int kD80ImageChannel = 3;
// The output tree shows this many CH rows until a refresh puts real programs in their place; they
// carry no record, so select, remove and modify ignore them.
constexpr int kD80OutputPlaceholders = 5;
// Caps the length of a remembered selection path. The trees built here are four levels deep at
// most (root, channel, program, detail row), so the cap does not shorten their paths.
constexpr int kD80SelectionDepth = 32;
// A PID is a 13-bit number in an MPEG transport stream, hence 0x1FFF as the upper bound for each
// PID typed in the dialog.
constexpr int kD80HighestPid = 0x1FFF;

// A list of the unit read as a device job on copies (its transfer waits for seconds): the record once
// the job is Done (none when none came), or why it did not parse.
template <class Record>
struct D80ListRead
{
    std::optional<Record> record;
    // At most one of the two is set. Both stay empty when the read returned false, which callers
    // treat as a list that did not come, without showing a conversion error.
    std::optional<ConversionError> fault;
};

template <class Record>
TDeviceJobResult<D80ListRead<Record>> D80ReadListJob(QWidget *owner, const QString &caption,
                                                     std::function<bool(Record &record)> read)
{
    // The ConversionError is caught inside the job and carried back as data, so the caller decides
    // when to show it after the job has ended. The read callback should capture values, not
    // widgets or tree nodes.
    return RunDeviceJob<D80ListRead<Record>>(owner, caption, [read = std::move(read)](TDeviceJobState &) {
        D80ListRead<Record> got;
        try {
            // A fresh record for the read: if the read returns false or throws halfway, whatever
            // was filled in is dropped here and never reaches a tree.
            Record record;
            if (read(record))
                got.record = std::move(record);
        } catch (const ConversionError &error) {
            got.fault = error;
        }
        return got;
    });
}

// An output program node: it owns its copy of the program's record.
class D80OutputNode : public ProgramTreeNode
{
public:
    // The base class is initialized before the member, so the program number is read from the
    // parameter before the record is moved out of it.
    D80OutputNode(const QString &text, TD80Program program)
        : ProgramTreeNode(text, kImagePlain, quint32(program.programNumber)), record(std::move(program))
    {
    }
    TD80Program record;
};

// Pads to at least four digits and upper-cases only the digits, so 256 gives 0x0100 and 8191 gives
// 0x1FFF. A negative value goes through uint and comes out with eight digits, -1 as 0xFFFFFFFF.
QString D80Hex4(int value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(uint(value), 4, 16, QLatin1Char('0')).toUpper();
}

void D80AddRow(QTreeWidgetItem *node, const QString &text)
{
    AddTreeChild(nullptr, node, text, kImagePlain);
}

// The detail rows under a program node. Device names are arguments, never formats.
void D80AddDetailRows(QTreeWidgetItem *node, int programNumber, const QString &name, int pmtPid, int pcrPid,
                      int serviceType, const QString &provider, const std::vector<TD80Stream> &streams)
{
    D80AddRow(node, QString::asprintf(TextUtf8(TextId::PrgNumFmt), uint(programNumber)));
    // The UTF-8 temporary lives until the end of the full expression, which is long enough for
    // asprintf to read it.
    D80AddRow(node, QString::asprintf(TextUtf8(TextId::PrgNameFmt), name.toUtf8().constData()));
    D80AddRow(node, QStringLiteral("PMT PID: ") + D80Hex4(pmtPid));
    D80AddRow(node, QStringLiteral("PCR PID: ") + D80Hex4(pcrPid));
    D80AddRow(node, QStringLiteral("service type: ") + D80Hex4(serviceType));
    D80AddRow(node, QStringLiteral("service provider: ") + provider);
    for (const TD80Stream &s : streams)
        D80AddRow(node, StreamTypeName(s.type) + QLatin1Char(' ') + D80Hex4(s.pid));
}

// The position is counted from 1, so callers pass their loop index plus one.
QString D80ProgramCaption(int position, const QString &name)
{
    return QString::asprintf(TextUtf8(TextId::ProgramFmt), position, name.toUtf8().constData());
}

void D80DeleteChildren(QTreeWidgetItem *node)
{
    // takeChildren detaches the rows and hands them over, and deleting each one also frees its own
    // subtree. Pointers to those rows are invalid afterwards, which is why selections are kept as
    // indexes.
    qDeleteAll(node->takeChildren());
}

// The position of the selected node: its sibling index and those of its ancestors, root first.
struct D80Selection {
    // Stays false when the tree had no current item; D80Restore then selects the first root.
    bool any = false;
    // The third program under CH2 is stored as {0, 1, 2}: root 0, channel row 1, program row 2.
    std::vector<int> path;
};

D80Selection D80Remember(const QTreeWidget *tree)
{
    D80Selection s;
    QTreeWidgetItem *node = tree->currentItem();
    if (!node)
        return s;
    s.any = true;
    // Climbs from the node to its root and inserts each index at the front, which leaves the path
    // root first. A node without a parent is looked up among the top-level items instead.
    for (; node; node = node->parent()) {
        QTreeWidgetItem *parent = node->parent();
        s.path.insert(s.path.begin(), parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node));
    }
    if (s.path.size() > std::size_t(kD80SelectionDepth))
        s.path.resize(std::size_t(kD80SelectionDepth));
    return s;
}

// Walks down from the first root through the remembered indexes (an index past the last child
// takes the last child; a node without children ends the walk) and selects the node reached.
void D80Restore(QTreeWidget *tree, const D80Selection &s)
{
    QTreeWidgetItem *node = tree->topLevelItem(0);
    if (!node)
        return;
    // Starts at level 1 because the first root is already the starting point, so path[0] is not
    // used. With {0, 1, 7} and a CH2 that now has four programs, the walk goes to child 1 and then
    // to child 3, its last.
    for (std::size_t level = 1; s.any && level < s.path.size(); ++level) {
        if (node->childCount() == 0)
            break;
        node = node->child(std::min(s.path[level], node->childCount() - 1));
    }
    tree->setCurrentItem(node);
}

// Reads a hexadecimal dialog field typed without a prefix: "1FF" becomes "0x1FF" and gives 511.
// Empty, negative or too large input throws a ConversionError that names the field, so calls
// belong inside GuardConversion.
int D80DialogHex(const QString &text, int highest, const QString &what)
{
    const QString trimmed = text.trimmed();
    const int value = HexTextToInt(QStringLiteral("0x") + trimmed);
    if (trimmed.isEmpty() || value < 0 || value > highest)
        throw ConversionError(QStringLiteral("%1: '%2' is not a hexadecimal number from 0 to %3")
                                  .arg(what, text, QString::number(highest, 16).toUpper()));
    return value;
}

// Encodes a name for its field in the device record. Text that cannot be encoded, or that would be
// cut to fit, throws instead of going out shortened.
QByteArray D80NameBytes(const QString &text, const QString &what)
{
    const DeviceTextBytes bytes = EncodeDeviceText(text, panels::kD80NameField);
    if (!bytes.ok())
        throw ConversionError(what + QStringLiteral(": ") + bytes.error);
    if (bytes.cut)
        throw ConversionError(QStringLiteral("%1 is longer than %2 bytes: '%3'").arg(what).arg(panels::kD80NameField).arg(text));
    return bytes.bytes;
}

} // namespace

bool D80IsInputChNode(const QTreeWidgetItem *node)
{
    // Channel rows sit directly under the root, their programs one level lower and the detail rows
    // below those. The test looks at depth alone and so is meant for the input tree.
    return NodeLevel(node) == 1;
}

bool D80IsInputPrgNode(const QTreeWidgetItem *node)
{
    return NodeLevel(node) == 2;
}

bool D80IsOutputPrgNode(const QTreeWidgetItem *node)
{
    // Depth alone is not enough in the output tree, because the CH placeholder rows are on the
    // same level; only a D80OutputNode has a record.
    return NodeLevel(node) == 1 && D80OutputProgram(node) != nullptr;
}

// Gives null for the root, placeholders, detail rows and a null node, as the cast fails on them.
// The pointer refers to the node's own record and dies with the node at the next output refresh,
// so copy the record if it must outlive that.
const TD80Program *D80OutputProgram(const QTreeWidgetItem *node)
{
    const auto *output = dynamic_cast<const D80OutputNode *>(node);
    return output ? &output->record : nullptr;
}

int D80InputChNumber(const QTreeWidgetItem *node)
{
    return IsChNode(node) ? ChNodeNumber(node) : -1;
}

// The 64-bit result leaves room for the whole unsigned 32-bit id range as well as -1, which means
// that the node is not an input program.
qint64 D80InputPrgId(const QTreeWidgetItem *node)
{
    const auto *program = dynamic_cast<const ProgramTreeNode *>(node);
    return D80IsInputPrgNode(node) && program ? qint64(program->number()) : -1;
}

qint64 D80OutputPrgHandle(const QTreeWidgetItem *node)
{
    const TD80Program *program = D80OutputProgram(node);
    return program ? program->handle : -1;
}

qint64 D80OutputPrgNumber(const QTreeWidgetItem *node)
{
    const TD80Program *program = D80OutputProgram(node);
    return program ? program->programNumber : -1;
}

// Resets both trees to their starting rows. The channel rows must stay in order and be the root's
// only children, because a row's index is used as the zero-based channel number in the requests:
// CH1 is channel 0.
void TfmD80::buildTrees()
{
    tvInputProgram->clear();
    tvOut1Program->clear();
    QTreeWidgetItem *input = AddTreeChild(tvInputProgram, nullptr, Text(TextId::InputProgramInformation), kImagePlain);
    for (int c = 1; c <= panels::kD80InputChannels; ++c)
        AddTreeChild(tvInputProgram, input, QStringLiteral("CH%1").arg(c), kD80ImageChannel);
    QTreeWidgetItem *output = AddTreeChild(tvOut1Program, nullptr, Text(TextId::Output), kImagePlain);
    for (int c = 1; c <= kD80OutputPlaceholders; ++c)
        AddTreeChild(tvOut1Program, output, QStringLiteral("CH%1").arg(c), kD80ImageChannel);
}

// Returns false only when a list arrived and did not parse. A node that is not a channel, a Cancel
// and a list that did not come all return true and leave the rows alone.
bool TfmD80::RefreshInputChannel(QTreeWidgetItem *channelNode)
{
    if (!D80IsInputChNode(channelNode))
        return true;
    // The job is given the index, not the node, so that it holds nothing belonging to the tree.
    const int index = channelNode->parent()->indexOfChild(channelNode);
    const TDeviceJobResult<D80ListRead<panels::TVeskInputCh>> read = D80ReadListJob<panels::TVeskInputCh>(
        this, QStringLiteral("Reading the input programs of channel %1").arg(index + 1),
        [ip = GetDeviceIp(), port = GetDevicePort(), index](panels::TVeskInputCh &channel) {
            return panels::ReadInputChannelList(ip, port, index, channel);
        });
    if (!read)
        return true; // a Cancel (told) leaves the channel's nodes as they were
    // A list that does not parse leaves the channel's nodes as they were.
    if (read->fault) {
        ShowConversionError(*read->fault, this);
        return false;
    }
    // The node is looked up again by index after the job, so a tree rebuilt in the meantime does
    // not leave a stale pointer in use.
    QTreeWidgetItem *root = tvInputProgram->topLevelItem(0);
    channelNode = root && index < root->childCount() ? root->child(index) : nullptr;
    if (read->record && D80IsInputChNode(channelNode)) // nor does a list that did not come
        takeInputChannel(channelNode, *read->record);
    return true;
}

// Sends one request to the bound unit as a writing job and returns whether the job ran to its end.
// The work itself can only return true, so the presence of a result is what counts, and a Cancel
// gives false. Address and request are captured by value.
bool TfmD80::sendRequestJob(const QString &caption, const QString &action, const QString &mayHold,
                            const QByteArray &request, int timeoutMs)
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    return RunDeviceJob<bool>(this, caption, TJobWrites{ip, port, action, mayHold},
                              [ip, port, request, timeoutMs](TDeviceJobState &) {
                                  panels::SendD80Request(ip, port, request, timeoutMs);
                                  return true;
                              })
        .has_value();
}

// Replaces the rows of one channel with the given list. The node must be a channel row with its
// parent, since the caption number comes from its position; earlier pointers to programs below it
// become invalid.
void TfmD80::takeInputChannel(QTreeWidgetItem *channelNode, const panels::TVeskInputCh &channel)
{
    const int index = channelNode->parent()->indexOfChild(channelNode);
    D80DeleteChildren(channelNode);
    const int count = int(channel.programs.size());
    for (int i = 0; i < count; ++i) {
        const panels::TVeskInputProgram &p = channel.programs[std::size_t(i)];
        // The program id is stored as the node's number, and D80InputPrgId reads it back when the
        // program is selected. The image shows whether the unit already routes the program.
        ProgramTreeNode *node = AddTreeChild(nullptr, channelNode, D80ProgramCaption(i + 1, p.name),
                                             p.routed ? kImageRouted : kImageNotRouted, quint32(p.programId));
        D80AddDetailRows(node, p.programNumber, p.name, p.pmtPid, p.pcrPid, p.serviceType, p.provider, p.streams);
    }
    channelNode->setText(0, ChannelCaption(index + 1, count));
    channelNode->setExpanded(true);
}

void TfmD80::btnRefreshInputClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!node)
        return;
    // Taken before the refresh because the refresh deletes the program rows, possibly including
    // the current one.
    const D80Selection selection = D80Remember(tvInputProgram);
    // A selected program refreshes the channel it belongs to. The root or a detail row is passed
    // on as it is, and RefreshInputChannel then reads nothing.
    QTreeWidgetItem *channel = D80IsInputPrgNode(node) ? node->parent() : node;
    // Evaluated before the refresh, so the channel pointer need not be used once the job has run.
    const bool wasChannel = D80IsInputChNode(channel);
    RefreshInputChannel(channel);
    if (wasChannel)
        D80Restore(tvInputProgram, selection);
}

void TfmD80::btnRefreshInputAllClick()
{
    QTreeWidgetItem *root = tvInputProgram->topLevelItem(0);
    std::vector<int> channels;
    for (int i = 0; root && i < root->childCount(); ++i)
        if (D80IsInputChNode(root->child(i)))
            channels.push_back(i);
    // Channel after channel, each list waiting for its transfer: a job with a step a channel, whose
    // work holds only the address and the channel numbers. A list that does not parse ends the reads
    // there, as before; the lists are taken on this thread once the job is Done (a Cancel, told by
    // the runner, keeps what the tree shows).
    struct Reads
    {
        std::vector<std::optional<panels::TVeskInputCh>> lists; // by channel, up to the one not parsed
        std::optional<ConversionError> fault;                   // why the reads stopped early
    };
    const TDeviceJobResult<Reads> job = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the input programs"),
        [ip = GetDeviceIp(), port = GetDevicePort(), channels](TDeviceJobState &state) {
            Reads got;
            // A Cancel is noticed here, between two channels, before the next read begins.
            for (std::size_t i = 0; i < channels.size() && !state.Cancelled(); ++i) {
                state.Step(int(i), int(channels.size()));
                panels::TVeskInputCh channel;
                try {
                    // A channel whose list did not come still adds an empty entry. This keeps
                    // lists[i] in step with channels[i]; without it, later lists would land under
                    // the wrong channel.
                    if (panels::ReadInputChannelList(ip, port, channels[i], channel))
                        got.lists.emplace_back(std::move(channel));
                    else
                        got.lists.emplace_back(std::nullopt);
                } catch (const ConversionError &error) {
                    got.fault = error;
                    break;
                }
            }
            return got;
        });
    if (!job)
        return;
    // Remembered after the job and before any row is replaced, so it holds the row that is current
    // at that moment.
    const D80Selection selection = D80Remember(tvInputProgram);
    // The lists can be fewer than the channels: if the third channel does not parse, two entries
    // exist, and those are shown before the error is reported. Empty entries leave their channel's
    // rows unchanged.
    for (std::size_t i = 0; i < job->lists.size() && i < channels.size(); ++i)
        if (job->lists[i])
            takeInputChannel(root->child(channels[i]), *job->lists[i]);
    if (job->fault)
        ShowConversionError(*job->fault, this);
    root->setExpanded(true);
    D80Restore(tvInputProgram, selection);
}

void TfmD80::btnRefreshOutClick()
{
    const D80Selection selection = D80Remember(tvOut1Program);
    if (!tvOut1Program->topLevelItem(0))
        return;
    const TDeviceJobResult<D80ListRead<panels::TD80OutputCh>> read = D80ReadListJob<panels::TD80OutputCh>(
        this, QStringLiteral("Reading the output programs"),
        [ip = GetDeviceIp(), port = GetDevicePort()](panels::TD80OutputCh &output) {
            return panels::ReadOutputProgramList(ip, port, output);
        });
    // Fetched again after the job instead of reusing a pointer from before it.
    QTreeWidgetItem *root = tvOut1Program->topLevelItem(0);
    if (!read || !root)
        return; // a Cancel (told) leaves the programs shown as they were
    if (read->fault)
        ShowConversionError(*read->fault, this);
    // A list that did not come, or does not parse, leaves the programs shown as they were.
    if (read->record) {
        const panels::TD80OutputCh &output = *read->record;
        // Also removes the CH placeholder rows on the first successful refresh. An empty list
        // therefore leaves the root without children.
        D80DeleteChildren(root);
        for (std::size_t i = 0; i < output.programs.size(); ++i) {
            const TD80Program &p = output.programs[i];
            // The caption names the source as well, for example "News <- CH2" as the name part.
            // The node takes its own copy of the record, as the list read here goes away when the
            // handler ends.
            auto *node = new D80OutputNode(
                D80ProgramCaption(int(i) + 1, p.name + QStringLiteral(" <- CH") + QString::number(p.sourceChannel)), p);
            root->addChild(node);
            D80AddDetailRows(node, p.programNumber, p.name, p.pmtPid, p.pcrPid, p.serviceType, p.provider, p.streams);
        }
    }
    root->setExpanded(true);
    D80Restore(tvOut1Program, selection);
}

void TfmD80::btnSelectPrgClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!D80IsInputPrgNode(node))
        return;
    // Two steps up from the program is the root; the channel row's index under it is the
    // zero-based channel number sent to the unit.
    const int channel = node->parent()->parent()->indexOfChild(node->parent());
    const TJobRequestScope request;
    // The id cannot be -1 here because the node was checked above; otherwise the cast would turn
    // it into 0xFFFFFFFF.
    if (!sendRequestJob(QStringLiteral("Selecting a program"), btnSelectPrg->text(), QStringLiteral("the program selected"),
                        panels::D80SelectRequest(channel, std::uint32_t(D80InputPrgId(node)))))
        return;
    // Repeated clicks walk down the channel.
    QTreeWidgetItem *parent = node->parent();
    // Moves to the next program, from the second of five to the third, and stays put on the last.
    // This has to come before the refreshes, because the input refresh remembers the current row
    // by index and restores it.
    const int at = parent->indexOfChild(node);
    if (at + 1 < parent->childCount())
        tvInputProgram->setCurrentItem(parent->child(at + 1));
    // Both lists are read again, since a selection changes the output programs and the routed
    // marks in the input tree.
    RunStepsAsOneRequest({[this] { btnRefreshOut->click(); }, [this] { btnRefreshInputAll->click(); }});
}

void TfmD80::btnUnSelectClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    if (!D80IsOutputPrgNode(node))
        return;
    const TJobRequestScope request;
    // Removal identifies the program by its program number, whereas the modify request uses the
    // handle.
    if (!sendRequestJob(QStringLiteral("Removing a program"), btnUnSelect->text(), QStringLiteral("the program removed"),
                        panels::D80UnselectRequest(std::uint32_t(D80OutputPrgNumber(node)))))
        return;
    RunStepsAsOneRequest({[this] { btnRefreshOut->click(); }, [this] { btnRefreshInputAll->click(); }});
}

void TfmD80::btnModifPrgClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    const TD80Program *program = D80OutputProgram(node);
    if (!D80IsOutputPrgNode(node) || !program)
        return;
    // A copy, so the dialog and the later request do not depend on the node, which an output
    // refresh would delete.
    const TD80Program record = *program;

    TfrmPrgEditingV2 *dialog = programDialog();
    {
        const QSignalBlocker quiet(dialog->cbAsi_out_sel);
        dialog->cbAsi_out_sel->clear();
        // Each row carries the output number as its data: 0 for MPTS, 1 and up for the SPTS rows.
        // The record's value is matched against that data, not against the row text.
        dialog->cbAsi_out_sel->addItem(QStringLiteral("MPTS"), 0);
        for (int s = 1; s < panels::kD80OutputChoices; ++s)
            dialog->cbAsi_out_sel->addItem(QStringLiteral("SPTS %1").arg(s), s);
        dialog->cbAsi_out_sel->setCurrentIndex(IndexOfObject(dialog->cbAsi_out_sel, record.outputTs));
    }
    // Fields are filled with bare hexadecimal digits because D80DialogHex adds the prefix on the
    // way back: 256 is shown as 100 and read as 0x100.
    dialog->edtPcr_Pid->setText(QString::number(uint(record.pcrPid), 16).toUpper());
    dialog->edtPmtPid->setText(QString::number(uint(record.pmtPid), 16).toUpper());
    dialog->edtPrgNum->setText(QString::number(uint(record.programNumber), 16).toUpper());
    dialog->edtPrgName->setText(record.name);
    // The dialog can be the same instance as last time, so the previous program's cells are
    // cleared and the table is resized. Row k stands for stream k, and the conversion below relies
    // on that.
    dialog->sgPids->clear();
    dialog->sgPids->setColumnCount(2);
    dialog->sgPids->setRowCount(int(record.streams.size()));
    for (int k = 0; k < int(record.streams.size()); ++k) {
        const TD80Stream &s = record.streams[std::size_t(k)];
        dialog->sgPids->setItem(k, 0, new QTableWidgetItem(StreamTypeName(s.type)));
        dialog->sgPids->setItem(k, 1, new QTableWidgetItem(QString::number(uint(s.pid), 16).toUpper()));
    }
    if (dialog->exec() != 1)
        return;

    // Every field converts before anything is sent.
    panels::TD80PrgModify block;
    const bool converted = GuardConversion(
        [&] {
            // The row picked; a list showing no row (an output the record holds that no row is)
            // sends the record's output back as read.
            block.outputTs = std::uint8_t(SelectedObject(dialog->cbAsi_out_sel, record.outputTs));
            // The first field that throws ends the conversion, and the partly filled block is then
            // never sent.
            block.pcrPid = std::uint32_t(D80DialogHex(dialog->edtPcr_Pid->text(), kD80HighestPid, QStringLiteral("PCR PID")));
            block.pmtPid = std::uint32_t(D80DialogHex(dialog->edtPmtPid->text(), kD80HighestPid, QStringLiteral("PMT PID")));
            block.programNumber =
                std::uint32_t(D80DialogHex(dialog->edtPrgNum->text(), 0xFFFF, QStringLiteral("Program number")));
            block.name = D80NameBytes(dialog->edtPrgName->text(), QStringLiteral("Program name"));
            // The provider and service type are taken from the record, not from the dialog. The
            // provider still goes through the length check, so one that does not fit its field
            // stops the whole change.
            block.provider = D80NameBytes(record.provider, QStringLiteral("Provider"));
            block.serviceType = std::uint8_t(record.serviceType);
            // Starts from the streams as read, so their types are kept and only the PIDs are
            // replaced.
            block.streams = record.streams;
            for (int k = 0; k < int(block.streams.size()); ++k) {
                // A cell without an item counts as empty text, which D80DialogHex refuses with an
                // error.
                const QTableWidgetItem *pid = dialog->sgPids->item(k, 1);
                block.streams[std::size_t(k)].pid =
                    D80DialogHex(pid ? pid->text() : QString(), kD80HighestPid, QStringLiteral("Stream PID"));
            }
        },
        this);
    if (!converted)
        return;
    const TJobRequestScope request;
    // Only the low 16 bits of the handle go into the request: 0x12345 would be sent as 0x2345.
    if (!sendRequestJob(QStringLiteral("Modifying a program"), btnModifPrg->text(), QStringLiteral("the program modified"),
                        panels::D80ModifyRequest(record.handle & 0xFFFF, block)))
        return;
    btnRefreshOut->click();
}

void TfmD80::btnParseClick()
{
    // The configuration read, the parse and the channel read again, each waiting for the unit: a job
    // each, one request: a Cancel of one ends the Parse.
    const TJobRequestScope request;
    // Comes first so that the parse below waits for the timeout the unit currently holds.
    btnGetMux_config->click();
    if (request.Ended())
        return;
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    // With no channel row selected no parse is sent, but the refresh at the end still runs; for a
    // selected program it reads that program's channel.
    if (D80IsInputChNode(node)) {
        const int channel = node->parent()->indexOfChild(node);
        // Zero and anything above ten minutes fall back to 60000 ms, while 45000 is used as it is.
        // The upper limit also keeps the value within int.
        const int timeout = m_muxConfig.parseTimeoutMs == 0 || m_muxConfig.parseTimeoutMs > 600000
                                ? 60000
                                : int(m_muxConfig.parseTimeoutMs);
        if (!sendRequestJob(QStringLiteral("Parsing channel %1").arg(channel + 1), btnParse->text(),
                            QStringLiteral("a parse under way"), panels::D80ParseRequest(channel), timeout))
            return;
    }
    btnRefreshInput->click();
}

void TfmD80::btnGetMux_configClick()
{
    const TDeviceJobResult<std::optional<panels::TD80MuxConfig>> config =
        RunDeviceJob<std::optional<panels::TD80MuxConfig>>(
            this, QStringLiteral("Reading the mux configuration"),
            [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &) { return panels::ReadD80MuxConfig(ip, port); });
    // Without a reply, or after a Cancel, the controls and the stored values stay as they were.
    if (!config || !*config)
        return;
    m_muxConfig = **config;
    // Records which unit the values came from; btnSetMux_configClick checks this before it writes.
    m_muxConfigRead->Filled(BoundUnit());
    btnSetMux_config->setEnabled(true);
    {
        const QSignalBlocker quietEdit(edtTimeout);
        // Shown in whole seconds, so 1500 ms appears as 1. The stored value stays 1500 until the
        // field is edited.
        edtTimeout->setText(QString::number(m_muxConfig.parseTimeoutMs / 1000));
    }
    const QSignalBlocker quietBox(chkPIDMap);
    chkPIDMap->setChecked(m_muxConfig.pidMap != 0);
}

void TfmD80::btnSetMux_configClick()
{
    // Refuses the write unless the configuration was read from the unit bound now, because the
    // write sends the whole stored record and not just the field that changed.
    if (!GuardConversion(
            [this] { RequireFilled({m_muxConfigRead}, BoundUnit(), btnSetMux_config, QStringLiteral("Mux Config")); },
            this))
        return;
    // A box left as the read showed it keeps the flag read (3 stays 3).
    m_muxConfig.pidMap = decltype(m_muxConfig.pidMap)(
        TwoStateValue(chkPIDMap->isChecked(), m_muxConfig.pidMap != 0, std::int64_t(m_muxConfig.pidMap)));
    // The write waits for its answer for seconds: a job that writes, on copies.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    RunDeviceJob<bool>(this, QStringLiteral("Writing the mux configuration"),
                       TJobWrites{ip, port, btnSetMux_config->text(), QStringLiteral("the new mux configuration")},
                       [ip, port, config = m_muxConfig](TDeviceJobState &) {
                           panels::WriteD80MuxConfig(ip, port, config);
                           return true;
                       });
}

void TfmD80::chkPIDMapClick()
{
    // Goes through the button so that its state counts: click() does nothing on a disabled
    // QPushButton, and Set is disabled until a configuration has been read.
    btnSetMux_config->click();
}

void TfmD80::edtTimeoutChange()
{
    const QString text = edtTimeout->text();
    // Clearing the field to type a new number is not an error; the stored timeout stays until a
    // digit follows.
    if (text.isEmpty())
        return;
    const bool converted = GuardConversion(
        [&] {
            const qint64 seconds = StrToInt(text);
            // The limit is 4294967 seconds, because 4294967000 ms still fits in 32 unsigned bits
            // and one second more would not.
            if (seconds < 0 || seconds > qint64(std::numeric_limits<std::uint32_t>::max() / 1000))
                throw ConversionError(QStringLiteral("'%1' is out of range (0 to %2)")
                                          .arg(text)
                                          .arg(std::numeric_limits<std::uint32_t>::max() / 1000));
            m_muxConfig.parseTimeoutMs = std::uint32_t(seconds * 1000);
        },
        this);
    // Writes at once. The handler runs for each edit, so typing 45 stores 4000 ms first and then
    // 45000.
    if (converted)
        btnSetMux_config->click();
}

} // namespace orvik
