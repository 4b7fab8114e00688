/*
 * Builds a tree of programs under one root from the device's records and keeps two views of
 * scrambling in step: a mark on each component row and a check box on each program. Clicks, box
 * presses and Space change the marks, and the boxes are then derived from them. Masks cross to the
 * tree in ApplyComponentMasks and back in CollectComponentMasks, which compares the marks with the
 * snapshot in m_marksShown to find what the operator changed. A program's position under the root
 * is its index in the masks and the configuration. m_treeQuiet is held while code changes boxes,
 * so that treeItemChanged answers only the operator.
 */
#include "panels/d70/d70_scrambler_v2_panel.h"

#include "editors/programs/program_tree.h"
#include "panels/core/d70_blocks.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/row_position.h"

#include <QtCore/QScopedValueRollback>
#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>

#include <vector>

// The ScramblerV2 panel's program tree: the program list and the parse, the component marks and the
// program check boxes, and the selection of the current program.

namespace orvik {

using panels::kD70Channels;
using panels::kD70DeviceType;

namespace {

constexpr int kD70Scrambled = 4;
constexpr int kD70Clear = 6;
constexpr int kD70FirstComponent = 3; // program number, PMT PID and PCR PID come first

// Pads to at least four upper-case digits, so 0x1F gives "001F"; a longer value is not cut.
QString d70Hex4(unsigned value)
{
    return QString::number(value, 16).toUpper().rightJustified(4, u'0');
}

// A program sits directly under the root: it has a parent but no grandparent. The root, component
// rows and null all give false.
bool d70IsProgram(const QTreeWidgetItem *node)
{
    return node && node->parent() && !node->parent()->parent();
}

bool d70HasComponents(const QTreeWidgetItem *program)
{
    return program->childCount() > kD70FirstComponent;
}

QTreeWidgetItem *d70PlainChild(QTreeWidgetItem *parent, const QString &text)
{
    auto *node = new QTreeWidgetItem(parent, QStringList{text});
    node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
    return node;
}

} // namespace

// ---- Program list and parse -------------------------------------------------------------------------

void TfmD70::showPrograms(const QByteArray &data, bool parsed)
{
    // Setting a check state on a node already in the tree emits itemChanged, which treeItemChanged
    // would otherwise take for a press.
    const QScopedValueRollback quiet(m_treeQuiet, true);
    // Nodes are appended to whatever the root holds, so it must be empty beforehand for positions
    // to match program indexes.
    QTreeWidgetItem *rootItem = root();
    const QList<panels::D70ProgramRecord> records = panels::ParseD70ProgramRecords(data);
    for (qsizetype p = 0; p < records.size(); ++p) {
        const panels::D70ProgramRecord &record = records[p];
        const QString name = DecodeDeviceText(record.name);
        auto *node = new QTreeWidgetItem(rootItem, QStringList{(parsed ? QStringLiteral("Prg Name:")
                                                                        : QStringLiteral("Prg Name: "))
                                                               + name});
        node->setCheckState(0, Qt::Unchecked);
        // These three rows must stay first and in this number: components are found by position
        // from kD70FirstComponent on.
        d70PlainChild(node, QStringLiteral("Program Number:") + d70Hex4(record.number));
        d70PlainChild(node, (parsed ? QStringLiteral("PMT PID:0x") : QStringLiteral("PMT PID: 0x")) + d70Hex4(record.pmtPid));
        d70PlainChild(node, QStringLiteral("PCR PID:0x") + d70Hex4(record.pcrPid));
        for (const panels::D70ProgramStream &stream : record.streams) {
            QTreeWidgetItem *component = d70PlainChild(
                node, StreamTypeName(stream.type) + QStringLiteral(": 0x")
                          + QString::number(stream.pid, 16).toUpper().rightJustified(2, u'0'));
            setMark(component, kD70Clear);
        }
        if (p == 0) {
            Edit45->setText(name);
            rootItem->setExpanded(true);
        }
    }
    // All new components are clear, so the snapshot becomes zero and an untouched component will
    // not count as a change.
    noteMarksShown();
    TreeView4->viewport()->update();
}

void TfmD70::btnParsePrgClick()
{
    // The device reads its input again: the wait can be long, and the configuration and the link
    // status are read only when programs came.
    panels::D70ReadPlan plan = readPlan();
    plan.programCommand = panels::kD70ProgramParse;
    plan.programTimeoutMs = ScramblerV2ParseTimeout;
    plan.onlyAfterPrograms = true;
    plan.config = true;
    plan.link = true;
    plan.versions = true;
    runReads(plan, QStringLiteral("Parsing the programs"), QStringLiteral("Parse Prg"));
}

// ---- Marks and check boxes --------------------------------------------------------------------------

int TfmD70::NodeImage(const QTreeWidgetItem *node)
{
    // Gives -1 for null or a row without a mark, such as the PID rows, which equals neither mark
    // value.
    const QVariant image = node ? node->data(0, ProgramTreeNode::kImageRole) : QVariant();
    return image.isValid() ? image.toInt() : -1;
}

// The role value is the state the other methods read; the icon only displays it. The itemChanged
// this emits needs no quiet guard for components, since treeItemChanged ignores nodes that are not
// programs.
void TfmD70::setMark(QTreeWidgetItem *node, int image)
{
    node->setData(0, ProgramTreeNode::kImageRole, image);
    node->setIcon(0, style()->standardIcon(image == kD70Scrambled ? QStyle::SP_DialogApplyButton
                                                                   : QStyle::SP_DialogCancelButton));
}

bool TfmD70::GetNodeChecked(const QTreeWidgetItem *node)
{
    if (!node)
        return false;
    // A node without a box counts as checked, as the tree control reports it.
    return !(node->data(0, Qt::CheckStateRole).isValid() && node->checkState(0) == Qt::Unchecked);
}

void TfmD70::SetNodeChecked(QTreeWidgetItem *node, bool checked)
{
    SetTreeNodeCheckState(node, checked);
}

// Sets the box, then gives every component of a program the same mark. The closing update derives
// the box from those marks again; a program without components keeps the state set here.
void TfmD70::SetChildChecked(QTreeWidgetItem *node, bool checked)
{
    if (!node)
        return;
    {
        const QScopedValueRollback quiet(m_treeQuiet, true);
        SetNodeChecked(node, checked);
    }
    if (d70IsProgram(node)) {
        for (int k = kD70FirstComponent; k < node->childCount(); ++k)
            setMark(node->child(k), checked ? kD70Scrambled : kD70Clear);
    }
    UpdateProgramChecks();
}

void TfmD70::UpdateProgramChecks()
{
    const QScopedValueRollback quiet(m_treeQuiet, true);
    QTreeWidgetItem *rootItem = root();
    for (int p = 0; p < rootItem->childCount(); ++p) {
        QTreeWidgetItem *program = rootItem->child(p);
        // Without components there are no marks to derive from, so the box stays as the operator
        // left it.
        if (!d70HasComponents(program))
            continue;
        bool marked = false;
        for (int k = kD70FirstComponent; k < program->childCount() && !marked; ++k)
            marked = NodeImage(program->child(k)) == kD70Scrambled;
        SetNodeChecked(program, marked);
    }
}

// Packs the marks into bits, the first component in bit 0. With child rows 3 and 5 scrambled the
// result is 0x05. Components after the eighth have no bit and are left out.
std::uint8_t TfmD70::marksOf(const QTreeWidgetItem *program)
{
    std::uint8_t marks = 0;
    for (int k = 0; k < 8 && kD70FirstComponent + k < program->childCount(); ++k)
        if (NodeImage(program->child(kD70FirstComponent + k)) == kD70Scrambled)
            marks |= std::uint8_t(1u << k);
    return marks;
}

void TfmD70::noteMarksShown()
{
    // Programs the tree does not list must not keep a snapshot from an earlier list.
    m_marksShown.fill(0);
    QTreeWidgetItem *rootItem = root();
    for (int p = 0; p < rootItem->childCount() && panels::D70Config::HasProgram(p); ++p)
        m_marksShown[std::size_t(p)] = marksOf(rootItem->child(p));
}

void TfmD70::CollectComponentMasks()
{
    // Each mask as read with only the components the operator marked or cleared put over it: a
    // component left as shown, a bit past the program's components and a program the tree does not
    // list keep the mask last read.
    QTreeWidgetItem *rootItem = root();
    for (int p = 0; p < rootItem->childCount() && panels::D70Config::HasProgram(p); ++p) {
        const std::uint8_t marks = marksOf(rootItem->child(p));
        // Example: mask 0x85 was read and three components show 0x05. The operator marks the
        // second and clears the third, so marks is 0x03 and clicked is 0x06. The new mask is 0x81
        // | 0x02 = 0x83, with bit 7 kept although no component shows it.
        const std::uint8_t clicked = marks ^ m_marksShown[std::size_t(p)];
        m_masks[std::size_t(p)] = std::uint8_t((m_masks[std::size_t(p)] & ~clicked) | (marks & clicked));
        // Moving the snapshot on makes a second collect without new clicks change nothing.
        m_marksShown[std::size_t(p)] = marks;
    }
}

// Redraws marks and boxes from m_masks. Clicks not yet collected are overwritten, so
// CollectComponentMasks must run first if they are to be kept.
void TfmD70::ApplyComponentMasks()
{
    const QScopedValueRollback quiet(m_treeQuiet, true);
    QTreeWidgetItem *rootItem = root();
    for (int p = 0; p < rootItem->childCount() && panels::D70Config::HasProgram(p); ++p) {
        QTreeWidgetItem *program = rootItem->child(p);
        const std::uint8_t mask = m_masks[std::size_t(p)];
        bool marked = false;
        for (int k = kD70FirstComponent; k < program->childCount(); ++k) {
            const int bit = k - kD70FirstComponent;
            // Components after the eighth have no bit in the mask and are shown clear.
            const bool set = bit < 8 && (mask & (1u << bit)) != 0;
            setMark(program->child(k), set ? kD70Scrambled : kD70Clear);
            marked = marked || set;
        }
        if (d70HasComponents(program))
            SetNodeChecked(program, marked);
    }
    noteMarksShown();
    TreeView4->viewport()->update();
}

void TfmD70::treeItemChanged(QTreeWidgetItem *node, int column)
{
    // Only the operator's press on a program's box acts: it marks or clears all its components.
    if (m_treeQuiet || column != 0 || !d70IsProgram(node))
        return;
    // The box already holds its new state when the signal arrives, so that state is passed on to
    // the components.
    SetChildChecked(node, GetNodeChecked(node));
}

// ---- Selection, Space and the menu ------------------------------------------------------------------

// Each channel's AC index of the program, by position in the AC table's rows (a table read apart):
// one the rows do not reach shows no row and is told; the configuration keeps it.
void TfmD70::showAcIndexes(int program)
{
    // A program past the configuration's range shows no index in any channel instead of reading
    // outside its entries.
    const bool hasEntries = panels::D70Config::HasProgram(program);
    for (int c = 0; c < kD70Channels; ++c)
        SelectRowOrTell(Channels[std::size_t(c)].acIndex,
                        hasEntries ? m_config.acIndex(c, program) : panels::kD70NoAcIndex, panels::kD70NoAcIndex);
}

// After the AC table's rows came: the program shown (picked in the tree) shows its indexes again.
void TfmD70::showAcIndexesAgain()
{
    // The current item may be a program or one of its rows; with the root or nothing current the
    // selectors are left alone.
    const QTreeWidgetItem *node = TreeView4->currentItem();
    if (node && (d70IsProgram(node) || (node->parent() && d70IsProgram(node->parent()))))
        showAcIndexes(m_program);
}

void TfmD70::showProgram(int program)
{
    const bool hasEntries = panels::D70Config::HasProgram(program);
    showAcIndexes(program);
    for (int c = 0; c < kD70Channels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        ch.ecmPid->setText(hasEntries ? d70Hex4(m_config.ecmPid(c, program)) : QString());
        ch.ecmId->setText(hasEntries ? d70Hex4(m_ecmIds[std::size_t(c)].ecmId(program)) : QString());
    }
}

void TfmD70::TreeView4Click(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (d70IsProgram(node)) {
        // This position is the index that showProgram looks up in the configuration and the ECM id
        // tables.
        m_program = root()->indexOfChild(node);
        showProgram(m_program);
        QString name = node->text(0);
        if (name.startsWith(QStringLiteral("Prg Name:")))
            name.remove(0, 9);
        // showPrograms writes the label with or without a space after the colon. "Prg Name: News"
        // becomes " News" and then "News".
        if (name.startsWith(u' '))
            name.remove(0, 1);
        Edit45->setText(name);
        TreeView4->setFocus();
        TreeView4->setCurrentItem(node);
    } else if (node->parent() && d70IsProgram(node->parent())) {
        // The number and PID rows carry no mark, so a click on them changes none and only makes
        // their program current.
        const int image = NodeImage(node);
        if (image == kD70Clear)
            setMark(node, kD70Scrambled);
        else if (image == kD70Scrambled)
            setMark(node, kD70Clear);
        // Making the program current lets a following Space act on it, since ToggleProgramMarks
        // ignores component rows.
        TreeView4->setCurrentItem(node->parent());
        TreeView4->setFocus();
    }
    UpdateProgramChecks();
    TreeView4->viewport()->update();
}

void TfmD70::ToggleProgramMarks()
{
    QTreeWidgetItem *program = TreeView4->currentItem();
    if (!d70IsProgram(program) || !d70HasComponents(program))
        return;
    // One mark is enough to clear them all; only a program with none gets all marked. With one of
    // three components scrambled, the first Space clears it and the second marks all three.
    bool marked = false;
    for (int k = kD70FirstComponent; k < program->childCount() && !marked; ++k)
        marked = NodeImage(program->child(k)) == kD70Scrambled;
    for (int k = kD70FirstComponent; k < program->childCount(); ++k)
        setMark(program->child(k), marked ? kD70Clear : kD70Scrambled);
    // The program's box follows its marks at once.
    UpdateProgramChecks();
    TreeView4->viewport()->update();
}

bool TfmD70::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView4 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        ToggleProgramMarks();
        // Space is consumed even when nothing was toggled. Passed on, it would let the tree flip
        // the current item's box itself, on top of the change just made.
        return true;
    }
    return TfmDev::eventFilter(watched, event);
}

