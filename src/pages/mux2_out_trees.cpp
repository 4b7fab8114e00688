// The "CH Parameters " tab of the two-output multiplexer page: the input and output trees of the
// eight channels, the program selection and the program record.

#include "editors/programs/about_box3.h"
#include "editors/programs/program_tree.h"
#include "pages/core/mux2_programs.h"
#include "pages/mux2_out_page.h"
#include "pages/page_host.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik::pages {

namespace {

// ReadMuxProgramLists swaps this image for kMux2TreeReadImage on an input channel whose table
// holds programs and on an output channel with at least one routed program.
constexpr int kMux2TreeChannelImage = 3;
constexpr int kMux2TreeReadImage = 7;
constexpr int kMux2TreeRowImage = 0;

// Pads to four digits with zeros, so 0x1FF gives "01FF". The whole result is upper-cased, which is
// why callers put the "0x" in front themselves.
QString mux2Hex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Builds one root with the channel nodes CH1 to the last channel under it. Later code looks these
// nodes up by channel number and only changes their captions, images and children, so they must
// all exist from the start.
QTreeWidget *mux2MakeTree(QWidget *parent, const char *name, const QString &rootText)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    ProgramTreeNode *root = AddTreeChild(tree, nullptr, rootText, 0);
    for (int c = 1; c <= kMux2ChannelCount; ++c)
        AddTreeChild(tree, root, QStringLiteral("CH%1").arg(c), kMux2TreeChannelImage);
    return tree;
}

QRadioButton *mux2Radio(QWidget *parent, const char *name, const QString &caption)
{
    auto *radio = new QRadioButton(caption, parent);
    radio->setObjectName(QLatin1String(name));
    return radio;
}

// Read-only, because these boxes only show CA values that came from the unit; nothing reads them
// back.
QLineEdit *mux2CaEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

void mux2SetImage(QTreeWidgetItem *node, int image)
{
    // A node that is not a ProgramTreeNode carries no image of this kind and is left as it is.
    if (ProgramTreeNode *own = ProgramTreeNode::from(node))
        own->setImage(image);
}

void mux2AddRow(QTreeWidgetItem *parent, const QString &text)
{
    // The new row belongs to its parent item, which deletes it together with its other children.
    parent->addChild(new ProgramTreeNode(text, kMux2TreeRowImage));
}

QString mux2StreamKindName(int kind)
{
    // The numbers are MPEG-2 stream types: 1 and 2 are video, 3 and 4 audio. Any other value is
    // shown as two hexadecimal digits, so 27 becomes "type:0x1B".
    switch (kind) {
    case 1:
    case 2: return QStringLiteral("VideoPid");
    case 3:
    case 4: return QStringLiteral("AudioPid");
    case 5: return QStringLiteral("private sections");
    case 6: return QStringLiteral("pes private");
    default: return QString::asprintf("type:0x%2.2X", unsigned(kind));
    }
}

// A program node of the multiplexer's trees: the caption, the program's index as data and its rows.
ProgramTreeNode *addMuxProgramNode(QTreeWidgetItem *channelNode, int image, const TPrgInfo &record, int number)
{
    // Decoded once and used for both the caption and the name row. It is handed to asprintf as
    // UTF-8, which is what QString expects for %s, so the translated formats must keep their
    // conversions in the same order and of the same type.
    const QString name = DecodeDeviceText(record.nameText());
    // Two different numbers go in here: the caption shows the caller's number, while record.index
    // becomes the node's data. The click handlers take that data as the zero-based program index
    // into the channel's list, so it must not be replaced by the caption number.
    auto *node = new ProgramTreeNode(
        QString::asprintf(TextUtf8(TextId::ProgramFmt), number, name.toUtf8().constData()), image, record.index);
    channelNode->addChild(node);
    mux2AddRow(node, QString::asprintf(TextUtf8(TextId::PrgNumFmt), unsigned(record.programNumber)));
    mux2AddRow(node, QString::asprintf(TextUtf8(TextId::PrgNameFmt), name.toUtf8().constData()));
    mux2AddRow(node, QStringLiteral("PMT PID: 0x") + mux2Hex4(record.pmtPid));
    mux2AddRow(node, QStringLiteral("PCR PID: 0x") + mux2Hex4(record.pcrPid));
    // The count comes from the record, so it is limited to the size of the arrays before they are
    // indexed. The ECM loop below does the same.
    for (int s = 0; s < std::min<int>(record.esCount, TPrgInfo::kMaxStreams); ++s)
        mux2AddRow(node, mux2StreamKindName(record.esTypes[std::size_t(s)]) + QStringLiteral(" 0x")
                             + mux2Hex4(record.esPids[std::size_t(s)]));
    for (int e = 0; e < std::min<int>(record.ecmCount, TPrgInfo::kMaxEcm); ++e)
        mux2AddRow(node, QStringLiteral("EcmPid 0x") + mux2Hex4(record.ecmPids[std::size_t(e)]));
    return node;
}

