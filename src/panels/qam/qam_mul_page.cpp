/*
 * Builds and runs a multiplexer page for several device types: a tree of input programs, a tree of
 * output programs, and the buttons that move programs from one to the other. A profile made from
 * the type number settles which controls exist, how the input tree is laid out and which exchange
 * settings the requests use. Selecting, unselecting or modifying a program sends a request and
 * then reads lists again, so the trees follow what the device reports, not a local edit. List
 * reads run as jobs on copied values, and the trees are changed after the job has ended. Values
 * read from a unit are kept with its address, so that a switch read from one is not written to
 * another. InitUI must follow construction, as it stores the owner, creates the input nodes and
 * sets the captions.
 */
#include "panels/qam/qam_mul_page.h"

#include "editors/programs/about_box13.h"
#include "editors/programs/program_tree.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/base/tfm_dev.h"
#include "panels/core/d4f_mux_blocks.h"
#include "panels/scrambler/scrambler_page.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/image_list.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace orvik {

namespace {

QPushButton *qamMulButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QTreeWidget *qamMulTree(QWidget *parent, const char *name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    return tree;
}

// Pads to four digits but does not cut longer values: 0x64 gives "0064" and 0x12345 gives "12345".
QString qamMulHex(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Pre-order position of a node among all nodes of the tree (collapsed ones included); -1 for none.
int qamMulAbsoluteIndex(QTreeWidget *tree, QTreeWidgetItem *wanted)
{
    if (!wanted)
        return -1;
    // Counting starts at 0 with the first top-level item. With one root, a first input holding two
    // programs and a second input, the root is 0, the first input 1, its programs 2 and 3, and the
    // second input 4.
    int position = 0;
    int found = -1;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *node) {
        // The test on found ends the loops at all depths once the node is met, so the increment
        // and the descent that follow a match no longer affect the result.
        for (int i = 0; i < node->childCount() && found < 0; ++i) {
            if (node->child(i) == wanted)
                found = position;
            ++position;
            walk(node->child(i));
        }
    };
    walk(tree->invisibleRootItem());
    return found;
}

// Inverse of qamMulAbsoluteIndex: both must walk in the same order, or a remembered position would
// come back as another node. An index that is negative or past the last node gives null.
QTreeWidgetItem *qamMulNodeAt(QTreeWidget *tree, int index)
{
    int position = 0;
    QTreeWidgetItem *found = nullptr;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *node) {
        for (int i = 0; i < node->childCount() && !found; ++i) {
            // The node is counted before its children are visited, which makes this the same
            // pre-order as in qamMulAbsoluteIndex.
            if (position++ == index)
                found = node->child(i);
            else
                walk(node->child(i));
        }
    };
    walk(tree->invisibleRootItem());
    return found;
}

// Gives null for a node that carries no program data, such as a channel node, so callers test the
// result instead of the node's kind. The pointer reaches into the tree: take copies of what is
// needed before a refresh rebuilds the nodes.
TMuxPrgNode *qamMulData(QTreeWidgetItem *node)
{
    ProgramTreeNode *program = ProgramTreeNode::from(node);
    return program ? program->muxNode() : nullptr;
}

// Types without a name of their own show their number in at least two hexadecimal digits, for
// example 0x1B as "type:0x1B" and 0x0F as "type:0x0F".
QString qamMulStreamCaption(quint32 type)
{
    switch (type) {
    case 1:
    case 2:
        return QStringLiteral("VideoPid");
    case 3:
    case 4:
        return QStringLiteral("AudioPid");
    case 5:
        return QStringLiteral("private sections");
    case 6:
        return QStringLiteral("pes private");
    default:
        return QString::asprintf("type:0x%2.2X", type);
    }
}

} // namespace

// Fields that a case does not set keep the defaults of TQamMulProfile, and so does the whole set
// for 0x91 or a number not listed here. Only the exchange and inputServiceType are worked out for
// all types.
TQamMulProfile QamMulProfile(int type)
{
    TQamMulProfile p;
    p.exchange = panels::MuxExchangeOf(type);
    switch (type) {
    case 0x4A:
        p.muxTabCaption = "Multiplexing";
        p.modeAndEit = true;
        p.passInputCaption = "Source";
        break;
    case 0x4F:
        p.muxTabCaption = "Mux ";
        p.passRange = "1..32";
        p.ipInputs = true;
        p.passInputCaption = "IP";
        break;
    case 0x4D:
        p.channelNodes = 8;
        p.muxTabCaption = "Mux ";
        p.passRange = "1..8";
        p.bitrateAndService = true;
        break;
    case 0x86:
    case 0x90:
    case 0x4C:
        p.firstDesign = true;
        p.channelNodes = 10;
        p.channelPrefix = "IN";
        p.passInputs = 10;
        p.passRange = "1..10";
        p.passShowGets = false;
        // 0x86 shares the settings of the group and then replaces some of them, so this block has
        // to stay after the common assignments: channelNodes, for one, goes from 10 to 3.
        if (type == 0x86) {
            p.sourceRows = true;
            p.channelNodes = 3;
            p.passInputs = 3;
            p.passRange = "1..3";
            p.passClearDeletes = false;
            p.passShowGets = true;
            p.nitCaption = "Nit";
        }
        p.pidMappingOnParams = type == 0x90;
        p.outputModeRead = type != 0x4C;
        break;
    default: // 0x91
        break;
    }
    // Follows the record layout and not the type number, so it must come after the exchange was
    // chosen. refreshOutput and takeInput use it to pick the kind of program node they add.
    p.inputServiceType = p.exchange.layout == MuxPrgLayout::Canonical;
    return p;
}

