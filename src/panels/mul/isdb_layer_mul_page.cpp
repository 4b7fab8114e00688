/*
 * Builds the widgets and the shared behaviour of a multiplexer page with one input tree and two
 * output trees split into layers. The constructor makes the controls, lays them out and routes the
 * clicks to virtual handlers, which a derived page fills with its device requests. Those handlers
 * draw on the helpers below: the owner's address, the checked time-out, the output tree picked
 * last and the step to the next input node. When the page is bound to another unit, a callback
 * empties what the trees showed of the previous one.
 */
#include "panels/mul/isdb_layer_mul_page.h"

#include "editors/programs/about_box13.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "panels/base/tfm_dev.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/last_picked.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <climits>
#include <initializer_list>

namespace orvik {

namespace {

QTreeWidget *IsdbMulTree(QWidget *parent, const char *name)
{
    auto *tree = MakeNamed<QTreeWidget>(parent, name);
    tree->setHeaderHidden(true);
    return tree;
}

QPushButton *IsdbMulButton(QWidget *parent, const char *name, const QString &text)
{
    return Named(new QPushButton(text, parent), name);
}

// Image index of the channel nodes; the title and layer nodes above them are made with image 0.
constexpr int kIsdbMulChannelImage = 3;

} // namespace

// The input tree starts without nodes, and the output trees get theirs when a handler calls
// OutputFrame. The widgets are children of the page, so Qt deletes them with it and the pointers
// must not be deleted by hand.
TIsdbLayerMulPage::TIsdbLayerMulPage(QWidget *parent, const QString &objectName, const Captions &captions)
    : QWidget(parent)
{
    setObjectName(objectName);
    tvInputProgram = IsdbMulTree(this, "tvInputProgram");
    tvOut1Program = IsdbMulTree(this, "tvOut1Program");
    tvOut2Program = IsdbMulTree(this, "tvOut2Program");
    btnParseIn = IsdbMulButton(this, "btnParseIn", captions.parse);
    btnRefreshInput = IsdbMulButton(this, "btnRefreshInput", QStringLiteral("Refresh Input"));
    btnRefreshOut = IsdbMulButton(this, "btnRefreshOut", QStringLiteral("Refresh Output"));
    btnToA = IsdbMulButton(this, "btnToA", captions.toLayer[0]);
    btnToB = IsdbMulButton(this, "btnToB", captions.toLayer[1]);
    btnToC = IsdbMulButton(this, "btnToC", captions.toLayer[2]);
    btnUnSelect = IsdbMulButton(this, "btnUnSelect", captions.unselect);
    btnModifPrg = IsdbMulButton(this, "btnModifPrg", QStringLiteral("Modify Program"));
    // Remove and Modify act on the output tree the operator picked in last, wherever the click puts
    // the focus; they leave it on the tree.
    m_picked = new TLastPicked(this, {tvInputProgram, tvOut1Program, tvOut2Program});
    btnUnSelect->setFocusPolicy(Qt::NoFocus);
    btnModifPrg->setFocusPolicy(Qt::NoFocus);
    edtTimeout = Named(new QLineEdit(QStringLiteral("60"), this), "edtTimeout");
    lblTimeout = Named(new QLabel(QStringLiteral("Timeout"), this), "lblTimeout");
    lblSecond = Named(new QLabel(captions.second, this), "lblSecond");

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *b : {btnToA, btnToB, btnToC, btnUnSelect})
        middle->addWidget(b);
    middle->addStretch();
    auto *trees = new QHBoxLayout;
    trees->addWidget(tvInputProgram);
    trees->addLayout(middle);
    trees->addWidget(tvOut1Program);
    trees->addWidget(tvOut2Program);
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnParseIn, btnRefreshInput, lblTimeout, edtTimeout, lblSecond,
                                                       btnRefreshOut, btnModifPrg})
        buttons->addWidget(w);
    buttons->addStretch();
    auto *page = new QVBoxLayout(this);
    page->addLayout(trees);
    page->addLayout(buttons);

    // The handlers are pure virtual here. Calling them from lambdas works because the call happens
    // at the click, when the derived object is complete; calling one directly in this constructor
    // would not reach the override.
    connect(btnParseIn, &QPushButton::clicked, this, [this] { btnParseInClick(); });
    connect(btnRefreshInput, &QPushButton::clicked, this, [this] { btnRefreshInputClick(); });
    connect(btnRefreshOut, &QPushButton::clicked, this, [this] { btnRefreshOutClick(); });
    // The three layer buttons share one handler and differ in the zero-based layer they pass: 0
    // for A, 1 for B, 2 for C.
    connect(btnToA, &QPushButton::clicked, this, [this] { btnToAClick(0); });
    connect(btnToB, &QPushButton::clicked, this, [this] { btnToAClick(1); });
    connect(btnToC, &QPushButton::clicked, this, [this] { btnToAClick(2); });
    connect(btnUnSelect, &QPushButton::clicked, this, [this] { btnUnSelectClick(); });
    connect(btnModifPrg, &QPushButton::clicked, this, [this] { btnModifPrgClick(); });

    // Default editor, replaced by setEditRecord. The dialog lives for one call, and the record is
    // edited in place through the reference.
    m_edit = [this](QByteArray &record) {
        TAboutBox13 dialog(window());
        return EditProgramInfoD78(dialog, record);
    };
    // Bound to another device: the input channels lose their programs and the output trees go. The
    // channel or program current in the input tree goes too: Parse and Refresh Input act on a channel
    // the operator picks for this unit, not on the one a program of the unit left behind showed.
    new TKeptState(this, [this] {
        m_picked->Forget();
        tvInputProgram->setCurrentItem(nullptr);
        tvOut1Program->clear();
        tvOut2Program->clear();
        // The channel nodes stay and lose just their children; the caption goes back to the plain
        // two-digit form, so i = 0 gives "CH01" and i = 11 gives "CH12". Without a root there is
        // nothing to reset.
        if (QTreeWidgetItem *root = tvInputProgram->topLevelItem(0))
            for (int i = 0; i < root->childCount(); ++i) {
                QTreeWidgetItem *channel = root->child(i);
                // takeChildren detaches the nodes and hands them to the caller, so they have to be
                // deleted here.
                qDeleteAll(channel->takeChildren());
                channel->setText(0, QStringLiteral("CH%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            }
    });
}

// An existing frame is recognised by its three layers and by the channel count of the first one. A
// frame with 4 channels per layer is returned untouched when 4 are asked for, but asking for 8
// clears the tree, programs included, and builds it again.
QTreeWidgetItem *TIsdbLayerMulPage::OutputFrame(QTreeWidget *tree, int channels)
{
    static const char *const kLayerNames[] = {"Layer A", "Layer B", "Layer C"};
    QTreeWidgetItem *root = tree->topLevelItem(0);
    if (root && root->childCount() == 3 && root->child(0)->childCount() == channels)
        return root;
    tree->clear();
    root = AddTreeChild(tree, nullptr, QStringLiteral("Output Program Information"), 0);
    for (int layer = 0; layer < 3; ++layer) {
        // Layers are numbered from 1 in the node, while the loop and the name table count from 0.
        QTreeWidgetItem *layerNode = AddTreeChild(tree, root, QLatin1String(kLayerNames[layer]), 0, quint32(layer + 1));
        for (int channel = 1; channel <= channels; ++channel)
            AddTreeChild(tree, layerNode, QStringLiteral("CH%1").arg(channel), kIsdbMulChannelImage, quint32(channel));
        layerNode->setExpanded(true);
    }
    root->setExpanded(true);
    return root;
}

// Call this after the reply has been accepted, because the old program nodes are deleted at once
// and cannot be brought back.
void TIsdbLayerMulPage::ClearForRelist(QTreeWidgetItem *channelNode)
{
    qDeleteAll(channelNode->takeChildren());
    NoteDeviceRead(this);
}

TIsdbLayerMulPage::~TIsdbLayerMulPage() = default;

// Without an owner the address is empty and port() gives 0.
QString TIsdbLayerMulPage::ip() const
{
    return m_owner ? m_owner->GetDeviceIp() : QString();
}

int TIsdbLayerMulPage::port() const
{
    return m_owner ? m_owner->GetDevicePort() : 0;
}

std::optional<int> TIsdbLayerMulPage::timeoutMs()
{
    bool ok = false;
    const int seconds = edtTimeout->text().trimmed().toInt(&ok);
    // The upper bound keeps the multiplication below within an int: INT_MAX / 1000 is 2147483, and
    // 2147483 * 1000 still fits. Zero is accepted, and blanks around the number are ignored, so "
    // 60 " gives 60000.
    if (!ok || seconds < 0 || seconds > INT_MAX / 1000) {
        ShowMessageBox(this, QStringLiteral("Timeout: \"%1\" is not a number of seconds").arg(edtTimeout->text()),
                       QStringLiteral("Timeout"), QMessageBox::Ok, QMessageBox::Warning);
        return std::nullopt;
    }
    return seconds * 1000;
}

// `output` is written just when a tree is returned; on null it keeps the caller's value, so test
// the pointer first.
QTreeWidget *TIsdbLayerMulPage::pickedOutputTree(int &output) const
{
    const QWidget *picked = m_picked->control();
    if (picked == tvOut1Program) {
        output = 0;
        return tvOut1Program;
    }
    if (picked == tvOut2Program) {
        output = 1;
        return tvOut2Program;
    }
    return nullptr;
}

// Moves among the children of one parent. On the last child, on a top-level node or with no
// current item the selection stays where it is.
void TIsdbLayerMulPage::selectNextInputProgram()
{
    QTreeWidgetItem *current = tvInputProgram->currentItem();
    if (!current || !current->parent())
        return;
    QTreeWidgetItem *parent = current->parent();
    const int index = parent->indexOfChild(current);
    if (index + 1 < parent->childCount())
        tvInputProgram->setCurrentItem(parent->child(index + 1));
}

} // namespace orvik
