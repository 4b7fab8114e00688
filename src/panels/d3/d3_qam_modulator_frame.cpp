/*
 * Runs a five-tab Qt page for one QAM modulator node, addressed by device IP and the currently
 * selected port. A read stores the unit's parameter block in m_kept and shows it in the controls;
 * a Set builds a new block from m_kept and the controls, sends it, and adopts it once the unit has
 * echoed it. Kept items record which node the parameters, PID list and NIT tree came from, and the
 * handlers here check that record before writing them back. Init must run after construction to
 * supply the captions and the tree view, and SetDeviceIp must name the unit before any exchange.
 * StartMonitor adds a once-a-second rate poll on a worker, which runs only while the first tab is
 * in front.
 */
#include "panels/d3/d3_qam_modulator_frame.h"

#include "editors/nit/tfm_nit_tree.h"
#include "editors/nit/tnit_tree_view.h"
#include "editors/nit/nit_entry_list.h"
#include "editors/nit/tfm_qam_nit.h"
#include "editors/nit/typed_nit.h"
#include "editors/programs/fm_program_order.h"
#include "panels/core/d3_blocks.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/selection.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD3TableEditorKind = 2;
// Limit for the whole NIT datagram, not just its packets: with the two header bytes and the
// trailer taken off, 2048 - 2 - 7 leaves 2039 bytes for packets.
constexpr int kD3NitBufferSize = 2048;
constexpr int kD3NitTrailerBytes = 7;

// The result only points into the array, which must stay alive and unresized while the view is in
// use. Temporaries bind to this overload and last until the end of the full expression, which
// covers a call that is done with the view when it returns.
ConstBytes d3Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// Calling data() on a non-const array detaches it from any shared copy first, so bytes written
// through this view do not show up in another QByteArray.
MutableBytes d3Bytes(QByteArray &bytes)
{
    return {reinterpret_cast<std::uint8_t *>(bytes.data()), std::size_t(bytes.size())};
}

void d3Message(QWidget *parent, const QString &text, QMessageBox::Icon icon)
{
    ShowMessageBox(parent, text, QStringLiteral("QAM Modulator"), QMessageBox::Ok, icon);
}

QRadioButton *d3Radio(const char *name, QWidget *parent)
{
    auto *radio = new QRadioButton(parent);
    radio->setObjectName(QLatin1String(name));
    return radio;
}