TfmQamMul::TfmQamMul(QWidget *parent, const TQamMulProfile &profile) : QFrame(parent), m_profile(profile)
{
    setObjectName(QStringLiteral("fmMul"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    // Runs first so that the multiplexing tab is the first one added to PageControl1; InitUI goes
    // back to index 0.
    buildMuxTab();
    buildOtherTabs();
    if (m_profile.sourceRows)
        buildSourceBoxes();
    // A switch or mode read from another unit says nothing of this one: neither option is shown.
    m_pidMapFrom = new TKeptItem(this, QStringLiteral("PID mapping switch"), [this] {
        unsetSwitch(rbPidMap, rbPidNotMap);
        if (!m_profile.firstDesign) {
            // Without the blocker, clearing the box would emit toggled and reach chkMul_Click, as
            // if the operator had changed the switch.
            const QSignalBlocker quiet(chkMul_);
            chkMul_->setChecked(false);
        }
    });
    m_outModeFrom = new TKeptItem(this, QStringLiteral("output mode"), [this] {
        // These two radio buttons are created on the first design only, so the other types have
        // nothing to unset.
        if (m_profile.firstDesign)
            unsetSwitch(rbPassthrough, rbMultiplexing);
    });
    m_passInputFrom = new TKeptItem(this, QStringLiteral("pass-through input list"), [this] {
        // The combo box does not exist on all types, hence the null test. Where it does, the shown
        // index goes back to -1 together with the list, so that it does not refer to an entry that
        // was cleared.
        if (!cbMap_num)
            return;
        const QSignalBlocker quiet(cbMap_num);
        cbMap_num->clear();
        m_passInputShown = -1;
    });
    m_timeoutFrom = new TKeptItem(this, QStringLiteral("multiplex time-out"), [this] {
        if (!m_profile.ipInputs)
            return;
        // The text is in seconds and the member in milliseconds; both go back together, 60 and
        // 60000, so that the field and the stored value agree. Types without IP inputs leave here
        // because their time-out is not a value kept on the device.
        const QSignalBlocker quiet(edtTimeout);
        edtTimeout->setText(QStringLiteral("60"));
        m_parseTimeoutMs = 60000;
    });
    m_bindingFrom = new TKeptItem(this, QStringLiteral("source binding"), [this] {
        m_bindingRead = {};
        for (QComboBox *box : cbChSel)
            if (box)
                box->setCurrentIndex(0);
    });
}

// Answers whether the item was filled for the output channel bound now. RequireFilled runs inside
// GuardConversion, so a refusal is told to the operator and comes back as false instead of leaving
// this method as an exception.
bool TfmQamMul::readForOutCh(const TKeptItem *item, const QWidget *control) const
{
    return GuardConversion(
        [&] { RequireFilled({item}, outChUnit(), control, QString::fromLatin1(m_profile.muxTabCaption)); },
        const_cast<TfmQamMul *>(this));
}

TfmQamMul::~TfmQamMul() = default;

// Most controls are created for all types and hidden where they do not apply, so later code can
// use them without a null test. The output mode group and the EIT label are the exceptions: they
// exist only under their profile flags, and code that touches them has to test the same flag
// first.
void TfmQamMul::buildMuxTab()
{
    tabMul = new QWidget(PageControl1);
    tabMul->setObjectName(QStringLiteral("tabMul"));
    PageControl1->addTab(tabMul, QString::fromLatin1(m_profile.muxTabCaption));

    TreeView1 = qamMulTree(tabMul, "TreeView1");
    tvOut = qamMulTree(tabMul, "tvOut");
    btnSel = qamMulButton(tabMul, "btnSel", QStringLiteral("-->"));
    btnUnSel = qamMulButton(tabMul, "btnUnSel", QStringLiteral("<--"));
    btnRefreashInput = qamMulButton(tabMul, "btnRefreashInput", QStringLiteral("Refresh Input"));
    btnRefreshOut = qamMulButton(tabMul, "btnRefreshOut", QStringLiteral("Refresh Out"));
    btnParse = qamMulButton(tabMul, "btnParse", QStringLiteral("Parse"));
    btnModifPrg = qamMulButton(tabMul, "btnModifPrg", QStringLiteral("Modify Prg"));
    edtTimeout = new QLineEdit(QStringLiteral("60"), tabMul);
    edtTimeout->setObjectName(QStringLiteral("edtTimeout"));
    edtTimeout->setMaximumWidth(50);
    lblTotal = new QLabel(QStringLiteral("Total:0"), tabMul);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    gbPidMapping = new QGroupBox(QStringLiteral("Pid Mapping"), tabMul);
    gbPidMapping->setObjectName(QStringLiteral("gbPidMapping"));
    // Radio buttons with the same parent exclude each other, and neither is checked at the start,
    // so the page shows no setting before one has been read.
    rbPidMap = new QRadioButton(QStringLiteral("Yes"), gbPidMapping);
    rbPidMap->setObjectName(QStringLiteral("rbPidMap"));
    rbPidNotMap = new QRadioButton(QStringLiteral("No"), gbPidMapping);
    rbPidNotMap->setObjectName(QStringLiteral("rbPidNotMap"));
    auto *pidLayout = new QHBoxLayout(gbPidMapping);
    pidLayout->addWidget(rbPidMap);
    pidLayout->addWidget(rbPidNotMap);
    chkMul_ = new QCheckBox(QStringLiteral("Mux"), tabMul);
    chkMul_->setObjectName(QStringLiteral("chkMul_"));
    chkMul_->hide();

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnSel);
    middle->addWidget(btnUnSel);
    middle->addStretch();
    auto *trees = new QHBoxLayout;
    trees->addWidget(TreeView1, 1);
    trees->addLayout(middle);
    trees->addWidget(tvOut, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnRefreashInput);
    buttons->addWidget(btnParse);
    if (!m_profile.sourceRows) {
        auto *timeoutLabel = new QLabel(QStringLiteral("Timeout"), tabMul);
        // setTypeCaptions finds this label and the next by object name and passes over names it
        // does not find, so renaming them here would leave their captions unchanged without any
        // error.
        timeoutLabel->setObjectName(QStringLiteral("Label3"));
        auto *secondLabel = new QLabel(QStringLiteral("sec"), tabMul);
        secondLabel->setObjectName(QStringLiteral("Label4"));
        buttons->addWidget(timeoutLabel);
        buttons->addWidget(edtTimeout);
        buttons->addWidget(secondLabel);
    } else {
        // The field is hidden but still created, because the connections below and the kept
        // time-out refer to it on all types.
        edtTimeout->hide();
    }
    buttons->addStretch();
    if (m_profile.firstDesign) {
        gbChOut = new QGroupBox(tabMul);
        gbChOut->setObjectName(QStringLiteral("gbChOut"));
        rbPassthrough = new QRadioButton(QStringLiteral("Passthrough"), gbChOut);
        rbPassthrough->setObjectName(QStringLiteral("rbPassthrough"));
        rbMultiplexing = new QRadioButton(QStringLiteral("Multiplexing"), gbChOut);
        rbMultiplexing->setObjectName(QStringLiteral("rbMultiplexing"));
        auto *modeLayout = new QHBoxLayout(gbChOut);
        modeLayout->addWidget(rbPassthrough);
        modeLayout->addWidget(rbMultiplexing);
        buttons->addWidget(gbChOut);
        // Changing the choice makes both buttons emit toggled, one going off and one coming on.
        // Acting only on the one that comes on sends the mode once per change.
        for (QRadioButton *radio : {rbPassthrough, rbMultiplexing})
            connect(radio, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    chkMul_Click();
            });
    }
    buttons->addWidget(gbPidMapping);
    buttons->addWidget(chkMul_);
    if (m_profile.modeAndEit) {
        lblEIT_Info = new QLabel(QStringLiteral("EIT Info"), tabMul);
        lblEIT_Info->setObjectName(QStringLiteral("lblEIT_Info"));
        buttons->addWidget(lblEIT_Info);
    }
    buttons->addWidget(lblTotal);
    buttons->addWidget(btnRefreshOut);
    buttons->addWidget(btnModifPrg);
    auto *layout = new QVBoxLayout(tabMul);
    layout->addLayout(trees, 1);
    if (m_profile.ipInputs) {
        lblTotal->hide();
        auto *ipButtons = new QHBoxLayout;
        layout->addLayout(ipButtons);
        buildIpInputControls(ipButtons);
    }
    layout->addLayout(buttons);

    connect(btnRefreashInput, &QPushButton::clicked, this, &TfmQamMul::btnRefreashInputClick);
    connect(btnRefreshOut, &QPushButton::clicked, this, &TfmQamMul::btnRefreshOutClick);
    connect(btnSel, &QPushButton::clicked, this, &TfmQamMul::btnSelClick);
    connect(btnUnSel, &QPushButton::clicked, this, &TfmQamMul::btnUnSelClick);
    connect(btnParse, &QPushButton::clicked, this, &TfmQamMul::btnParseClick);
    connect(btnModifPrg, &QPushButton::clicked, this, &TfmQamMul::btnModifPrgClick);
    // The first design takes the time-out from the field when Parse is pressed. The other types
    // also take it when editing ends, and with IP inputs that step sends it on to the device.
    if (!m_profile.firstDesign)
        connect(edtTimeout, &QLineEdit::editingFinished, this, &TfmQamMul::edtTimeoutExit);
    // A time-out the operator types is typed for the unit bound now.
    connect(edtTimeout, &QLineEdit::textEdited, this, [this] { m_timeoutFrom->Filled({ip(), port(), {}}); });
    // A radio button becoming checked, or the hidden box changing, sends the switch; a press on the
    // option already checked changes nothing and sends nothing. On the first design the switch
    // goes with the parameters and the radio buttons of the output mode send instead.
    if (!m_profile.firstDesign) {
        connect(rbPidMap, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                chkMul_Click();
        });
        connect(rbPidNotMap, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                chkMul_Click();
        });
    }
    // The hidden box stands for the switch; on the first design the output mode's radio buttons
    // send, and the box only shows what was read.
    connect(chkMul_, &QCheckBox::toggled, this, [this] {
        if (!m_profile.firstDesign)
            chkMul_Click();
    });
}