// Filter 10000: every program, image 4 when routed, else 6; another filter: the programs whose
// routing byte equals it, image 0.
void listMuxChannelPrograms(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int filter)
{
    int added = 0;
    // The nodes are appended, so the caller empties the channel node first; otherwise each read
    // would add its programs once more.
    const int count = std::min<int>(int(list.count), TPrgInfoList::kMaxPrograms);
    for (int i = 0; i < count; ++i) {
        const TPrgInfo &record = list.prg[std::size_t(i)];
        // The caption number is the position in the channel's table, not in the tree. With routing
        // bytes 0, 1, 0, 1 and filter 1, the tree shows programs 2 and 4, and the channel caption
        // counts 2.
        if (filter == 10000)
            addMuxProgramNode(channelNode, record.routing ? kImageRouted : kImageNotRouted, record, i + 1);
        else if (record.routing == filter)
            addMuxProgramNode(channelNode, kImagePlain, record, i + 1);
        else
            continue;
        ++added;
    }
    channelNode->setText(0, ChannelCaption(channel, added));
}

void mux2FillCaEdits(const TCaList &ca, QLineEdit *emm1, QLineEdit *id1, QLineEdit *emm2, QLineEdit *id2)
{
    // Boxes of a CA row that is not there are left alone: with a count of 1 the second pair keeps
    // its text. A caller that needs them empty clears them first, as BitBtn3Click does.
    if (ca.count >= 1) {
        emm1->setText(mux2Hex4(ca.emmPid[0]));
        id1->setText(mux2Hex4(ca.caSystemId[0]));
    }
    if (ca.count >= 2) {
        emm2->setText(mux2Hex4(ca.emmPid[1]));
        id2->setText(mux2Hex4(ca.caSystemId[1]));
    }
}

void mux2SetExpandedBelow(QTreeWidgetItem *node, int depth, int level)
{
    // The root has depth 0. Level 1 opens only the root and shows the channels, level 2 also opens
    // the channels and shows the programs, and level 3 opens the programs and shows their rows.
    node->setExpanded(depth < level);
    for (int i = 0; i < node->childCount(); ++i)
        mux2SetExpandedBelow(node->child(i), depth + 1, level);
}

// A PID typed in the program dialog: hexadecimal, 13 bits.
std::uint16_t mux2DialogPid(const QLineEdit *edit, const char *what)
{
    const int value = HexTextToInt(edit->text());
    // A wider value would run into the three kind bits that BitBtn11Click packs above the PID.
    // 1FFF passes and 2000 raises, so the call must stand inside a GuardConversion.
    if (value < 0 || value > 0x1FFF)
        throw ConversionError(QStringLiteral("%1 '%2' is out of range (0 to 1FFF)").arg(QLatin1String(what), edit->text()));
    return std::uint16_t(value);
}

// The program number read back from a remote-read caption "Prg<n>   <name>"; 0 when there is none.
int mux2CaptionNumber(const QString &caption)
{
    if (!caption.startsWith(QLatin1String("Prg")))
        return 0;
    int number = 0;
    // Reads digits up to the first other character: "Prg12   News" gives 1, then 12, and stops at
    // the space. The caption that ReadMuxProgramLists builds must keep this form.
    for (qsizetype i = 3; i < caption.size() && caption[i].isDigit(); ++i)
        number = number * 10 + caption[i].digitValue();
    return number;
}

} // namespace