// Needs TreeView4 to exist and should run once: a second call would connect the click handler
// again, and each click on a component would then toggle its mark twice.
void TfmD70::buildTreeMenu()
{
    TreeView4->installEventFilter(this);
    TreeView4->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView4, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { TreeView4Click(node); });
    connect(TreeView4, &QTreeWidget::itemChanged, this, &TfmD70::treeItemChanged);

    // The CAT and PMT items have no action yet.
    pmScrambler = new QMenu(this);
    pmScrambler->setObjectName(QStringLiteral("pmScrambler"));
    // PreparePopup finds the actions by position, so CAT must stay first and PMT second.
    pmScrambler->addAction(QString::fromUtf8("编辑CAT"))->setObjectName(QStringLiteral("N1"));
    pmScrambler->addAction(QString::fromUtf8("编辑PMT"))->setObjectName(QStringLiteral("N2"));
    connect(TreeView4, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!TreeView4->currentItem())
            return;
        PreparePopup();
        // The tree reports the position in viewport coordinates, so the viewport must do the
        // mapping.
        pmScrambler->popup(TreeView4->viewport()->mapToGlobal(at));
    });
}

void TfmD70::PreparePopup()
{
    const QList<QAction *> items = pmScrambler->actions();
    items[0]->setEnabled(true);
    // The PMT item needs a program or one of its rows; on the root only the CAT item is enabled.
    items[1]->setEnabled(TreeView4->currentItem() != root());
}

} // namespace orvik