// Replaces the input nodes after the number of inputs became known, dropping the programs listed
// under the old ones. The count is stored in the profile too, so a later InitUI builds the same
// number of nodes. An empty enabled span means that nothing is known about single inputs, and all
// are then drawn as carrying.
void TfmQamMul::SetInputCount(int count, std::span<const std::uint8_t> enabled)
{
    m_profile.passInputs = count;
    m_profile.channelNodes = count;
    m_passRangeText = QStringLiteral("1..%1").arg(count);
    TreeView1->clear();
    auto *root = new TImageTreeItem(TreeView1, Text(TextId::InputProgramInformation).trimmed(), TImageList::kChannel);
    const QString prefix = Text(TextId::Ch).trimmed();
    for (int ch = 1; ch <= count; ++ch) {
        // Channels count from 1 and the span from 0. With a count of 4 and enabled holding 1, 0,
        // channel 1 is drawn as carrying, channel 2 is not because of its 0, and channels 3 and 4
        // are not because the span ends before them.
        const bool on = enabled.empty() || (std::size_t(ch - 1) < enabled.size() && enabled[std::size_t(ch - 1)] != 0);
        new TImageTreeItem(root, prefix + QString::number(ch), on ? TImageList::kChannelCarrying : TImageList::kChannel);
    }
    root->setExpanded(true);
}