QWidget *TMux2OutPage::buildChannelTrees()
{
    // TabSheetChannels must exist by now; this function only fills it and hands it back.
    auto *layout = new QVBoxLayout(TabSheetChannels);
    auto *columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    // Builds one tree with its layer buttons and CA boxes. The members are passed by reference or
    // by address, because the lambda creates the widgets and stores them in the page's own
    // pointers.
    auto makeColumn = [&](QTreeWidget *&tree, const char *treeName, const QString &root,
                          std::array<std::pair<QRadioButton **, const char *>, 3> radios,
                          std::array<std::pair<QLineEdit **, const char *>, 4> edits) {
        auto *column = new QVBoxLayout;
        tree = mux2MakeTree(TabSheetChannels, treeName, root);
        column->addWidget(tree, 1);
        auto *layerRow = new QHBoxLayout;
        auto *group = new QWidget(TabSheetChannels); // the radios of one tree exclude each other only
        group->setLayout(layerRow);
        for (int level = 1; level <= 3; ++level) {
            QRadioButton *&radio = *radios[std::size_t(level - 1)].first;
            radio = mux2Radio(group, radios[std::size_t(level - 1)].second, QStringLiteral("Layer%1").arg(level));
            layerRow->addWidget(radio);
            // The click handler outlives this lambda, so it holds the tree pointer and the level
            // by value.
            QTreeWidget *target = tree;
            // The clicked signal comes from the operator only. The setChecked on Layer1 below does
            // not emit it, so building the page does not expand or collapse the tree.
            connect(radio, &QRadioButton::clicked, this, [target, level] { ShowTreeLayer(target, level); });
        }
        (*radios[0].first)->setChecked(true);
        column->addWidget(group);
        auto *form = new QFormLayout;
        // The boxes must be passed in this order, EMM PID before CA system id for each row. The
        // argument order of mux2FillCaEdits follows the same pattern.
        const std::array<const char *, 4> labels{"EMM PID1:0x", "CASystemID1:0x", "EMM PID2:0x", "CASystemID2:0x"};
        for (std::size_t i = 0; i < edits.size(); ++i) {
            *edits[i].first = mux2CaEdit(TabSheetChannels, edits[i].second);
            form->addRow(QLatin1String(labels[i]), *edits[i].first);
        }
        column->addLayout(form);
        columns->addLayout(column, 1);
    };
    // The position in the list decides the layer, not the number in the button's name:
    // RadioButton26 is Layer3 here, while RadioButton25 is Layer1 of the output tree.
    makeColumn(TreeView2, "TreeView2", QStringLiteral("Input Information"),
               {{{&RadioButton23, "RadioButton23"}, {&RadioButton24, "RadioButton24"}, {&RadioButton26, "RadioButton26"}}},
               {{{&Edit90, "Edit90"}, {&Edit91, "Edit91"}, {&Edit98, "Edit98"}, {&Edit99, "Edit99"}}});
    auto *middle = new QVBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("Input"), TabSheetChannels);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("Select"), TabSheetChannels);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn5 = new QPushButton(TabSheetChannels);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    BitBtn5->setToolTip(QStringLiteral("Take the program out of the output"));
    BitBtn45 = new QPushButton(QStringLiteral("Output"), TabSheetChannels);
    BitBtn45->setObjectName(QStringLiteral("BitBtn45"));
    BitBtn11 = new QPushButton(QStringLiteral("Edit"), TabSheetChannels);
    BitBtn11->setObjectName(QStringLiteral("BitBtn11"));
    middle->addStretch(1);
    for (QPushButton *button : {BitBtn3, BitBtn4, BitBtn5, BitBtn45, BitBtn11})
        middle->addWidget(button);
    middle->addStretch(1);
    columns->addLayout(middle);
    makeColumn(TreeView3, "TreeView3", QStringLiteral("Outpu Information"),
               {{{&RadioButton25, "RadioButton25"}, {&RadioButton27, "RadioButton27"}, {&RadioButton28, "RadioButton28"}}},
               {{{&Edit88, "Edit88"}, {&Edit89, "Edit89"}, {&Edit100, "Edit100"}, {&Edit101, "Edit101"}}});

    connect(BitBtn3, &QPushButton::clicked, this, &TMux2OutPage::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TMux2OutPage::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TMux2OutPage::BitBtn5Click);
    connect(BitBtn45, &QPushButton::clicked, this, &TMux2OutPage::BitBtn45Click);
    connect(BitBtn11, &QPushButton::clicked, this, &TMux2OutPage::BitBtn11Click);
    return TabSheetChannels;
}

void TMux2OutPage::ShowTreeLayer(QTreeWidget *tree, int level)
{
    // The whole layout hangs under a single root item, so handling the first top-level item covers
    // the tree.
    if (QTreeWidgetItem *root = tree->topLevelItem(0))
        mux2SetExpandedBelow(root, 0, level);
    tree->viewport()->update();
}