QPushButton *d3Button(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// The kept block starts as kD3BlockSize zeros, not empty, because showKept and buildSetBlock index
// it at fixed offsets. The pages are built first, then the guards that rewire their buttons, and
// the roles are declared last.
TfmQam::TfmQam(QWidget *parent)
    : QWidget(parent), m_binder(this, kD3Layout), m_kept(kD3BlockSize, '\0'), m_pollBusy(std::make_shared<bool>(false))
{
    setObjectName(QStringLiteral("fmQam"));
    // The parameter block belongs to the node it was read from.
    m_read = new TKeptItem(this, QStringLiteral("QAM parameters"), [this] {
        // Refilled with zeros instead of cleared, so that the fixed offsets showKept reads stay
        // inside the array.
        m_kept = QByteArray(kD3BlockSize, '\0');
        showKept();
    });
    PageControl9 = new QTabWidget(this);
    PageControl9->setObjectName(QStringLiteral("PageControl9"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PageControl9);

    tabParameters = buildParametersPage();
    // The tabs are added without captions here; Init finds each one by its page widget and sets
    // the text, so their order can change without touching Init.
    PageControl9->addTab(tabParameters, QString());

    tabNitParameters = new QWidget(PageControl9);
    tabNitParameters->setObjectName(QStringLiteral("tabNitParameters"));
    fmQamNIT1 = new TfmQamNIT(tabNitParameters);
    fmQamNIT1->setObjectName(QStringLiteral("fmQamNIT1"));
    (new QVBoxLayout(tabNitParameters))->addWidget(fmQamNIT1);
    // The NIT frame only composes the table. Its Send comes back here because this class holds the
    // device address and the check on the node.
    fmQamNIT1->setSendHandler([this] { sendNit(); });
    PageControl9->addTab(tabNitParameters, QString());

    tabPidFilter = buildPidFilterPage();
    PageControl9->addTab(tabPidFilter, QString());

    tabNitParse = new QWidget(PageControl9);
    tabNitParse->setObjectName(QStringLiteral("tabNitParse"));
    fmNitTree1 = new TfmNitTree(tabNitParse);
    (new QVBoxLayout(tabNitParse))->addWidget(fmNitTree1);
    PageControl9->addTab(tabNitParse, QString());

    tabProgramOrder = new QWidget(PageControl9);
    tabProgramOrder->setObjectName(QStringLiteral("tabProgramOrder"));
    fmProgram_order1 = new TfmProgram_order(tabProgramOrder);
    fmProgram_order1->setObjectName(QStringLiteral("fmProgram_order1"));
    (new QVBoxLayout(tabProgramOrder))->addWidget(fmProgram_order1);
    PageControl9->addTab(tabProgramOrder, QString());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The interval is set but the timer is not started: updateTimer starts it once monitoring is
    // on and the Parameters tab is in front.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfmQam::Timer1Timer);
    // Leaving the Parameters tab stops the poll and returning to it resumes the poll, as long as
    // monitoring is still on.
    connect(PageControl9, &QTabWidget::currentChanged, this, [this] { updateTimer(); });

    // What the other pages read belongs to the node they read it from.
    m_pids = new TKeptItem(this, QStringLiteral("PID filter"), [this] {
        // The remembered filter has to go together with the rows, since BitBtn44Click would
        // otherwise mark one node's PIDs in the list offered for another.
        m_filteredPids.clear();
        ListView6->clear();
        ListView6->setEnabled(false);
        BitBtn43->setEnabled(false);
    });
    m_nitTree = new TKeptItem(this, QStringLiteral("NIT tree"), [this] {
        if (TNitTreeView *tree = fmNitTree1->treeView())
            tree->setRoot(NitTreeNode{});
    });
    guardNitTree();
    guardNit();
    // Must come after every page and frame exists: it searches the finished widget tree for
    // buttons that have no role yet.
    declareControls();
}

void TfmQam::guardNit()
{
    // The NIT page holds what the operator composed for the selected node: another node's selection
    // empties it, and Send and Save wait until the operator has typed or loaded one for this node.
    m_nit = new TTypedNit(this, fmQamNIT1, [this] { return boundNode(); }, QStringLiteral("Nit Parameters"));
}

// Built afresh on each call from the current address and port, so a guard compares what was read
// with the node selected at the moment of the click.
TUnitPart TfmQam::boundNode() const
{
    return {m_deviceIp, port(), {}};
}

// Readers and writers are listed by hand first, and the sweep below then marks the buttons still
// without a role as None. A new button that talks to the device must therefore be added to one of
// the two lists, or it will be declared as sending nothing.
void TfmQam::declareControls()
{
    for (QAbstractButton *reader : std::initializer_list<QAbstractButton *>{
             BitBtn34, BitBtn42, btnGetOrgSdt, fmProgram_order1->btnGet, fmProgram_order1->btnParse,
             fmNitTree1->btnGet, fmNitTree1->btnParse})
        DeclareControl(reader, DeviceButtonRole::Reads);
    for (QAbstractButton *writer : std::initializer_list<QAbstractButton *>{
             BitBtn35, BitBtn43, fmProgram_order1->btnSet, fmNitTree1->btnSet, fmQamNIT1->btnSend})
        DeclareControl(writer, DeviceButtonRole::Writes);
    // The rest change what the page shows (or a file of the NIT page), and send nothing.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        if (!DeclaredRoleOf(button))
            DeclareControl(button, DeviceButtonRole::None);
    // Actions are not QAbstractButtons, so the sweep above does not reach them.
    for (QAction *action : fmNitTree1->findChildren<QAction *>())
        DeclareControl(action, DeviceButtonRole::None);
    // The program order's reads and the NIT parse carry a sub-command or section number.
    DeclareReadRequests(this, {{QByteArray("\x47\x44\x0a\x00", 4), 4},
                               {QByteArray("\x47\x44\x0a\x02", 4), 4},
                               {QByteArray("\x47\x44\x07", 3), 4}});
}

void TfmQam::guardNitTree()
{
    // The tree's Get and Parse replace it only with a whole NIT; its Set writes it back only to the
    // node it came from.
    for (QPushButton *read : {fmNitTree1->btnGet, fmNitTree1->btnParse}) {
        // Drops the connections from this button to the frame, so that the frame's work runs once
        // per click and only through the handler below.
        disconnect(read, &QPushButton::clicked, fmNitTree1, nullptr);
        connect(read, &QPushButton::clicked, this, [this, read] {
            if (read == fmNitTree1->btnGet)
                fmNitTree1->btnGetClick();
            else
                fmNitTree1->btnParseClick();
            // The tree is credited to this node only if it is not already, and only if its root
            // has children; an empty root does not count as something read, so Set stays closed
            // after it.
            const TNitTreeView *tree = fmNitTree1->treeView();
            if (tree && !m_nitTree->IsFilledFor(boundNode()) && !tree->root().children.empty())
                m_nitTree->Filled(boundNode());
        });
    }
    disconnect(fmNitTree1->btnSet, &QPushButton::clicked, fmNitTree1, nullptr);
    connect(fmNitTree1->btnSet, &QPushButton::clicked, this, [this] {
        // btnSetClick is reached only when GuardConversion returns true for the check that the
        // tree was filled from the current node.
        if (GuardConversion([this] { RequireFilled({m_nitTree}, boundNode(), fmNitTree1->btnSet, QStringLiteral("Nit Parse")); },
                            this))
            fmNitTree1->btnSetClick();
    });
}

TfmQam::~TfmQam() = default;

QWidget *TfmQam::buildParametersPage()
{
    auto *page = new QWidget(PageControl9);
    page->setObjectName(QStringLiteral("tabParameters"));
    // Controls the rows do not make as edits or lists.
    rgEncodeMode = new RadioGroup(page);
    rgEncodeMode->setObjectName(QStringLiteral("rgEncodeMode"));
    auto *grid = new QGridLayout;
    m_binder.LayOut(grid);
    m_binder.Bind();
    // These widgets are not constructed here, so they are looked up by object name, and only after
    // LayOut and Bind have run. The three edits are dereferenced below, so the layout must go on
    // providing them under these names.
    Edit41 = findChild<QLineEdit *>(QStringLiteral("Edit41"));
    Edit42 = findChild<QLineEdit *>(QStringLiteral("Edit42"));
    Edit43 = findChild<QLineEdit *>(QStringLiteral("Edit43"));
    ComboBox1 = findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    ComboBox2 = findChild<QComboBox *>(QStringLiteral("ComboBox2"));
    ComboBox15 = findChild<QComboBox *>(QStringLiteral("ComboBox15"));
    cbPatIns = findChild<QCheckBox *>(QStringLiteral("cbPatIns"));
    cbPmtIns = findChild<QCheckBox *>(QStringLiteral("cbPmtIns"));
    cbSdtIns = findChild<QCheckBox *>(QStringLiteral("cbSdtIns"));
    rgEncodeMode->setItemIndex(0);

    // This only keeps out characters other than digits and dots: the text 1.2.3 still matches, and
    // so does an empty field. Whether the text is an acceptable value is decided by
    // D3CheckEditText.
    const auto numeric = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), page);
    const std::pair<QLineEdit *, int> edits[] = {{Edit42, 4}, {Edit43, 6}, {Edit41, 5}};
    for (const auto &[edit, length] : edits) {
        edit->setMaxLength(length);
        edit->setValidator(numeric);
        // textEdited fires for typing but not for setText, so filling the page from a read block
        // raises no message boxes. The edit is captured by an initializer because C++17 lambdas
        // cannot capture a structured binding directly.
        connect(edit, &QLineEdit::textEdited, this, [this, edit = edit] { checkEdit(edit); });
    }

    // Qt makes radio buttons exclusive among siblings of one parent, so each pair needs its own
    // group box. Placed directly on the page, the four buttons would act as a single group in
    // which only one could be checked.
    auto *nitInsert = new QGroupBox(page);
    nitInsert->setObjectName(QStringLiteral("gbNitInsert"));
    RadioButton61 = d3Radio("RadioButton61", nitInsert);
    RadioButton62 = d3Radio("RadioButton62", nitInsert);
    auto *nitLayout = new QHBoxLayout(nitInsert);
    nitLayout->addWidget(RadioButton61);
    nitLayout->addWidget(RadioButton62);
    RadioButton61->setChecked(true);
    auto *invert = new QGroupBox(page);
    invert->setObjectName(QStringLiteral("gbFreqReverse"));
    RadioButton63 = d3Radio("RadioButton63", invert);
    RadioButton64 = d3Radio("RadioButton64", invert);
    auto *invertLayout = new QHBoxLayout(invert);
    invertLayout->addWidget(RadioButton63);
    invertLayout->addWidget(RadioButton64);
    RadioButton63->setChecked(true);
    // Taken once, before anything is added, so that the four extra rows line up below the binder's
    // own. With a rowCount of 9 they land on rows 9, 10, 11 and 12.
    const int next = grid->rowCount();
    grid->addWidget(nitInsert, next, 0, 1, 3);
    grid->addWidget(invert, next + 1, 0, 1, 3);

    // Both rate fields are read-only because applyRate fills them from the status poll; they are
    // no part of the block that Set sends.
    Edit92 = new QLineEdit(page);
    Edit92->setObjectName(QStringLiteral("Edit92"));
    Edit92->setReadOnly(true);
    Edit93 = new QLineEdit(page);
    Edit93->setObjectName(QStringLiteral("Edit93"));
    Edit93->setReadOnly(true);
    auto *lblBitRate = new QLabel(page);
    lblBitRate->setObjectName(QStringLiteral("lblBitRate"));
    auto *lblMaxBitRate = new QLabel(page);
    lblMaxBitRate->setObjectName(QStringLiteral("lblMaxBitRate"));
    grid->addWidget(lblBitRate, next + 2, 0);
    grid->addWidget(Edit92, next + 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mbps   "), page), next + 2, 2);
    grid->addWidget(lblMaxBitRate, next + 3, 0);
    grid->addWidget(Edit93, next + 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mbps   "), page), next + 3, 2);

    BitBtn34 = d3Button("BitBtn34", page);
    BitBtn35 = d3Button("BitBtn35", page);
    btnSiEdit = d3Button("btnSiEdit", page);
    btnSiEdit->setText(QStringLiteral("SI Edit"));
    btnGetOrgSdt = d3Button("btnGetOrgSdt", page);
    btnGetOrgSdt->setText(QStringLiteral("Get Original SI"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {BitBtn34, BitBtn35, btnSiEdit, btnGetOrgSdt})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch();
    DeclareControl(BitBtn34, DeviceButtonRole::Reads);
    DeclareControl(BitBtn35, DeviceButtonRole::Writes);
    connect(BitBtn34, &QPushButton::clicked, this, &TfmQam::BitBtn34Click);
    connect(BitBtn35, &QPushButton::clicked, this, &TfmQam::BitBtn35Click);
    // The address is read from the member at the time of the click; when this page is built no
    // address has been set yet.
    connect(btnSiEdit, &QPushButton::clicked, this, [this] { ShowTableEditor(m_deviceIp, kD3TableEditorKind); });
    connect(btnGetOrgSdt, &QPushButton::clicked, this, &TfmQam::btnGetOrgSdtClick);
    return page;
}

// The filter button starts disabled and becomes usable once BitBtn42Click has found flagged PIDs
// or BitBtn44Click has listed the full range. Both fill the same list, and BitBtn43Click sends
// whatever is marked in it.
QWidget *TfmQam::buildPidFilterPage()
{
    auto *page = new QWidget(PageControl9);
    page->setObjectName(QStringLiteral("tabPidFilter"));
    ListView6 = new QTreeWidget(page);
    ListView6->setObjectName(QStringLiteral("ListView6"));
    ListView6->setColumnCount(2);
    ListView6->setHeaderLabels({QStringLiteral("PID(Dec)"), QStringLiteral("PID(Hex)")});
    ListView6->setRootIsDecorated(false);
    ListView6->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With equal heights Qt need not measure each row, which matters when BitBtn44Click lists
    // kD3PidCount of them.
    ListView6->setUniformRowHeights(true);
    ListView6->setEnabled(false);
    BitBtn42 = d3Button("BitBtn42", page);
    BitBtn42->setText(QStringLiteral("Get PID"));
    BitBtn43 = d3Button("BitBtn43", page);
    BitBtn43->setText(QStringLiteral("PID Filter"));
    BitBtn43->setEnabled(false);
    BitBtn44 = d3Button("BitBtn44", page);
    BitBtn44->setText(QStringLiteral("Select PID"));
    BitBtn20 = d3Button("BitBtn20", page);
    BitBtn20->setText(QStringLiteral("Clear PID"));
    Label58 = new QLabel(page);
    Label58->setObjectName(QStringLiteral("Label58"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {BitBtn42, BitBtn43, BitBtn44, BitBtn20})
        buttons->addWidget(button);
    buttons->addWidget(Label58);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(ListView6, 1);
    layout->addLayout(buttons);
    connect(BitBtn42, &QPushButton::clicked, this, &TfmQam::BitBtn42Click);
    connect(BitBtn43, &QPushButton::clicked, this, &TfmQam::BitBtn43Click);
    connect(BitBtn44, &QPushButton::clicked, this, &TfmQam::BitBtn44Click);
    connect(BitBtn20, &QPushButton::clicked, this, &TfmQam::BitBtn20Click);
    connect(ListView6, &QTreeWidget::itemClicked, this, [this] { ListView6Click(); });
    return page;
}

void TfmQam::Init()
{
    PageControl9->setTabText(PageControl9->indexOf(tabParameters), QStringLiteral("Parameters"));
    PageControl9->setTabText(PageControl9->indexOf(tabNitParameters), QStringLiteral("Nit Parameters"));
    PageControl9->setTabText(PageControl9->indexOf(tabPidFilter), QStringLiteral("PID Filter"));
    PageControl9->setTabText(PageControl9->indexOf(tabNitParse), QStringLiteral("Nit Parse"));
    PageControl9->setTabText(PageControl9->indexOf(tabProgramOrder), QStringLiteral("Program Order"));
    const std::pair<const char *, const char *> captions[] = {
        {"lblBitRate", "BitRate"}, {"lblMaxBitRate", "Max BitRate"}, {"cbPatIns", "Pat Insert"},
        {"cbPmtIns", "Pmt Insert"}, {"cbSdtIns", "Sdt Insert"}};
    // Each name is tried as a label first and then as a check box; a name that matches neither is
    // passed over without notice.
    for (const auto &[name, text] : captions) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(QLatin1String(text));
        else if (auto *check = findChild<QCheckBox *>(QLatin1String(name)))
            check->setText(QLatin1String(text));
    }
    // buildParametersPage creates both boxes under these names, which is why the results are used
    // directly. A rename there has to be repeated here.
    findChild<QGroupBox *>(QStringLiteral("gbFreqReverse"))->setTitle(QStringLiteral("Spectrum Invert"));
    findChild<QGroupBox *>(QStringLiteral("gbNitInsert"))->setTitle(QStringLiteral("Nit Insert"));
    rgEncodeMode->setTitle(QStringLiteral("Encode Mode"));
    RadioButton63->setText(Text(TextId::Yes));
    RadioButton64->setText(Text(TextId::No));
    RadioButton61->setText(Text(TextId::Enable));
    RadioButton62->setText(Text(TextId::Disable));
    BitBtn34->setText(Text(TextId::Refresh));
    BitBtn35->setText(Text(TextId::Set));
    fmProgram_order1->InitTexts();
    fmQamNIT1->InitTexts();
    fmNitTree1->CreateTreeView();
}

void TfmQam::SetDeviceIp(const QString &ip)
{
    m_deviceIp = ip.left(16);
    fmNitTree1->setDeviceIp(m_deviceIp);
    fmProgram_order1->SetDeviceIp(m_deviceIp);
}

int TfmQam::port() const
{
    return SelectedPort();
}

// A row outside the list yields a null item and counts as unmarked.
bool TfmQam::RowMarked(const QTreeWidget *list, int row)
{
    const QTreeWidgetItem *item = list->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

// ---- Parameters ---------------------------------------------------------------------------------

void TfmQam::showKept()
{
    m_binder.Show(m_kept);
    // A list index the lists do not have leaves the list without a selection.
    const std::pair<QComboBox *, int> lists[] = {{ComboBox1, 16}, {ComboBox2, 14}, {ComboBox15, 11}};
    for (const auto &[box, offset] : lists) {
        // The cast matters because char may be signed. A byte of 200 in a list of 5 entries is
        // caught as 200 >= 5, whereas read as -56 it would pass for a small index. The emptied
        // list then makes complete() fail, so the operator has to choose an entry before a Set.
        if (quint8(m_kept[offset]) >= box->count()) {
            // Signals are held back so that clearing the selection is not taken for a choice made
            // by the operator.
            const QSignalBlocker quiet(box);
            ShowNoRow(box);
        }
    }
    if (quint8(m_kept[17]) >= rgEncodeMode->count()) {
        const QSignalBlocker quiet(rgEncodeMode);
        ShowNoRow(rgEncodeMode);
    }
    (m_kept[kD3NitInsertByte] != 0 ? RadioButton61 : RadioButton62)->setChecked(true);
    (m_kept[kD3SpectrumInvertByte] == 1 ? RadioButton63 : RadioButton64)->setChecked(true);
}

// The reply goes into a separate buffer and replaces m_kept only after it has passed the check, so
// a failed or malformed read leaves both the kept block and the page as they were.
void TfmQam::BitBtn34Click()
{
    QByteArray reply(kD3BlockSize, '\0');
    // A negative length means no reply and must be tested first, because first() cannot take a
    // negative count.
    const int length = SendRequestEx(m_deviceIp, port(), d3Bytes(D3GetRequest()), d3Bytes(reply), kD3GetTimeoutMs);
    if (length < 0 || !D3ReplyIsBlock(QByteArrayView(reply).first(length)))
        return;
    m_kept = reply;
    // Records the node this block came from; buildSetBlock asks for that record before it composes
    // anything.
    m_read->Filled({m_deviceIp, port(), {}});
    showKept();
}

// A list or radio group without a selection has a negative index, while 0 is an ordinary first
// entry, hence the tests against zero. This checks only that something is filled in; editsPass
// judges the values.
bool TfmQam::complete() const
{
    return ComboBox1->currentIndex() >= 0 && ComboBox2->currentIndex() >= 0 && ComboBox15->currentIndex() >= 0
           && rgEncodeMode->itemIndex() >= 0 && !Edit41->text().isEmpty() && !Edit42->text().isEmpty()
           && !Edit43->text().isEmpty();
}

// Stops at the first failing field, in the order symbol rate, attenuation, frequency, so the
// operator gets one message at a time. The focus moves before the box opens and leaves the
// operator in that field.
bool TfmQam::editsPass() const
{
    const std::pair<QLineEdit *, D3Edit> edits[] = {
        {Edit41, D3Edit::SymbolRate}, {Edit42, D3Edit::RfAttenuation}, {Edit43, D3Edit::Frequency}};
    for (const auto &[edit, which] : edits) {
        const QString message = D3CheckEditText(which, edit->text());
        if (!message.isEmpty()) {
            edit->setFocus();
            ShowMessageBox(const_cast<TfmQam *>(this), message, QStringLiteral("QAM Modulator"), QMessageBox::Ok,
                           QMessageBox::Warning);
            return false;
        }
    }
    return true;
}

// Warns while the operator types but does not undo the text; a bad value is held back later by
// editsPass. Any edit other than Edit41 and Edit42 is judged as the frequency, so a further field
// would need its own case here.
void TfmQam::checkEdit(QLineEdit *edit)
{
    const D3Edit which = edit == Edit41 ? D3Edit::SymbolRate : edit == Edit42 ? D3Edit::RfAttenuation : D3Edit::Frequency;
    const QString message = D3CheckEditText(which, edit->text());
    if (!message.isEmpty())
        d3Message(this, message, QMessageBox::Warning);
}

// Common to Set and to saving a file, so both work from the same checked block. The source of the
// block is checked first, then completeness, then the values; a step that fails ends the build
// with nullopt and nothing is sent or written.
std::optional<QByteArray> TfmQam::buildSetBlock()
{
    if (!GuardConversion([this] { RequireFilled({m_read}, {m_deviceIp, port(), {}}, this, QStringLiteral("QAM Modulator")); },
                         this))
        return std::nullopt;
    if (!complete()) {
        d3Message(this, Text(TextId::PleaseCompleteFillIn), QMessageBox::Critical);
        return std::nullopt;
    }
    if (!editsPass())
        return std::nullopt;
    // Collected into a local so that m_kept stays as last read or written until the unit has
    // accepted the new block.
    QByteArray block;
    if (!GuardConversion([&] { block = m_binder.Collect(m_kept, m_kept); }, this))
        return std::nullopt;
    // The first three bytes of the kept block are replaced by the Set header. The header must be
    // exactly three bytes long, or all the offsets after it would shift.
    block.replace(0, 3, D3SetHeader());
    // A radio pair left as the read showed it keeps the byte read.
    const auto asRead = [this](int at) { return std::uint8_t(m_kept[at]); };
    // The tests on the read byte have to mirror showKept, or an untouched pair would look changed.
    // An insert byte of 5 is shown as RadioButton61 and goes back as 5 when left alone; an invert
    // byte of 2 is shown as RadioButton64 and likewise stays 2.
    block[kD3NitInsertByte] =
        char(TwoStateValue(!RadioButton62->isChecked(), asRead(kD3NitInsertByte) != 0, asRead(kD3NitInsertByte)));
    block[kD3SpectrumInvertByte] = char(
        TwoStateValue(RadioButton63->isChecked(), asRead(kD3SpectrumInvertByte) == 1, asRead(kD3SpectrumInvertByte)));
    return block;
}

void TfmQam::BitBtn35Click()
{
    const std::optional<QByteArray> block = buildSetBlock();
    if (!block)
        return;
    QByteArray reply(3, '\0');
    // Silence is noted by the link alone; a reply that is not the echo is also said in a box. The
    // block is the unit's only once it echoed it.
    const TLinkReply got = ExchangeOnce(m_deviceIp, port(), d3Bytes(*block), d3Bytes(reply), kD3SetTimeoutMs,
                                        HeaderEcho(d3Bytes(*block)));
    // The exchange must have succeeded before its length is used, and the bytes received must then
    // equal the Set header exactly, so a shorter reply does not count.
    if (got && reply.first(got.length) == D3SetHeader()) {
        // From here on the written block is the baseline, so the next Set judges the radio pairs
        // against what the unit now holds and not against the older read.
        m_kept = *block;
        return;
    }
    if (got.outcome == LinkOutcome::NoReply || got.outcome == LinkOutcome::NotSent
        || got.outcome == LinkOutcome::Cancelled)
        return;
    d3Message(this, Text(TextId::SettingFailure), QMessageBox::Critical);
}

// ---- Status poll --------------------------------------------------------------------------------

void TfmQam::StartMonitor()
{
    // Set before the tab changes, because currentChanged calls updateTimer during that call. The
    // explicit call below is still needed: Qt emits no signal when the Parameters tab is already
    // in front.
    m_monitorOn = true;
    PageControl9->setCurrentWidget(tabParameters);
    updateTimer();
}

void TfmQam::StopMonitor()
{
    m_monitorOn = false;
    updateTimer();
}

// The one place that starts or stops the timer, so the two conditions cannot drift apart. Calling
// start() on a running timer restarts its interval, which puts the next tick a full second away.
void TfmQam::updateTimer()
{
    if (m_monitorOn && PageControl9->currentWidget() == tabParameters)
        Timer1->start();
    else
        Timer1->stop();
}

// Tells whether the timer is ticking, not whether an exchange is out: a poll begun before the
// timer stopped may still be waiting on its worker.
bool TfmQam::PollRunning() const
{
    return Timer1->isActive();
}

void TfmQam::Timer1Timer()
{
    // The exchange runs on a worker; the window never waits on the device. A tick while the last
    // poll is still out is skipped.
    const QString ip = m_deviceIp;
    // The address and port are copied here on the GUI thread, so the worker's function never
    // touches the widget or its members.
    const int toPort = port();
    PollOffGuiThread<std::optional<double>>(
        this, m_pollBusy,
        [ip, toPort]() -> std::optional<double> {
            std::array<std::uint8_t, 4> reply{};
            const QByteArray request = D3StatusRequest();
            const int length = SendRequestEx(ip, toPort, d3Bytes(request), reply, kD3StatusTimeoutMs);
            if (length < 0)
                return std::nullopt;
            return D3StatusRateMbps(QByteArrayView(reinterpret_cast<const char *>(reply.data()), length));
        },
        [this](const std::optional<double> &rate) {
            // A poll that brings no rate leaves the last figures on the page instead of blanking
            // them.
            if (rate)
                applyRate(*rate);
        });
}

// Shows the current rate and the highest one seen so far. After 38.0, 40.5 and 39.2 the fields
// read 39.200 and 40.500; this method only ever raises the maximum.
void TfmQam::applyRate(double mbps)
{
    const float value = float(mbps);
    if (value > m_maxRate)
        m_maxRate = value;
    Edit92->setText(QString::number(value, 'f', 3));
    Edit93->setText(QString::number(m_maxRate, 'f', 3));
}

// ---- PID filter ---------------------------------------------------------------------------------

namespace {

// One request and its reply as a device job on copies (the waits of these last seconds): the reply
// and its length (negative without one) once the job is Done for the unit it began with; nothing
// after a Cancel (told by the runner). `writes`, for a request that changes the unit.
std::optional<std::pair<int, QByteArray>> d3ExchangeJob(QWidget *owner, const QString &caption, const QString &ip,
                                                        int port, const QByteArray &datagram, int replySize,
                                                        int timeoutMs, const TJobWrites *writes = nullptr)
{
    // The work captures copies and makes its own reply buffer, so it shares no data with the page.
    // The buffer comes back at its full replySize, with zeros where nothing arrived, so callers
    // must go by the length and not by the size of the array.
    std::function<std::pair<int, QByteArray>(TDeviceJobState &)> work = [ip, port, datagram, replySize,
                                                                         timeoutMs](TDeviceJobState &) {
        QByteArray request = datagram;
        QByteArray reply(replySize, '\0');
        const int length = SendRequestEx(ip, port, d3Bytes(request), d3Bytes(reply), timeoutMs);
        return std::pair{length, reply};
    };
    TDeviceJobResult<std::pair<int, QByteArray>> done =
        writes ? RunDeviceJob<std::pair<int, QByteArray>>(owner, caption, *writes, std::move(work))
               : RunDeviceJob<std::pair<int, QByteArray>>(owner, caption, std::move(work));
    if (!done)
        return std::nullopt;
    return std::move(*done);
}

} // namespace

// Appends at the end of the list, so rows keep the order of the calls. Column 0 must stay a plain
// decimal number because BitBtn43Click reads the PID back from its text.
void TfmQam::addPidRow(int pid, bool marked)
{
    auto *item = new QTreeWidgetItem(ListView6);
    item->setText(0, QString::number(pid));
    item->setText(1, D3PidHexText(pid));
    // The rows are left without ItemIsUserCheckable on purpose of the click handling:
    // ListView6Click flips the mark itself, and if Qt also toggled the box, a click on it would
    // flip twice and change nothing.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(0, marked ? Qt::Checked : Qt::Unchecked);
}

void TfmQam::BitBtn42Click()
{
    // The reply has room for three leading bytes and one byte for each PID.
    const std::optional<std::pair<int, QByteArray>> got =
        d3ExchangeJob(this, QStringLiteral("Reading the PID filter"), m_deviceIp, port(), D3PidGetRequest(),
                      3 + kD3PidCount, kD3PidGetTimeoutMs);
    if (!got)
        return; // cancelled: the list stays
    // A missing reply has a negative length, so the size test below catches it along with a cut
    // one.
    const auto &[length, reply] = *got;
    // Only a whole list replaces the one shown: a cut reply would unflag the PIDs it lost.
    if (length < int(reply.size())) {
        d3Message(this, Text(TextId::GettingFailure), QMessageBox::Information);
        return;
    }
    ListView6->clear();
    // Noted before the test for an empty result, because a filter without PIDs is still a complete
    // read. The operator can then list the full range with BitBtn44Click and write a first filter
    // to this node.
    m_pids->Filled(boundNode());
    const std::vector<int> pids = D3FlaggedPids(QByteArrayView(reply).first(length));
    if (pids.empty()) {
        d3Message(this, QStringLiteral("there is not Filter PID"), QMessageBox::Information);
        return;
    }
    for (int pid : pids)
        addPidRow(pid, true);
    ListView6->setEnabled(true);
    BitBtn43->setEnabled(true);
}

// Lists every PID from 0 to kD3PidCount - 1. The marks come from m_filteredPids, the last filter
// this page wrote with success, not from the rows BitBtn42Click had shown. This does not count as
// a read, so BitBtn43Click still asks for an earlier Get PID from the node.
void TfmQam::BitBtn44Click()
{
    ListView6->clear();
    // Disabled before processEvents, which delivers waiting clicks: a second click on one of these
    // could otherwise start another fill or clear in the middle of this one.
    for (QPushButton *button : {BitBtn42, BitBtn20, BitBtn44})
        button->setEnabled(false);
    Label58->setText(QStringLiteral("Please Wait ... "));
    // Lets the wait text be painted before the loop below occupies the GUI thread.
    QCoreApplication::processEvents();
    ListView6->setUpdatesEnabled(false);
    // Rows are added in PID order from zero, so row and PID are the same number, which the direct
    // access to the last row below relies on.
    for (int pid = 0; pid < kD3PidCount; ++pid)
        addPidRow(pid, std::find(m_filteredPids.begin(), m_filteredPids.end(), pid) != m_filteredPids.end());
    // The null PID's row is always offered marked.
    ListView6->topLevelItem(kD3PidCount - 1)->setCheckState(0, Qt::Checked);
    ListView6->setUpdatesEnabled(true);
    ListView6->setEnabled(true);
    for (QPushButton *button : {BitBtn43, BitBtn42, BitBtn20, BitBtn44})
        button->setEnabled(true);
    Label58->clear();
}

// Takes off the marks on screen only. The rows, the remembered filter and the unit stay as they
// are until BitBtn43Click sends the list.
void TfmQam::BitBtn20Click()
{
    for (int row = 0; row < ListView6->topLevelItemCount(); ++row)
        ListView6->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
}

// A click anywhere on a row flips its mark, so the operator need not hit the box itself.
void TfmQam::ListView6Click()
{
    QTreeWidgetItem *item = ListView6->currentItem();
    if (!item)
        return;
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TfmQam::BitBtn43Click()
{
    // The marks go out as the node's whole filter: only over a list read from this node.
    if (!GuardConversion([this] { RequireFilled({m_pids}, boundNode(), BitBtn43, QStringLiteral("PID Filter")); }, this))
        return;
    // Gathered from the marked rows in list order. With nothing marked, the empty list is still
    // sent as the new filter.
    std::vector<int> pids;
    for (int row = 0; row < ListView6->topLevelItemCount(); ++row) {
        if (RowMarked(ListView6, row))
            pids.push_back(ListView6->topLevelItem(row)->text(0).toInt());
    }
    const TJobWrites writes{m_deviceIp, port(), QStringLiteral("PID Filter"), QStringLiteral("the new PID filter")};
    const std::optional<std::pair<int, QByteArray>> got =
        d3ExchangeJob(this, QStringLiteral("Writing the PID filter"), m_deviceIp, port(), D3PidFilterDatagram(pids),
                      3 + kD3PidCount, kD3PidSetTimeoutMs, &writes);
    if (!got)
        return;
    const auto &[length, reply] = *got;
    // The letters GD are the bytes 47 44 in hex, the same pair that opens the read requests
    // declared above. The length is tested as well because the array keeps its full size whatever
    // arrived.
    if (length >= 2 && reply.startsWith("GD")) {
        d3Message(this, QStringLiteral("Filter success"), QMessageBox::Information);
        // Remembered only after the unit has answered, so that BitBtn44Click marks what was really
        // written and not a failed attempt.
        m_filteredPids = pids;
    } else {
        d3Message(this, QStringLiteral("Filter failure"), QMessageBox::Information);
    }
}

// ---- NIT, original SI ---------------------------------------------------------------------------

void TfmQam::sendNit()
{
    if (!m_nit->Require(fmQamNIT1->btnSend))
        return;
    const QByteArray packets = fmQamNIT1->BuildNitPackets();
    if (packets.isEmpty())
        return; // the frame has said why
    const QByteArray datagram = QByteArray("\x47\x04", 2) + packets + QByteArray(kD3NitTrailerBytes, '\0');
    // The limit itself still passes: 2039 bytes of packets make 2048 and go out, while 2040 make
    // 2049 and are refused. An oversized table is refused whole, never cut.
    if (datagram.size() > kD3NitBufferSize) {
        d3Message(this, QStringLiteral("The NIT is too long to be sent: %1 bytes, at most %2.")
                            .arg(datagram.size())
                            .arg(kD3NitBufferSize),
                  QMessageBox::Warning);
        return;
    }
    const TJobWrites writes{m_deviceIp, port(), QStringLiteral("Send"), QStringLiteral("the NIT")};
    const std::optional<std::pair<int, QByteArray>> got = d3ExchangeJob(
        this, QStringLiteral("Sending the NIT"), m_deviceIp, port(), datagram, 1024, kD3NitTimeoutMs, &writes);
    if (!got)
        return;
    const auto &[length, reply] = *got;
    // Only the first two bytes are judged, and they must repeat those that open the datagram; the
    // rest of the reply is not looked at.
    const bool ok = length >= 2 && reply.startsWith(QByteArray("\x47\x04", 2));
    d3Message(this, ok ? QStringLiteral("NIT Table send success") : QStringLiteral("NIT Table send failure"),
              QMessageBox::Information);
}

void TfmQam::btnGetOrgSdtClick()
{
    QByteArray reply(100, '\0');
    SendRequestEx(m_deviceIp, port(), d3Bytes(D3OriginalSiRequest()), d3Bytes(reply), kD3OriginalSiTimeoutMs);
}

// ---- Settings file ------------------------------------------------------------------------------

bool TfmQam::SaveConfigFile(const QString &fileName)
{
    const std::optional<QByteArray> block = buildSetBlock();
    if (!block)
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an existing settings file untouched.
    QSaveFile file(fileName);
    // The order counts: a short write differs from kD3FileSize and ends the chain before commit,
    // and the unfinished file is then discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(D3ConfigFileBytes(*block)) != kD3FileSize || !file.commit()) {
        d3Message(this, QStringLiteral("The settings file could not be written: %1").arg(file.errorString()),
                  QMessageBox::Warning);
        return false;
    }
    return true;
}

// The file's block goes straight to the unit and not through the controls, so neither complete()
// nor editsPass is applied; D3ParseConfigFile decides whether the file is accepted.
bool TfmQam::LoadConfigFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        d3Message(this, QStringLiteral("The settings file could not be read: %1").arg(file.errorString()),
                  QMessageBox::Warning);
        return false;
    }
    // One byte more than a settings file holds tells a longer file apart.
    const D3ConfigLoad load = D3ParseConfigFile(file.read(kD3FileSize + 1));
    if (!load.ok) {
        // Some rejections are flagged as silent and end the load without a box; the caller still
        // gets false.
        if (!load.silent)
            d3Message(this, load.message, QMessageBox::Warning);
        return false;
    }
    // One datagram, judged by its echo as a Set is; the page then shows what the unit holds.
    QByteArray reply(3, '\0');
    const TLinkReply got = ExchangeOnce(m_deviceIp, port(), d3Bytes(load.block), d3Bytes(reply), kD3FileSendTimeoutMs,
                                        HeaderEcho(d3Bytes(load.block)));
    if (!got && got.outcome != LinkOutcome::Cancelled)
        ReportExchangeFailure({m_deviceIp, port(), PageCaptionOf(this), QStringLiteral("Local Load"),
                               LinkFailureKind(got.outcome), QStringLiteral("the file's block was not taken")});
    // Runs after a failed send too, so the page is refreshed from the unit whether or not it took
    // the block.
    BitBtn34Click();
    // True means that the unit echoed the file's block; whether the read that followed succeeded
    // has no part in the result.
    return bool(got);
}

} // namespace orvik