void TfmQamMul::InitUI(TfmDev *owner)
{
    m_owner = owner;
    TreeView1->clear();
    // These rows are top-level items with no root above them. Code that takes topLevelItem(0) as
    // the root must therefore branch off on sourceRows first, as RefreshInputs and the reset below
    // do.
    if (m_profile.sourceRows) {
        // The input rows, bound on the device to source channels.
        for (int row = 0; row < m_profile.channelNodes; ++row)
            new TImageTreeItem(TreeView1, QStringLiteral("IN"), TImageList::kProgram);
    } else {
        auto *root = new TImageTreeItem(TreeView1, Text(TextId::InputProgramInformation).trimmed(), TImageList::kChannel);
        const QString prefix = m_profile.firstDesign ? QString::fromLatin1(m_profile.channelPrefix)
                                                     : Text(TextId::Ch).trimmed();
        for (int ch = 1; ch <= m_profile.channelNodes; ++ch)
            new TImageTreeItem(root, prefix + QString::number(ch), TImageList::kChannel);
        root->setExpanded(true);
    }
    SetOutCh(1);
    // Bound to another device: the program lists and the pass-through rows read from the one left
    // behind go (the input tree keeps its channel nodes; the IP inputs, the device's own, go too). No
    // row stays current in the input tree: Parse acts on a channel the operator picks for this unit.
    new TKeptState(this, [this] {
        TreeView1->setCurrentItem(nullptr);
        tvOut->clear();
        lblTotal->setText(QStringLiteral("Total:0"));
        fmTransparentTransmit1->lvTransparentTransmit->clear();
        if (m_profile.sourceRows)
            return;
        QTreeWidgetItem *root = TreeView1->topLevelItem(0);
        // takeChildren detaches the nodes and qDeleteAll frees them. After this the root has no
        // children, so the loop below finds nothing to do; on the other types it empties the
        // channel nodes but keeps them.
        if (root && m_profile.ipInputs)
            qDeleteAll(root->takeChildren());
        for (int i = 0; root && i < root->childCount(); ++i)
            qDeleteAll(root->child(i)->takeChildren());
    });
    fmTransparentTransmit1->InitTexts();
    fmTransparentTransmit1->OnEditItem = [this](TTransparentTransmitItem &item) { return editPassItem(item); };
    {
        // Signals are blocked so that going back to the first tab is not handled as a tab change
        // made by the operator.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    gbPidMapping->setTitle(Text(TextId::PidMapping).trimmed());
    rbPidMap->setText(Text(TextId::Yes).trimmed());
    rbPidNotMap->setText(Text(TextId::No).trimmed());
    lblTS_ID->setText(Text(TextId::TsId).trimmed());
    rbSDT_Send->setText(Text(TextId::Enable).trimmed());
    rbSDT_Not_Send->setText(Text(TextId::Disable).trimmed());
    lblTeleOrgNetworkId->setText(Text(TextId::OriginalNetworkId).trimmed());
    rgNitInsert->setTitle(Text(TextId::NitInsertion).trimmed());
    rbNitInsertEn->setText(Text(TextId::Enable).trimmed());
    rbNitInsertDi->setText(Text(TextId::Disable).trimmed());
    // Holds for 0x4A, 0x4D and 0x4F. The remaining types keep the captions given while the page
    // was built, apart from those set just above.
    if (m_profile.modeAndEit || m_profile.bitrateAndService || m_profile.ipInputs)
        setTypeCaptions();
    if (m_profile.ipInputs)
        setIpInputCaptions();
    declareDeviceControls();
}

// The captions that the pages of 0x4A and 0x4D take from the shared texts.
void TfmQamMul::setTypeCaptions()
{
    // A label that the page of this type does not have is passed over, so one list of names serves
    // several page variants.
    const auto label = [this](const char *name, const QString &text) {
        if (auto *l = findChild<QLabel *>(QLatin1String(name)))
            l->setText(text);
    };
    btnModifPrg->setText(Text(TextId::ModifyProgram).trimmed());
    btnParse->setText(Text(TextId::Parse).trimmed());
    btnRefreashInput->setText(Text(TextId::RefreshInput).trimmed());
    btnRefreshOut->setText(Text(TextId::RefreshOut).trimmed());
    label("Label3", Text(TextId::Timeout).trimmed());
    label("Label4", Text(TextId::Second).trimmed());
    chkout_ip_enable->setText(QStringLiteral("Ip Enable"));
    label("lblOut_ip_addr", QStringLiteral("Out Ip Address"));
    label("lblOut_port", QStringLiteral("Out Port"));
    // The scrambler tab may be absent, and its index is looked up because its position depends on
    // which tabs were added.
    if (tabScrambler)
        PageControl1->setTabText(PageControl1->indexOf(tabScrambler), QStringLiteral("Scrambler"));
    const int pass = PageControl1->indexOf(tabTransparentTransmit);
    if (m_profile.modeAndEit) {
        chkMul_->setText(Text(TextId::Multiplexing).trimmed());
        PageControl1->setTabText(pass, QStringLiteral("Transparent"));
    } else {
        chkMul_->setText(Text(TextId::Mux));
        PageControl1->setTabText(pass, QStringLiteral("PID Transparent Transport"));
        gbTS_ID->setTitle(QStringLiteral("TS ID"));
    }
}

// Card and output channel go to the scrambler page as well (when it is made, it takes them then).
void TfmQamMul::SetCard(int card)
{
    if (m_scrambler)
        m_scrambler->SetCard(std::uint32_t(card));
    m_card = card;
}

// Reads nothing from the device. After a change the switches still show the earlier channel until
// Refresh runs; chkMul_Click compares the unit a value was read from with the current one before
// it sends.
void TfmQamMul::SetOutCh(int outCh)
{
    if (m_profile.firstDesign) {
        if (outCh == m_outCh)
            return;
        m_outCh = outCh;
        // Two digits at least: channel 3 gives "CH03".
        gbChOut->setTitle(QString::asprintf("CH%2.2d", outCh));
        return;
    }
    if (m_scrambler)
        m_scrambler->SetOutCh(std::uint32_t(outCh));
    m_outCh = outCh;
}

// The address is asked from a callback at each call, so two calls can give different answers once
// the page is bound elsewhere. Jobs copy it at their start for that reason. Without a callback the
// result is an empty string, and port() gives 0.
QString TfmQamMul::ip() const
{
    return m_address.ip ? m_address.ip() : QString();
}

int TfmQamMul::port() const
{
    return m_address.port ? m_address.port() : 0;
}

// ---- PID mapping switch --------------------------------------------------------------------------

void TfmQamMul::Refresh()
{
    // Takes one of three paths: the first design reads its output mode, the page with IP inputs
    // goes through refreshIpOutCh, and the others read the PID mapping switch. The first and last
    // then read the output list and, unless that job was broken off, the inputs.
    const panels::TMuxExchange &x = m_profile.exchange;
    if (m_profile.firstDesign) {
        if (m_profile.outputModeRead) {
            // A get request ends with the output channel. The matching set request in chkMul_Click
            // has the same order with the new value as a sixth byte.
            const std::uint8_t request[] = {0x47, x.type, panels::kMuxOutModeGet, std::uint8_t(m_card),
                                            std::uint8_t(m_outCh)};
            std::uint8_t mode = 0;
            // A failed read changes nothing a later choice would send back.
            if (QueryPayloadEcho(ip(), port(), request, MutableBytes(&mode, 1), x.readTimeoutMs)) {
                showOutputMode(mode);
                m_outModeFrom->Filled(outChUnit());
            }
        }
        if (m_profile.sourceRows)
            showBinding(); // the rows keep their lists until "Refresh Input"
        // Each read is a job: one not Done (told by the runner) reads nothing more.
        if (refreshOutput() && !m_profile.sourceRows)
            RefreshInputs();
        return;
    }
    if (m_profile.ipInputs) {
        refreshIpOutCh();
        return;
    }
    const std::uint8_t request[] = {0x47, x.type, panels::kMuxPidMapGet, std::uint8_t(m_card), std::uint8_t(m_outCh)};
    std::uint8_t value = 0;
    // A failed read changes nothing a later choice would send back.
    if (QueryPayloadEcho(ip(), port(), request, MutableBytes(&value, 1), x.pidMapGetTimeoutMs)) {
        showPidMapping(value);
        m_pidMapFrom->Filled(outChUnit());
    }
    // refreshOutput is also true when the device gave no complete list, so a failed list does not
    // keep the inputs from being read; a cancelled job does.
    if (refreshOutput())
        RefreshInputs();
}

// For a value of 2 the canonical page ticks the hidden box and yet selects "No", while the first
// design selects "Yes". The value as read is kept apart in m_pidMapRead, because the buttons
// cannot tell 1 from 2.
void TfmQamMul::showPidMapping(std::uint8_t value)
{
    m_pidMapRead = value;
    // setChecked emits toggled, and those signals lead to chkMul_Click. The flag makes it return
    // at once, so a value just read is not sent back to the device. It has to be set before the
    // first setChecked and cleared after the last.
    m_showingPidMapping = true;
    if (!m_profile.firstDesign)
        chkMul_->setChecked(value != 0);
    // The canonical page checks "Yes" for 1 only, the first design for any value but 0.
    if (m_profile.firstDesign ? value != 0 : value == 1)
        rbPidMap->setChecked(true);
    else
        rbPidNotMap->setChecked(true);
    m_showingPidMapping = false;
}

// Uses the same flag as showPidMapping for the same reason. Only 1 selects Multiplexing; 0 and any
// other value select Passthrough.
void TfmQamMul::showOutputMode(std::uint8_t value)
{
    m_showingPidMapping = true;
    chkMul_->setChecked(value != 0);
    (value == 1 ? rbMultiplexing : rbPassthrough)->setChecked(true);
    m_showingPidMapping = false;
}

// Shared by the hidden box and the radio buttons. It returns while a read value is being shown,
// then checks that the value belongs to the current output channel, and only then sends: the
// output mode on the first design, the PID mapping on the others.
void TfmQamMul::chkMul_Click()
{
    if (m_showingPidMapping)
        return;
    // The switch goes back only to the output channel it was read from; pressed on one not read, it
    // shows no value and sends nothing. The output mode of a type that cannot read it (0x4C) is only
    // ever the operator's choice.
    const bool readFirst = !m_profile.firstDesign || m_profile.outputModeRead;
    const TKeptItem *from = m_profile.firstDesign ? m_outModeFrom : m_pidMapFrom;
    if (readFirst && !from->IsFilledFor(outChUnit())) {
        // The press has already changed the buttons, so the choice is taken back before the
        // refusal is told; otherwise the page would show a setting that was never sent.
        if (m_profile.firstDesign)
            unsetSwitch(rbPassthrough, rbMultiplexing);
        else
            unsetSwitch(rbPidMap, rbPidNotMap);
        readForOutCh(from, this); // tells why
        return;
    }
    if (!m_profile.firstDesign) {
        sendPidMapping(m_profile.exchange.pidMapSetTimeoutMs);
        return;
    }
    // The mode chosen, waiting for its echo: a job on copies of the address and the request.
    const std::array<std::uint8_t, 6> request{0x47, m_profile.exchange.type, panels::kMuxOutModeSet,
                                              std::uint8_t(m_card), std::uint8_t(m_outCh),
                                              std::uint8_t(rbMultiplexing->isChecked() ? 1 : 0)};
    // The choice is already in the request when the job starts, since the job's work must not
    // touch widgets. The output channel in the description is taken here too, so the text names
    // the channel that is written even if another is selected later.
    RunDeviceJob<bool>(this, QStringLiteral("Writing the output mode"),
                       TJobWrites{ip(), port(), QStringLiteral("Output mode"),
                                  QStringLiteral("the output mode of output %1").arg(m_outCh)},
                       [ip = ip(), port = port(), request, timeoutMs = m_profile.exchange.readTimeoutMs](TDeviceJobState &) {
                           std::uint8_t reply = 0;
                           return QueryPayloadEcho(ip, port, request, MutableBytes(&reply, 1), timeoutMs);
                       });
}

// Sends 1 if "Yes" is checked and 0 otherwise, which includes the state with neither button
// checked. The caller must therefore make sure that a setting is shown, as chkMul_Click does with
// its test on the unit. The time-out is a parameter so that the caller decides how long to wait.
void TfmQamMul::sendPidMapping(int timeoutMs)
{
    const std::uint8_t request[] = {0x47, m_profile.exchange.type, panels::kMuxPidMapSet, std::uint8_t(m_card),
                                    std::uint8_t(m_outCh), std::uint8_t(rbPidMap->isChecked() ? 1 : 0)};
    std::uint8_t reply = 0;
    QueryPayloadEcho(ip(), port(), request, MutableBytes(&reply, 1), timeoutMs);
}

// ---- Output tree ---------------------------------------------------------------------------------

// An output channel or input whose list did not come whole keeps the programs it showed.
void TfmQamMul::btnRefreshOutClick()
{
    refreshOutput();
}

// False means that the job did not finish, and callers then stop their sequence. True means that
// it ran to its end, even if the list did not come whole; the tree then keeps its old rows.
bool TfmQamMul::refreshOutput()
{
    const panels::TMuxExchange &x = m_profile.exchange;
    // The count and then record after record, each waiting for its answer: a job whose work holds
    // only copies. The list is taken once the job is Done (a Cancel, told by the runner, keeps the
    // tree as it was).
    using Records = std::optional<std::vector<TMuxPrgRecord>>;
    const TDeviceJobResult<Records> job = RunDeviceJob<Records>(
        this, QStringLiteral("Reading the output programs"),
        [x, ip = ip(), port = port(), card = m_card, outCh = m_outCh](TDeviceJobState &) {
            return panels::MuxReadOutPrgList(x, ip, port, card, outCh);
        });
    if (!job)
        return false;
    if (!*job)
        return true;
    // Goes through the job result and then through the optional inside it; both were tested above.
    const std::vector<TMuxPrgRecord> *records = &**job;
    // Frees the nodes that qamMulData pointers reach into, so btnUnSelClick and btnModifPrgClick
    // copy the index and channel before they get here.
    tvOut->clear();
    const int count = int(records->size());
    for (int i = 0; i < count; ++i) {
        auto data = std::make_unique<TMuxPrgNode>();
        data->channel = m_outCh;
        // The position in the list is the number by which unselecting and modifying address the
        // program later, so the rows must keep the order of the records.
        data->index = i;
        data->record = (*records)[std::size_t(i)];
        // Read before data is moved into the node, after which the local pointer is empty.
        const quint32 source = data->record.sourceInput;
        ProgramTreeNode *node = m_profile.inputServiceType
                                    ? AddMuxInProgramNode(tvOut->invisibleRootItem(), std::move(data))
                                    : AddMuxOutProgramNode(tvOut->invisibleRootItem(), std::move(data));
        // Inputs count from 0 in the record and from 1 on the page: a source of 2 is shown as "
        // <-3". Widening to 64 bits before adding 1 keeps the largest 32-bit value from wrapping
        // round to 0.
        if (x.outSourceWords && !m_profile.ipInputs)
            node->setText(0, node->text(0).trimmed() + QStringLiteral(" <-") + QString::number(qint64(source) + 1));
    }
    lblTotal->setText(QStringLiteral("Total:%1").arg(count));
    return true;
}

// ---- Input tree ----------------------------------------------------------------------------------

std::optional<TfmQamMul::TInputRead> TfmQamMul::readInput(const panels::TMuxExchange &x, const QString &ip, int port,
                                                          int card, int input, int outCh)
{
    // Runs inside the job, so it works only on its arguments and touches neither the page nor the
    // tree. No list means no result at all, which is different from an input that has an empty
    // list.
    auto records = panels::MuxReadInPrgList(x, ip, port, card, input, outCh);
    if (!records)
        return std::nullopt;
    TInputRead read;
    read.records = std::move(*records);
    // One map is added per record, in the same order; takeInput relies on this when it uses one
    // index for both vectors. An input with five programs thus needs five map reads after its
    // list.
    for (int i = 0; i < int(read.records.size()); ++i)
        read.maps.push_back(panels::MuxGetPrgOutMap(x, ip, port, card, input, i, outCh));
    return read;
}

// Replaces the programs under one input node with those just read. It works on widgets, so it
// belongs on the page's own thread after the job has ended.
void TfmQamMul::takeInput(QTreeWidgetItem *channelNode, const TInputRead &read)
{
    if (!IsChNode(channelNode))
        return;
    // IP inputs are numbered by their place under the root, starting at 1; on the other types the
    // node itself gives its number.
    const int input = m_profile.ipInputs ? IpInputPosition(channelNode) + 1 : ChNodeNumber(channelNode);
    // Taken before the children are deleted, since the current item may be one of them. With no
    // current item the -1 becomes 0, which stands for the first node of the tree.
    const int remembered = std::max(0, qamMulAbsoluteIndex(TreeView1, TreeView1->currentItem()));
    qDeleteAll(channelNode->takeChildren());
    for (int i = 0; i < int(read.records.size()); ++i) {
        auto data = std::make_unique<TMuxPrgNode>();
        data->channel = input;
        data->index = i;
        data->record = read.records[std::size_t(i)];
        ProgramTreeNode *node = m_profile.inputServiceType ? AddMuxInProgramNode(channelNode, std::move(data))
                                                           : AddMuxOutProgramNode(channelNode, std::move(data));
        const panels::TPrgOutMap &map = read.maps[std::size_t(i)];
        // Programs that are sent to no output keep their plain text; the others get the joined
        // output channels after an arrow.
        if (map.count != 0)
            node->setText(0, node->text(0).trimmed() + QStringLiteral(" ->") + map.joined());
    }
    channelNode->setExpanded(true);
    // The position is restored, not the program: if the list grew or shrank above it, another row
    // becomes current. If the tree is now too short, nothing is found and no row is set.
    // refreshInputTree puts back the saved path afterwards.
    if (QTreeWidgetItem *again = qamMulNodeAt(TreeView1, remembered))
        TreeView1->setCurrentItem(again);
}

bool TfmQamMul::RefreshInputs()
{
    if (m_profile.sourceRows) {
        std::vector<int> rows;
        for (int row = 0; row < int(cbChSel.size()); ++row)
            rows.push_back(row);
        return reloadSourceRows(rows);
    }
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    // No root means no inputs to read; this counts as done, so the caller goes on.
    if (!root)
        return true;
    std::vector<int> inputs; // by child of the root; 0: not an input node, nothing read
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem *node = root->child(i);
        inputs.push_back(!IsChNode(node) ? 0 : m_profile.ipInputs ? IpInputPosition(node) + 1 : ChNodeNumber(node));
    }
    // Input after input, the list and then each program's output channels, every read waiting for
    // its answer: a job with a step an input, whose work holds only copies. The lists are taken on
    // this thread once the job is Done (a Cancel, told by the runner, keeps what the tree shows).
    using Reads = std::vector<std::optional<TInputRead>>;
    const TDeviceJobResult<Reads> job = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the input programs"),
        [x = m_profile.exchange, ip = ip(), port = port(), card = m_card, outCh = m_outCh, inputs](TDeviceJobState &state) {
            Reads got;
            // A cancel is noticed between two inputs, not in the middle of one.
            for (std::size_t i = 0; i < inputs.size() && !state.Cancelled(); ++i) {
                state.Step(int(i), int(inputs.size()));
                // A node that is not an input still adds an empty entry, so that position i in the
                // result stays child i of the root.
                got.push_back(inputs[i] != 0 ? readInput(x, ip, port, card, inputs[i], outCh) : std::nullopt);
            }
            return got;
        });
    if (!job)
        return false;
    // The results are matched to the nodes by position. Both lengths are tested, as the number of
    // children may have changed while the job ran. An empty entry leaves the programs of that
    // input as they were.
    for (std::size_t i = 0; i < job->size() && int(i) < root->childCount(); ++i)
        if ((*job)[i])
            takeInput(root->child(int(i)), *(*job)[i]);
    return true;
}