void TMux2OutPage::BitBtn3Click()
{
    // The output boxes are emptied along with the input ones, and this happens before the
    // selection is checked. Only the four input boxes are filled again at the end; the output ones
    // wait for the next output read.
    for (QLineEdit *edit : {Edit88, Edit89, Edit90, Edit91, Edit98, Edit99, Edit100, Edit101})
        edit->clear();
    QTreeWidgetItem *node = TreeView2->currentItem();
    if (!IsChNode(node)) {
        ShowMessageBox(this, Text(TextId::PleaseSelectChannelNumber), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The number is kept rather than the node, since the tree may change while the job runs. The
    // node is looked up again afterwards.
    const int c = ChNodeNumber(node);
    // The table may take the typed time-out (minutes): a device job on copies, taken only once it is
    // Done for the unit it began with; after a Cancel the channel keeps what it showed.
    const TDeviceJobResult<std::optional<QByteArray>> read = RunDeviceJob<std::optional<QByteArray>>(
        this, QStringLiteral("Reading the input programs of CH%1").arg(c),
        [ip = m_host.SelectedIp(), port = m_host.SelectedPort(), c, timeoutMs = MuxInputTimeout](TDeviceJobState &) {
            return ReadMux2InputPrograms(ip, port, c, timeoutMs);
        });
    if (!read || !(node = ChNodeByNumber(TreeView2, c)))
        return;
    // Without a reply the records stay: the selection table keeps their routing. A table not read
    // whole (no count, an entry cut, fewer program numbers than entries, channel 1's CA block
    // missing) changes nothing, is told, and the channel counts as not read: no write carries it.
    TPrgInfoList &list = m_programs->channel(c);
    const std::optional<QByteArray> &reply = *read;
    // This leads to three outcomes: a whole table is shown and marked as read, a faulty one marks
    // the channel as not read, and no reply at all touches neither the tree nor the channel's read
    // state.
    const PrgTableFault fault = reply ? ParseMux2ProgramTable(*reply, c, list, m_programs->inputCa)
                                      : PrgTableFault::Empty;
    const bool whole = fault == PrgTableFault::None;
    if (reply && !whole) {
        m_channelLists[std::size_t(c - 1)]->Clear();
        TellPrgTableNotTaken({m_host.SelectedIp(), m_host.SelectedPort(), QStringLiteral("CH Parameters"),
                              BitBtn3->text(), QStringLiteral("input programs of CH%1").arg(c)},
                             fault);
    } else if (!reply) {
        // Only the count drops to zero. The records behind it stay in place, as do the nodes
        // already in the tree.
        list.count = 0;
    }
    if (whole) {
        // The unit's address, port and channel number form the key. changeSelection and
        // BitBtn11Click ask for exactly this key, so a list read from another unit or for another
        // channel does not pass there.
        m_channelLists[std::size_t(c - 1)]->Filled({m_host.SelectedIp(), m_host.SelectedPort(), QByteArray::number(c)});
        ClearNodeChildren(node);
        listMuxChannelPrograms(list, node, c, 10000);
        node->setExpanded(true);
    }
    // Runs in every case that gets this far, because the boxes were emptied at the start. When
    // nothing new was taken, the CA values held from before are shown again.
    mux2FillCaEdits(m_programs->inputCa, Edit90, Edit91, Edit98, Edit99);
}

void TMux2OutPage::BitBtn45Click()
{
    // The output view of every channel, up to its time-out each: a job. The reads stop at the first
    // channel that does not answer; that channel and the ones after it keep their lists.
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    // No value means cancelled. A vector shorter than the channel count means a channel stayed
    // silent: five views say that CH6 did not answer. The index counts from 0 and the channels
    // from 1.
    const std::optional<std::vector<QByteArray>> views = RunDeviceReadsUntilSilent(
        this, QStringLiteral("Reading the output programs"), kMux2ChannelCount,
        [ip, port, timeoutMs = OutputViewTimeoutMs](int index) { return ReadMux2OutputView(ip, port, index + 1, timeoutMs); });
    if (!views)
        return; // cancelled: every list stays as it was
    // A table not read whole (no count, an entry cut, fewer program numbers than entries, channel
    // 1's CA block missing) ends the lists taken like a silent channel: the lists of the channels
    // before it are parsed apart and taken only then. That channel counts as not read.
    std::vector<TPrgInfoList> lists;
    // A working copy for the parser. The page's own CA list is replaced only at the end, together
    // with the program lists.
    TCaList outputCa = m_programs->outputCa;
    PrgTableFault fault = PrgTableFault::None;
    for (const QByteArray &view : *views) {
        TPrgInfoList list;
        // The lists taken so far give the channel number: with two already stored, this view is
        // the one of CH3.
        fault = ParseMux2ProgramTable(view, int(lists.size()) + 1, list, outputCa);
        if (fault != PrgTableFault::None)
            break;
        lists.push_back(list);
    }
    const int taken = int(lists.size());
    // Fewer lists than views means that parsing stopped at a faulty table. If the third of eight
    // views is bad, taken is 2, entry 2 of m_channelLists is cleared and the message names CH3.
    if (taken < int(views->size())) {
        m_channelLists[std::size_t(taken)]->Clear();
        TellPrgTableNotTaken({ip, port, QStringLiteral("CH Parameters"), BitBtn45->text(),
                              QStringLiteral("output programs of CH%1 (the lists from CH%1 on were kept)").arg(taken + 1)},
                             fault);
    } else if (int(views->size()) < kMux2ChannelCount)
        ShowMessageBox(this,
                       QStringLiteral("The output programs of CH%1 did not come; the lists from CH%1 on were left as "
                                      "they were.")
                           .arg(views->size() + 1),
                       QString(), QMessageBox::Ok, QMessageBox::Warning);
    for (int c = 1; c <= taken; ++c) {
        QTreeWidgetItem *node = ChNodeByNumber(TreeView3, c);
        TPrgInfoList &list = m_programs->channel(c);
        // The input and output reads share one list per channel, so this replaces what
        // BitBtn3Click stored. It happens even when the tree has no node for the channel, since
        // the selection table is built from the lists and not from the tree.
        list = lists[std::size_t(c - 1)];
        m_channelLists[std::size_t(c - 1)]->Filled({ip, port, QByteArray::number(c)});
        if (!node)
            continue;
        ClearNodeChildren(node);
        // Filter 1 keeps only the programs routed to the output. The list itself still holds all
        // of them, so program indexes stay valid.
        listMuxChannelPrograms(list, node, c, 1);
        node->setExpanded(true);
    }
    m_programs->outputCa = outputCa;
    mux2FillCaEdits(m_programs->outputCa, Edit88, Edit89, Edit100, Edit101);
    if (QTreeWidgetItem *root = TreeView3->topLevelItem(0))
        root->setExpanded(true);
}

bool TMux2OutPage::changeSelection(int channel, int program, std::uint8_t routing, const QString &action)
{
    // The table has a byte for the first 32 programs of a channel only.
    if (program < 0 || program >= kMux2SelectionPrograms) {
        // The index counts from 0 and the message from 1: index 32 is the first one refused and is
        // reported as program 33.
        ShowMessageBox(this,
                       QStringLiteral("Program %1 of CH%2 cannot be routed: only programs 1 to %3 of a channel can.")
                           .arg(program + 1)
                           .arg(channel)
                           .arg(kMux2SelectionPrograms),
                       QString(), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // The table carries the routing of every channel: each must come from the selected unit.
    if (!GuardConversion(
            [&] {
                // One channel missing is enough to stop the write. Either a complete Output read
                // or an Input read of each channel must have come first, all from the unit now
                // selected.
                for (int c = 1; c <= kMux2ChannelCount; ++c)
                    RequireFilled({m_channelLists[std::size_t(c - 1)]},
                                  {m_host.SelectedIp(), m_host.SelectedPort(), QByteArray::number(c)}, BitBtn4,
                                  QStringLiteral("CH Parameters"));
            },
            this))
        return false;
    // The table starts from the routing in the lists and then gets the one change. The lists are
    // not touched yet, so a failed write leaves them showing the unit's old routing.
    PrgSelectionTable = BuildMux2SelectionTable(*m_programs);
    // Each channel owns a block of 32 bytes. The fifth program of CH3 has index 4 and lands at (3
    // - 1) * 32 + 4 = 68.
    PrgSelectionTable[std::size_t((channel - 1) * kMux2SelectionPrograms + program)] = routing;
    // The table, then the channel's output applied, each waiting up to its time-out: a job that
    // writes, on copies. A table the unit did not echo ends it with nothing changed; once it went
    // the program's routing is the unit's, a Cancel during the apply included. The unit's answer to
    // the apply is not examined.
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    // The page can be destroyed while the job runs. The callback and the code after the job test
    // this pointer before they touch a member.
    const QPointer<TMux2OutPage> self(this);
    const TWriteSteps steps{
        {QStringLiteral("program selection"),
         [ip, port, table = PrgSelectionTable, timeoutMs = SelectionTimeoutMs] {
             return WriteMux2Selection(ip, port, table, timeoutMs);
         },
         [self, channel, program, routing] {
             if (!self)
                 return;
             self->m_programs->channel(channel).prg[std::size_t(program)].routing = routing;
             // Only the input tree is corrected here. The output tree is rebuilt by the
             // BitBtn45Click that follows a complete job.
             mux2SetImage(PrgNodeAt(self->TreeView2, channel, program), routing ? kImageRouted : kImageNotRouted);
         }},
        {QStringLiteral("output of CH%1").arg(channel), [ip, port, channel, timeoutMs = SelectionTimeoutMs] {
             ApplyMux2Output(ip, port, channel, timeoutMs);
             return true;
         }}};
    // The order of the two tests matters little, but both must come before any member is used
    // again: a finished job does not prove that the page still exists.
    if (!RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the program selection"),
                                   {ip, port, action, QStringLiteral("the routing of program %1 of CH%2").arg(program + 1).arg(channel)},
                                   steps, QStringLiteral("CH Parameters"))
        || !self)
        return false;
    if (Pause)
        Pause(100);
    else
        PauseThread(100);
    // Reads the unit's view back, which replaces the lists and rebuilds the output tree. The
    // result of that read does not change the return value, since the write itself went through.
    BitBtn45Click();
    return true;
}

void TMux2OutPage::BitBtn4Click()
{
    QTreeWidgetItem *node = TreeView2->currentItem();
    if (!IsPrgNode(node)) {
        ShowMessageBox(this, Text(TextId::PleaseSelectProgramNumber), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Channel and program are taken out as numbers before the job, because the node may be gone
    // once it returns.
    const int a = ChNodeNumber(node->parent());
    const int p = PrgNodeData(node);
    if (!changeSelection(a, p, 1, BitBtn4->text()) || !(node = PrgNodeAt(TreeView2, a, p)))
        return;
    TreeView2->viewport()->update();
    QTreeWidgetItem *parent = node->parent();
    // Moves on to the next program, so pressing Select repeatedly routes the programs of a channel
    // one after another. At the last program the selection stays where it is.
    const int at = parent->indexOfChild(node);
    if (at + 1 < parent->childCount())
        TreeView2->setCurrentItem(parent->child(at + 1));
    TreeView2->setFocus();
}

void TMux2OutPage::BitBtn5Click()
{
    QTreeWidgetItem *node = TreeView3->currentItem();
    if (!IsPrgNode(node)) {
        ShowMessageBox(this, Text(TextId::PleaseSelectProgramNumber), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const int a = ChNodeNumber(node->parent());
    const int p = PrgNodeData(node);
    // After a success the output tree has been rebuilt, so the node read above must not be used
    // below this line.
    if (!changeSelection(a, p, 0, QStringLiteral("Take out")))
        return;
    TreeView3->setFocus();
    // The program taken out is still listed in the input tree, where its image has changed to not
    // routed.
    TreeView2->viewport()->update();
}

TAboutBox3 *TMux2OutPage::programDialog()
{
    // The window's dialog is preferred. Without a provider, or when it returns null, the page uses
    // its own.
    if (TAboutBox3 *shared = ProgramDialog ? ProgramDialog() : nullptr)
        return shared;
    // Made on first use and then kept. The page is its parent as well, but members are destroyed
    // before the QWidget base deletes its children, so the dialog is deleted only once.
    if (!m_ownProgramDialog)
        m_ownProgramDialog = std::make_unique<TAboutBox3>(this);
    return m_ownProgramDialog.get();
}

void TMux2OutPage::BitBtn11Click()
{
    QTreeWidgetItem *node = TreeView3->currentItem();
    if (!IsPrgNode(node)) {
        ShowMessageBox(this, Text(TextId::PleaseSelectProgramNumber), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const int a = ChNodeNumber(node->parent());
    const int p = PrgNodeData(node);
    // The index comes from the tree node's data and is used on the record array below, so it is
    // checked first.
    if (p < 0 || p >= TPrgInfoList::kMaxPrograms)
        return;
    // The record starts from the program as read from the selected unit.
    if (!GuardConversion(
            [&] {
                RequireFilled({m_channelLists[std::size_t(a - 1)]},
                              {m_host.SelectedIp(), m_host.SelectedPort(), QByteArray::number(a)}, BitBtn11,
                              QStringLiteral("CH Parameters"));
            },
            this))
        return;
    // The dialog works on a copy. The stored list changes only when the output is read again after
    // the record was sent.
    TPrgInfo copy = m_programs->channel(a).prg[std::size_t(p)];
    const TCaList &ca = m_programs->outputCa;
    // The record carries 12 CA rows at most.
    if (a == 1 && ca.count > kMux2RecordMaxCaRows) {
        ShowMessageBox(this,
                       QStringLiteral("The output holds %1 CA rows; a program record carries %2 at most.")
                           .arg(ca.count)
                           .arg(kMux2RecordMaxCaRows),
                       QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }

    TAboutBox3 *dialog = programDialog();
    QList<QLineEdit *> edits{dialog->edtPrgName, dialog->edtPrgNum,  dialog->edtPmt_Pid, dialog->edtPcr_Pid,
                             dialog->edtVideoPid, dialog->edtEcm1Pid, dialog->edtEcm2Pid};
    for (QLineEdit *audio : dialog->edtAudioPid)
        edits << audio;
    // The dialog may be shared and still hold the previous program's texts. Boxes without a
    // matching stream or ECM are not filled below, so they have to be emptied here.
    for (QLineEdit *edit : edits)
        edit->clear();
    const int streams = std::min<int>(copy.esCount, TPrgInfo::kMaxStreams);
    dialog->edtPrgName->setText(DecodeDeviceText(copy.nameText()));
    dialog->edtPrgNum->setText(mux2Hex4(copy.programNumber));
    dialog->edtPmt_Pid->setText(mux2Hex4(copy.pmtPid));
    dialog->edtPcr_Pid->setText(mux2Hex4(copy.pcrPid));
    // Streams go to the boxes by position, not by type: the first to the video box, the following
    // ones to the audio boxes until those run out. Saving reads them back in the same order.
    if (streams >= 1)
        dialog->edtVideoPid->setText(mux2Hex4(copy.esPids[0]));
    for (int i = 1; i <= TAboutBox3::kAudioCount && streams > i; ++i)
        dialog->edtAudioPid[i - 1]->setText(mux2Hex4(copy.esPids[std::size_t(i)]));
    if (copy.ecmCount >= 1)
        dialog->edtEcm1Pid->setText(mux2Hex4(copy.ecmPids[0]));
    if (copy.ecmCount >= 2)
        dialog->edtEcm2Pid->setText(mux2Hex4(copy.ecmPids[1]));
    // 1 is QDialog::Accepted; any other result leaves everything unchanged.
    if (dialog->exec() != 1)
        return;

    Mux2RawEntry entry;
    std::uint16_t number = 0;
    // The fields convert one after another and the first bad one raises, which leaves the entry
    // and the copy half filled. Both are local and are dropped by the return below.
    const bool converted = GuardConversion(
        [&] {
            entry.pmtPid = mux2DialogPid(dialog->edtPmt_Pid, "PMT PID");
            entry.pcrPid = mux2DialogPid(dialog->edtPcr_Pid, "PCR PID");
            for (int k = 0; k < kMux2EntryStreams; ++k) {
                const QLineEdit *edit = k == 0 ? dialog->edtVideoPid : dialog->edtAudioPid[k - 1];
                // The stream's type is not shown in the dialog, so it is carried over from the
                // record by position. Three bits are left for it above the PID, and a position
                // beyond the record's streams gets kind 0.
                const int kind = k < streams ? copy.esTypes[std::size_t(k)] & 0x07 : 0;
                // Kind and PID share one 16-bit word: kind 4 with PID 0101 gives 0x8000 | 0x0101 =
                // 0x8101. ReadMuxProgramLists takes the word apart in the same way.
                entry.streams[std::size_t(k)] = std::uint16_t((kind << 13) | mux2DialogPid(edit, k == 0 ? "Video PID" : "Audio PID"));
            }
            const int value = HexTextToInt(dialog->edtPrgNum->text());
            if (value < 0 || value > 0xFFFF)
                throw ConversionError(QStringLiteral("'%1' is out of range (0 to FFFF)").arg(dialog->edtPrgNum->text()));
            number = std::uint16_t(value);
            // An ECM box is read only when the program already had that ECM; the dialog changes
            // existing ECM PIDs and does not add new ones.
            for (int k = 0; k < 2; ++k)
                if (copy.ecmCount > k)
                    copy.ecmPids[std::size_t(k)] = mux2DialogPid(k == 0 ? dialog->edtEcm1Pid : dialog->edtEcm2Pid, "ECM PID");
        },
        this);
    if (!converted)
        return;
    const DeviceTextBytes name = EncodeDeviceText(dialog->edtPrgName->text(), kMux2EntryNameBytes);
    // A name too long for its field is refused rather than shortened, so the operator decides how
    // to abbreviate it.
    if (!name.ok() || name.cut) {
        ShowMessageBox(this, name.message(), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    entry.name = name.bytes;
    // The program was picked in the output tree, so its record has to keep it routed.
    entry.routing = 1;

    std::vector<Mux2CaRecordRow> rows;
    if (a == 1) {
        // Row k pairs the output's CA system k with the program's ECM k. With three CA rows and
        // two ECMs, the third row carries ECM PID 0.
        for (int k = 0; k < ca.count; ++k)
            rows.push_back({ca.caSystemId[std::size_t(k)], ca.emmPid[std::size_t(k)], copy.scrambled,
                            k < copy.ecmCount ? copy.ecmPids[std::size_t(k)] : std::uint16_t(0)});
    }
    // The record counts programs from 1, the tree data from 0. When no record can be built or the
    // send fails, the trees stay as they are.
    const auto record = Mux2ProgramRecord(a, p + 1, entry, number, rows);
    if (!record || !SendMux2ProgramRecord(m_host.SelectedIp(), m_host.SelectedPort(), *record))
        return;
    TreeView3->setFocus();
    // The read that follows replaces the program nodes, so the selection moves to the channel
    // node, which survives it.
    TreeView3->setCurrentItem(ChNodeByNumber(TreeView3, a));
    BitBtn45Click();
}

void TMux2OutPage::ClearOutputChannelNodes()
{
    // Only the programs go; the channel nodes keep their caption and image. ReadMuxProgramLists
    // appends to these nodes, so it relies on this having been done.
    for (int c = 1; c <= kMux2ChannelCount; ++c)
        ClearNodeChildren(ChNodeByNumber(TreeView3, c));
}

void TMux2OutPage::ReadMuxProgramLists()
{
    // The eight output views run as a device job with a step a channel (Cancel ends it and changes
    // nothing); the trees change here, and only while the window shows the unit that was read.
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    const std::optional<std::vector<QByteArray>> views = RunDeviceReadsUntilSilent(
        this, QStringLiteral("Reading the output programs"), kMux2ChannelCount, [ip, port](int index) {
            // This read uses its own fixed time-out and passes an expected reply size, unlike the
            // Output button, which uses OutputViewTimeoutMs.
            return ReadMux2OutputView(ip, port, index + 1, kMux2RemoteViewTimeoutMs, kMux2RemoteViewReplySize);
        });
    if (!views)
        return;
    // The operator may have selected another unit while the job ran. The views would then appear
    // under the wrong unit, so they are dropped and the operator is told.
    if (m_host.SelectedIp() != ip || m_host.SelectedPort() != port) {
        TellResultNotApplied(this, {ip, port, 0}, QStringLiteral("Reading the output programs"));
        return;
    }
    // A view not read whole (an entry cut, fewer program numbers than entries, channel 1's CA block
    // missing) shows nothing of its channel, and is told once for all such channels.
    TPrgTablesNotTaken notTaken({ip, port, QStringLiteral("CH Parameters"), QStringLiteral("Remote load")},
                                QStringLiteral("output programs"));
    for (int k = 1; k <= kMux2ChannelCount; ++k) {
        // A silent channel ends the load here. Channels already shown stay, and any faulty tables
        // collected so far are reported before leaving.
        if (k > int(views->size())) {
            notTaken.tell();
            return;
        }
        const QByteArray *reply = &(*views)[std::size_t(k - 1)];
        // The table starts after three leading bytes, and its first byte is the entry count. A
        // reply of three bytes or fewer has no count and is treated as empty.
        const PrgTableFault fault = reply->size() > 3 ? ParsePrgTable(QByteArrayView(*reply).sliced(3),
                                                                      PrgTableForm::FixedRecords, quint32(k))
                                                            .fault
                                                      : PrgTableFault::Empty;
        notTaken.add(k, fault);
        if (fault != PrgTableFault::None)
            continue;
        // The cast matters because char may be signed: a count of 200 would otherwise be read as
        // -56.
        const int n = reply->size() > 3 ? std::uint8_t(reply->at(3)) : 0;
        const Mux2OutputView view = ParseMux2OutputView(*reply, k);
        QTreeWidgetItem *input = ChNodeByNumber(TreeView2, k);
        QTreeWidgetItem *output = ChNodeByNumber(TreeView3, k);
        // The input channel is marked as soon as the unit lists any program, even if none of them
        // is routed.
        if (n != 0)
            mux2SetImage(input, kMux2TreeReadImage);
        // The CA rows and their columns may be shorter than the entry list. A missing cell reads
        // as 0, which the code below takes as not scrambled or no ECM.
        auto caFlag = [&](std::size_t row, std::size_t e) -> std::uint8_t {
            return row < view.caRows.size() && e < view.caRows[row].scrambled.size() ? view.caRows[row].scrambled[e] : 0;
        };
        auto caEcm = [&](std::size_t row, std::size_t e) -> std::uint16_t {
            return row < view.caRows.size() && e < view.caRows[row].ecmPids.size() ? view.caRows[row].ecmPids[e] : 0;
        };
        int routed = 0;
        bool caShown = false;
        for (std::size_t e = 0; e < view.entries.size() && output; ++e) {
            const Mux2RawEntry &entry = view.entries[e];
            if (entry.routing == 0)
                continue;
            if (routed++ == 0)
                mux2SetImage(output, kMux2TreeReadImage);
            // The caption takes only the first 14 bytes of the name; the full name follows as a
            // row. The number is the position in the table, and the loop at the end reads it back
            // from this text, so prefix and digits must stay together.
            auto *program = new ProgramTreeNode(QStringLiteral("Prg%1   ").arg(e + 1) + DecodeDeviceText(entry.name.left(14)));
            output->addChild(program);
            if (routed == 1)
                output->setExpanded(true);
            auto addHex = [&](const QString &label, std::uint16_t value) {
                if (value != 0)
                    mux2AddRow(program, label + mux2Hex4(value));
            };
            mux2AddRow(program, QStringLiteral("PrgName:") + DecodeDeviceText(entry.name));
            // Indexing without a check is possible because a table with fewer program numbers than
            // entries was already turned away as a fault above.
            addHex(QStringLiteral("PrgNumber:0x"), view.numbers[e]);
            // The upper three bits are not part of a PID and are masked off. addHex adds no row
            // for a value of 0.
            addHex(QStringLiteral("PMT PID: 0x"), entry.pmtPid & 0x1FFF);
            addHex(QStringLiteral("PcrPid: 0x"), entry.pcrPid & 0x1FFF);
            // The CA rows come with channel 1 only. Row 0 gives the program's first ECM PID and
            // row 1 its second.
            if (k == 1 && caFlag(0, e) == 1) {
                addHex(QStringLiteral("EcmPid1: 0x"), caEcm(0, e));
                addHex(QStringLiteral("EcmPid2: 0x"), caEcm(1, e));
                // The CA system ids and EMM PIDs belong to the rows and not to a program, so the
                // first scrambled program fills the boxes and later ones need not repeat it.
                if (!caShown) {
                    caShown = true;
                    const auto fill = [](QLineEdit *edit, std::uint16_t value) {
                        if (value != 0)
                            edit->setText(mux2Hex4(value));
                    };
                    if (!view.caRows.empty()) {
                        fill(Edit89, view.caRows[0].caSystemId);
                        fill(Edit88, view.caRows[0].emmPid);
                    }
                    if (view.caRows.size() >= 2) {
                        fill(Edit101, view.caRows[1].caSystemId);
                        fill(Edit100, view.caRows[1].emmPid);
                    }
                }
            }
            for (const std::uint16_t word : entry.streams) {
                const std::uint16_t pid = word & 0x1FFF;
                if (pid == 0)
                    continue;
                // The top three bits are the stream kind: 0x4100 is kind 2 and shows as video PID
                // 0100, while 0x8101 is kind 4 and shows as audio PID 0101.
                addHex((word >> 13) <= 2 ? QStringLiteral("VideoPid: 0x") : QStringLiteral("AudioPid: 0x"), pid);
            }
        }
        if (!output)
            continue;
        output->setText(0, QStringLiteral("CH%1  PrgNum%2").arg(k).arg(routed));
        for (int i = 0; i < output->childCount(); ++i) {
            // The input tree lists every program in table order, so program m is child m - 1. The
            // range check covers an input tree that was never read or holds fewer programs.
            const int m = mux2CaptionNumber(output->child(i)->text(0));
            if (n != 0 && input && input->childCount() > 0 && m >= 1 && m <= input->childCount())
                mux2SetImage(input->child(m - 1), kImageRouted);
        }
    }
    notTaken.tell();
    TreeView3->viewport()->update();
    m_host.ShowDeviceVersion();
}

void TMux2OutPage::ResetMuxProgramSelection()
{
    PrgSelectionTable.fill(0);
    // Reading the output refreshes the lists and the output tree from the unit, so they show what
    // it now reports rather than an assumed state.
    BitBtn45Click();
    // The input programs were drawn with their old routing images, so they are removed; the
    // operator reads a channel again with Input.
    for (int c = 1; c <= kMux2ChannelCount; ++c)
        ClearNodeChildren(ChNodeByNumber(TreeView2, c));
}

} // namespace orvik::pages