void TfmQamMul::btnRefreashInputClick()
{
    refreshInputTree();
}

// The nodes are deleted and made anew, so the selection is saved as a path before and restored
// after, even if the read was cancelled. With IP inputs the input nodes themselves are rebuilt; on
// the other types only the programs below them are.
bool TfmQamMul::refreshInputTree()
{
    TTreeSelPath path;
    SaveTreeSelPath(path, TreeView1);
    const bool done = m_profile.ipInputs ? RebuildInputTree() : RefreshInputs();
    RestoreTreeSelPath(path);
    return done;
}

void TfmQamMul::btnSelClick()
{
    if (m_profile.sourceRows) {
        selectByRow();
        return;
    }
    const TMuxPrgNode *data = qamMulData(TreeView1->currentItem());
    if (!data)
        return;
    // data points into a node that the refresh below replaces, so it must not be used after this
    // call.
    panels::MuxSelectProgram(m_profile.exchange, ip(), port(), m_card, data->channel, data->index, m_outCh);
    if (!refreshInputTree() || !refreshOutput())
        return;
    // Selecting programs one after another walks down an input.
    QTreeWidgetItem *current = TreeView1->currentItem();
    QTreeWidgetItem *parent = current ? current->parent() : nullptr;
    if (!parent)
        return;
    const int position = parent->indexOfChild(current);
    // Moves to the next program under the same input and from the last one back to the first: of
    // three programs, position 1 goes to 2 and position 2 goes to 0. A single program stays
    // selected.
    TreeView1->setCurrentItem(parent->child(position + 1 < parent->childCount() ? position + 1 : 0));
}

void TfmQamMul::btnUnSelClick()
{
    QTreeWidgetItem *selected = tvOut->currentItem();
    // The page with input rows takes a detail line for its program.
    while (m_profile.sourceRows && selected && selected->parent())
        selected = selected->parent();
    const TMuxPrgNode *data = qamMulData(selected);
    if (!data)
        return;
    // Both values are copied because the refresh deletes the node that data belongs to.
    const int index = data->index;
    const quint32 source = data->record.sourceInput;
    panels::MuxUnselectProgram(m_profile.exchange, ip(), port(), m_card, data->channel, index);
    if (!m_profile.sourceRows && !m_profile.ipInputs) {
        // The source counts from 0 and the channel nodes from 1. The input is made current before
        // the refresh, so that refreshInputTree saves and restores this selection.
        if (QTreeWidgetItem *input = ChNodeByNumber(TreeView1, int(source) + 1))
            TreeView1->setCurrentItem(input);
    }
    if (!refreshOutput() || !refreshInputTree())
        return;
    QTreeWidgetItem *select = nullptr;
    // Looks for the program that has moved up to the index just freed. If the last of five was
    // removed, indexes 0 to 3 remain, index 4 is not found, and the last row is taken instead. An
    // empty tree gets no selection.
    for (int i = 0; i < tvOut->topLevelItemCount() && !select; ++i) {
        const TMuxPrgNode *node = qamMulData(tvOut->topLevelItem(i));
        if (node && node->index == index)
            select = tvOut->topLevelItem(i);
    }
    if (!select && tvOut->topLevelItemCount() > 0)
        select = tvOut->topLevelItem(tvOut->topLevelItemCount() - 1);
    if (select)
        tvOut->setCurrentItem(select);
}

// ---- Parse ---------------------------------------------------------------------------------------

void TfmQamMul::btnParseClick()
{
    if (m_profile.sourceRows) {
        parsePickedSource();
        return;
    }
    QTreeWidgetItem *node = TreeView1->currentItem();
    // Only an input can be parsed; with a program or the root selected nothing is sent.
    if (!IsChNode(node))
        return;
    GuardConversion(
        [&] {
            // The field is read again here because the first design has no handler for the end of
            // editing. Text that is not a whole number, such as an empty field or "1.5", throws;
            // GuardConversion catches it and nothing is parsed.
            bool ok = false;
            const int seconds = edtTimeout->text().trimmed().toInt(&ok);
            if (!ok)
                throw ConversionError::notInteger(edtTimeout->text());
            // A negative time-out counts as 0: the socket then waits its 60 s.
            m_parseTimeoutMs = std::max(0, seconds) * 1000;
            // The parse waits up to the typed time-out: a job on copies of the address and the
            // request. The inputs are read again only once it is Done (the first design whatever
            // the parse answered); a Cancel reads nothing more.
            const TDeviceJobResult<bool> parsed = RunDeviceJob<bool>(
                this, QStringLiteral("Parsing input %1").arg(ChNodeNumber(node)),
                [x = m_profile.exchange, ip = ip(), port = port(), card = m_card, input = ChNodeNumber(node),
                 timeoutMs = m_parseTimeoutMs, outCh = m_outCh](TDeviceJobState &) {
                    return panels::MuxParseInput(x, ip, port, card, input, timeoutMs, outCh);
                });
            // parsed tells whether the job finished, and *parsed what the parse answered; the
            // first must be tested before the second is read. click() runs the button's handler
            // and does nothing while the button is disabled.
            if (parsed && (*parsed || m_profile.firstDesign))
                btnRefreashInput->click();
        },
        this);
}

void TfmQamMul::edtTimeoutExit()
{
    GuardConversion(
        [&] {
            bool ok = false;
            const int seconds = edtTimeout->text().trimmed().toInt(&ok);
            if (!ok)
                throw ConversionError::notInteger(edtTimeout->text());
            // Typing 12 stores 12000 ms, and -3 stores 0. Types without IP inputs stop after this
            // and use the value only in the page.
            m_parseTimeoutMs = std::max(0, seconds) * 1000;
            if (!m_profile.ipInputs)
                return;
            // The device's time-out goes back only to the unit it was read from (or typed for).
            RequireFilled({m_timeoutFrom}, {ip(), port(), {}}, edtTimeout, QString::fromLatin1(m_profile.muxTabCaption));
            // Reached only if the time-out was read from this unit or typed while it was bound;
            // typing marks it as filled through the textEdited connection. The 60 put back on a
            // change of unit does not count, so it cannot overwrite the device's own setting.
            panels::SetD4FParseTimeout(ip(), port(), std::uint32_t(m_parseTimeoutMs));
        },
        this);
}

// ---- Modify --------------------------------------------------------------------------------------

void TfmQamMul::btnModifPrgClick()
{
    const TMuxPrgNode *data = qamMulData(tvOut->currentItem());
    if (!data)
        return;
    // The dialog works on a copy, so a cancelled or refused edit leaves the tree's record as it
    // was. The channel and index are copied as well, which keeps them valid whatever happens to
    // the tree while the dialog is open.
    TMuxPrgRecord record = data->record;
    const int outCh = data->channel;
    const int index = data->index;
    if (!editProgram(record))
        return;
    panels::MuxModifyProgram(m_profile.exchange, ip(), port(), m_card, outCh, index, record);
    // Reads the list again instead of writing the edited record into the tree, so the row shows
    // what the device has taken over.
    btnRefreshOut->click();
}

// Shows the record in the program-information dialog; on OK reads every row back and checks it
// against its field. True (record changed) only when the operator confirmed and every row parsed.
bool TfmQamMul::editProgram(TMuxPrgRecord &record)
{
    const bool first = m_profile.exchange.layout == MuxPrgLayout::First;
    TAboutBox13 dialog(this);
    dialog.InitTexts();
    dialog.lvPrgInfo->clear();
    dialog.addRow(Text(TextId::ProgramName).trimmed(), QString(), DecodeDeviceText(record.programNameText()));
    dialog.addRow(QStringLiteral("service name"), QString(), DecodeDeviceText(record.serviceNameText()));
    dialog.addRow(Text(TextId::ProgramNum).trimmed(), QString(), qamMulHex(record.programNumber));
    dialog.addRow(QStringLiteral("PMT PID"), QString(), qamMulHex(record.pmtPid));
    dialog.addRow(QStringLiteral("PcrPid"), QString(), qamMulHex(record.pcrPid));
    if (!first)
        dialog.addRow(QStringLiteral("service type"), QString(), qamMulHex(record.serviceType));
    // Rows are read back by number, so these numbers must match the order of the addRow calls
    // above. The first layout has no service type row, which makes its streams start at row 5
    // instead of 6.
    const int streamRow = first ? 5 : 6;
    for (int k = 0; k < record.shownStreamCount(); ++k)
        dialog.addRow(qamMulStreamCaption(record.streams[size_t(k)].streamType),
                      qamMulHex(record.streams[size_t(k)].streamType), qamMulHex(record.streams[size_t(k)].pid));
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // A row that does not exist reads as empty text instead of a null access.
    const auto cell = [&dialog](int row, int column) {
        QTreeWidgetItem *item = dialog.lvPrgInfo->topLevelItem(row);
        return item ? item->text(column) : QString();
    };
    const auto caption = [&dialog](int row) {
        QTreeWidgetItem *item = dialog.lvPrgInfo->topLevelItem(row);
        return item ? item->text(0) : QString();
    };
    // All changes go into this copy, so a failure halfway through the rows leaves the caller's
    // record untouched.
    TMuxPrgRecord edited = record;
    QString refusal;
    const auto name = [&](int row, std::array<char, TMuxPrgRecord::kNameSize> &field) {
        const QByteArray original(field.data(), TMuxPrgRecord::kNameSize);
        const DeviceTextBytes bytes = EncodeDeviceText(cell(row, 2), TMuxPrgRecord::kNameSize, original);
        // A name that does not fit is refused like one that cannot be encoded, not shortened. Only
        // the first refusal is kept, so the message names the topmost row at fault.
        if (!bytes.ok() || bytes.cut) {
            if (refusal.isEmpty())
                refusal = caption(row) + QStringLiteral(": ") + bytes.message();
            return;
        }
        // Cleared first so that no tail of a longer old name survives: writing "NEWS" over
        // "NEWSROOM" would otherwise still read "NEWSROOM".
        field.fill('\0');
        std::copy_n(bytes.bytes.constData(), std::min<qsizetype>(bytes.bytes.size(), TMuxPrgRecord::kNameSize),
                    field.begin());
    };
    // Hexadecimal cells; a value past its field is refused, never cut.
    const auto hex = [&](int row, int column, quint32 limit) -> quint32 {
        const quint32 value = quint32(HexTextToInt(cell(row, column)));
        // With the PID limit, 2000 typed in the PMT row gives "PMT PID: 0x2000 is out of range
        // (0..0x1FFF)". The value is returned all the same; this does no harm because the whole
        // edited copy is dropped once refusal is set.
        if (value > limit && refusal.isEmpty())
            refusal = QStringLiteral("%1: 0x%2 is out of range (0..0x%3)")
                          .arg(caption(row), QString::number(value, 16).toUpper(),
                               QString::number(limit, 16).toUpper());
        return value;
    };
    // A PID in an MPEG transport stream has 13 bits, so 0x1FFF is the highest.
    constexpr quint32 kPidLimit = 0x1FFF;
    // Two kinds of error end up apart: text that cannot be converted throws and is reported by
    // GuardConversion, while names and values that do not fit are collected in refusal and shown
    // below.
    const bool parsed = GuardConversion(
        [&] {
            name(0, edited.programName);
            name(1, edited.serviceName);
            // The limit follows the layout: the first one takes a full 32-bit number here, the
            // canonical one 16 bits.
            edited.programNumber = hex(2, 2, first ? 0xFFFFFFFFu : 0xFFFFu);
            edited.pmtPid = hex(3, 2, kPidLimit);
            edited.pcrPid = hex(4, 2, kPidLimit);
            if (!first)
                edited.serviceType = quint16(hex(5, 2, 0xFFFFu));
            // Uses the count of the untouched record, the same one that decided how many stream
            // rows were added.
            for (int k = 0; k < record.shownStreamCount(); ++k) {
                edited.streams[size_t(k)].streamType = hex(streamRow + k, 1, 0xFFFFFFFFu);
                edited.streams[size_t(k)].pid = hex(streamRow + k, 2, kPidLimit);
            }
        },
        this);
    if (!parsed)
        return false;
    if (!refusal.isEmpty()) {
        ShowMessageBox(this, refusal, QStringLiteral("Modify Prg"), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // The only place where the caller's record changes, reached after all rows converted and no
    // value was refused.
    record = edited;
    return true;
}

// ---- Makers --------------------------------------------------------------------------------------

TQamMuxPage *MakeQamMulPage91(QWidget *parent)
{
    // The page is handed out as its base type and belongs to parent in the usual Qt way. It is not
    // ready yet: the caller still has to run InitUI, and the address callbacks must be set before
    // anything is read.
    return new TfmQamMul(parent, QamMulProfile(0x91));
}

TQamMuxPage *MakeQamMulPage4A(QWidget *parent)
{
    return new TfmQamMul(parent, QamMulProfile(0x4A));
}

TQamMuxPage *MakeQamMulPage4D(QWidget *parent)
{
    return new TfmQamMul(parent, QamMulProfile(0x4D));
}

TQamMuxPage *MakeQamMulPage4F(QWidget *parent)
{
    return new TfmQamMul(parent, QamMulProfile(0x4F));
}

TQamMuxPage *MakeQamMulPage86(QWidget *parent)
{
    // The variant with source rows: its input tree has three rows without a root, and selecting
    // and parsing go through selectByRow and parsePickedSource.
    return new TfmQamMul(parent, QamMulProfile(0x86));
}

TQamMuxPage *MakeQamMulPage90(QWidget *parent)
{
    return new TfmQamMul(parent, QamMulProfile(0x90));
}

TQamMuxPage *MakeQamMulPage4C(QWidget *parent)
{
    // The one type whose output mode cannot be read, so chkMul_Click sends the operator's choice
    // without asking for an earlier read.
    return new TfmQamMul(parent, QamMulProfile(0x4C));
}

} // namespace orvik
