/*
 * Builds the console's main window and carries it from construction to close. The constructor lays
 * out the toolbar, menus, tree, pages and lists, then loads settings and tree and makes the device
 * pages and panels, or queues the costly ones when the start-up asks for panels after show. The
 * first show fills in texts, starts the monitor thread and starts a timer that works off the
 * queues one item a turn. The tree's current node decides which address, type and port the window
 * reports as selected. Closing saves panels and tree, stops the threads and then frees the device
 * list.
 */
#include "shell/app/t_form1.h"
#include "panels/d3/d3_qam_modulator_frame.h"
#include "panels/d4/d4_qpsk_modulator_frame.h"
#include "panels/da/da_analog_modulator_panel.h"
#include "shell/dialogs/about_box6.h"

#include "pages/ds3_page.h"
#include "pages/scrambler_page.h"
#include "pages/encoder_4in1_channel.h"
#include "pages/encoder_4in1_pages.h"
#include "pages/encoder_page.h"
#include "pages/core/mux_shared_state.h"
#include "pages/mux2_out_page.h"
#include "pages/mux4_out_frame.h"
#include "pages/en_mul_frame.h"
#include "pages/teletext_mux_page.h"
#include "pages/qpsk_to_qam_page.h"
#include "panels/panel_registry.h"
#include "shell/app/main_window_selection.h"
#include "shell/app/operation_area.h"
#include "shell/app/panel_table.h"
#include "shell/core/settings_file.h"
#include "shell/core/shell_settings.h"
#include "shell/core/device_tree_file.h"
#include "shell/app/shell_messages.h"
#include "shell/app/shared_dialogs.h"
#include "panels/base/t_dev_infos.h"
#include "shell/app/t_form1_monitor_host.h"
#include "panels/base/tfm_dev.h"
#include "shell/app/toolbar_commands.h"
#include "shell/tree/dev_tree_item.h"
#include "shell/tree/tree_edit_commands.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/widgets/window_wait.h"
#include "toolbox/widgets/kept_state.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace orvik {

QString g_SoftTitle;
QString g_SoftImgFilename;
// Set by the constructor to the newest window and cleared by the destructor if it still points at
// the window being destroyed.
TForm1 *Form1 = nullptr;

namespace {

// Both limits are applied with left() when the settings dialog is accepted: a title of 600
// characters keeps its first 511, and a shorter one is kept whole.
constexpr int kMaxTitleChars = 511;
constexpr int kMaxImagePathChars = 259;

QToolButton *makeToolButton(QToolBar *bar, const char *name, const QString &caption)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

// The object name matters beyond debugging: several callers drop the returned pointer, and
// FormShow later finds the "Tree1" action by its name. Renaming an action here means renaming it
// wherever it is looked up.
QAction *makeAction(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// The logo shown on the frequency-point page when no picture of the operator's own is set.
QPixmap builtInLogo()
{
    QPixmap logo(320, 120);
    logo.fill(QColor(0x1d, 0x3f, 0x6e));
    QPainter painter(&logo);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(36);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Orvik"));
    return logo;
}

} // namespace

// The options live in a function static and are handed out by reference, so a caller can change
// them before the window is first shown; StartMonitor reads them at that moment, and later changes
// do not reach a thread already running.
TMonitorStartOptions &MonitorStartOptions()
{
    static TMonitorStartOptions options;
    return options;
}

// The order counts. The layout comes first because FormCreate works on the tree and the page
// control, and the two command objects come last because they bind to buttons and actions that
// must exist by then. FTeletextPollAllowed is set before the layout, as the teletext page made
// there may later change it through IdleChanged.
TForm1::TForm1(const TSignedInUser &user, const QString &dataFolder, QWidget *parent, StartUpPanels startUpPanels)
    : QMainWindow(parent)
    , m_user(user)
    , m_dataFolder(dataFolder)
    , m_startUpPanels(startUpPanels)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Text(TextId::ProductName));
    Form1 = this;
    FTeletextPollAllowed = true;
    m_log.Open(TLogFile::PathIn(m_dataFolder));
    buildLayout();
    FormCreate();
    m_treeEdit = new TTreeEditCommands(*this); // the tree editing commands bind themselves to the toolbar and menus
    // FSeverThread is null until the first show and again after StopMonitor, so the probe checks
    // the pointer on each call and answers "not busy" without a thread.
    m_treeEdit->SetMonitorBusyProbe([this] { return FSeverThread && FSeverThread->Busy(); });
    m_treeEdit->SetSelectionDispatch([this] {
        ForgetLastSelection(); // the node was changed or deleted: the dispatch runs in full
        TreeView1Click();
    });
    new TToolbarCommands(*this); // the device commands bind themselves to the toolbar and menus
    // The earlier reporter is kept for the destructor to put back. The new one captures this
    // window, so it must not stay installed once the window is gone; the same holds for the page
    // provider below.
    m_previousFailureReporter =
        SetExchangeFailureReporter([this](const TExchangeFailure &failure) { ReportExchangeFailureRow(failure); });
    // A read that a selection in the tree started is named after the page it shows.
    // A device panel's sheet is captioned with its family's registered name, which several types
    // share: its rows name the selected unit's own kind (type and subtype) as the report list's type
    // column does, also while the selection that shows the sheet is still reading.
    m_previousPageProvider = SetBackgroundPageProvider([this] {
        const int index = PageControl1 ? PageControl1->currentIndex() : -1;
        if (index < 0)
            return QString();
        const QWidget *shown = PageControl1->widget(index);
        // A TfmDev somewhere below the sheet marks it as a device panel's sheet. With no typed
        // node selected, or a type whose name comes back empty or "Unknown", the name falls
        // through to the tab text.
        if (shown && shown->findChild<TfmDev *>() && SelectedType() > 0) {
            const QString own = GetDevTypeName(SelectedType(), SelectedSubtype()).trimmed();
            if (!own.isEmpty() && own != QLatin1String("Unknown"))
                return own;
        }
        // Qt reads an ampersand in tab text as a shortcut mark, so it is taken out before the name
        // goes into a report: "Q&AM" would be reported as "QAM".
        return PageControl1->tabText(index).remove(QLatin1Char('&')).trimmed();
    });
}

// The two global hooks are put back first, because their lambdas use this window. StopMonitor
// covers a window destroyed without a close event and does nothing if FormClose has already
// stopped the thread. Form1 is cleared only while it points here, so a window created later keeps
// its own entry.
TForm1::~TForm1()
{
    SetExchangeFailureReporter(std::move(m_previousFailureReporter));
    SetBackgroundPageProvider(std::move(m_previousPageProvider));
    StopMonitor();
    m_selection.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildLayout()
{
    buildToolbar();
    buildMenus();

    // Both timers must exist before buildBuiltinPages runs: the shared mux state takes a reference
    // to Timer2, and the DS3 page replaces Timer1 with its own. Neither is started here.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);

    // Left: the device tree with its two buttons.
    Panel8 = new QWidget(this);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    auto *treeLayout = new QVBoxLayout(Panel8);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(Panel8);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at)); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { TreeView1Click(); });
    // Activation covers the Enter key. Depending on the platform a mouse click can raise both
    // signals, so TreeView1Click has to cope with being called twice for the same node.
    connect(TreeView1, &QTreeWidget::itemActivated, this, [this] { TreeView1Click(); });
    treeLayout->addWidget(TreeView1);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(Text(TextId::Refresh), Panel8);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(Text(TextId::Confirm), Panel8);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Refresh reads the selected encoder node, Confirm writes to it.
    DeclareControl(BitBtn1, DeviceButtonRole::Reads);
    DeclareControl(BitBtn2, DeviceButtonRole::Writes);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    treeLayout->addLayout(buttons);

    // Right: the page control, starting with the frequency-point page.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Only the current page takes updates: every page switch turns the pages' updates off and on
    // again, and that would otherwise walk every widget of every panel made so far.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int current) {
        for (int i = 0; i < PageControl1->count(); ++i)
            if (i != current && PageControl1->widget(i)->updatesEnabled())
                PageControl1->widget(i)->setUpdatesEnabled(false);
        // The index is -1 when no tab is left; widget(-1) then gives null and nothing is switched
        // on.
        if (QWidget *page = PageControl1->widget(current))
            page->setUpdatesEnabled(true);
    });
    // The built-in pages show their tree images from the panels' list; the panels get it as well
    // when they are made (TfmDev::HandImageList).
    ImageList2.HandTo(PageControl1);
    tabFreqPoint = new QWidget(PageControl1);
    tabFreqPoint->setObjectName(QStringLiteral("tabFreqPoint"));
    auto *freqLayout = new QVBoxLayout(tabFreqPoint);
    Image1 = new QLabel(tabFreqPoint);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    freqLayout->addWidget(Image1);
    PageControl1->addTab(tabFreqPoint, Text(TextId::FreqPoint));
    buildBuiltinPages();

    // The tree, the operation area, the Info Box and the report list keep their places: the splitters
    // move their borders but collapse none of them; a page larger than the operation area scrolls
    // inside its sheet.
    auto *top = new QSplitter(Qt::Horizontal, this);
    top->setObjectName(QStringLiteral("TopSplitter"));
    top->setChildrenCollapsible(false);
    top->addWidget(Panel8);
    top->addWidget(PageControl1);
    top->setStretchFactor(1, 1);

    // Bottom: Info Box and report list.
    Panel6 = new QWidget(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto *bottomLayout = new QVBoxLayout(Panel6);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    Panel7 = new QWidget(Panel6);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto *listsLayout = new QHBoxLayout(Panel7);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Horizontal, Panel7);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    ListView3 = new QTreeWidget(Splitter2);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setRootIsDecorated(false);
    ListView3->setColumnCount(2);
    // The five rows are made empty here and addressed by number later: FormShow writes their names
    // into column 0, and SetInfoBoxIp writes into row 1. Their number must match the array in
    // FormShow.
    for (int row = 0; row < 5; ++row)
        ListView3->addTopLevelItem(new QTreeWidgetItem);
    ListView2 = new QTreeWidget(Splitter2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setRootIsDecorated(false);
    ListView2->setColumnCount(5);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(ListView2->viewport()->mapToGlobal(at)); });
    Splitter2->setChildrenCollapsible(false);
    Splitter2->setStretchFactor(1, 1);
    listsLayout->addWidget(Splitter2);
    bottomLayout->addWidget(Panel7);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(top);
    Splitter1->addWidget(Panel6);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    // Labels 0 to 2 are written by ShowSignedInUser and label 3 is the lamp below, so StatusPanels
    // needs at least four entries.
    for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(status);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        status->addPermanentWidget(StatusPanels[i]);
    }
    StatusPanels[3]->installEventFilter(this); // the alarm-sound lamp toggles on a click
    paintAlarmLamp();
    setStatusBar(status);
    resize(1024, 720);
}

// Exit is the one button connected here. The others get their actions from the command objects
// that the constructor makes after the layout, so a new button needs a connection either there or
// here.
void TForm1::buildToolbar()
{
    CoolBar1 = addToolBar(QStringLiteral("CoolBar1"));
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setMovable(false);
    SpeedButton1 = makeToolButton(CoolBar1, "SpeedButton1", QStringLiteral("Add Freq Point"));
    SpeedButton6 = makeToolButton(CoolBar1, "SpeedButton6", QStringLiteral("Add Equipment"));
    SpeedButton11 = makeToolButton(CoolBar1, "SpeedButton11", QStringLiteral("Modify Property"));
    SpeedButton2 = makeToolButton(CoolBar1, "SpeedButton2", QStringLiteral("Delete"));
    CoolBar1->addSeparator();
    SpeedButton3 = makeToolButton(CoolBar1, "SpeedButton3", QStringLiteral("Remote  Load"));
    SpeedButton4 = makeToolButton(CoolBar1, "SpeedButton4", QStringLiteral("Remote Save"));
    SpeedButton8 = makeToolButton(CoolBar1, "SpeedButton8", QStringLiteral("Factory Setting"));
    SpeedButton7 = makeToolButton(CoolBar1, "SpeedButton7", QStringLiteral("Restart"));
    btnSaveDevCfg = makeToolButton(CoolBar1, "btnSaveDevCfg", QStringLiteral("Local Save"));
    btnLoadDevCfg = makeToolButton(CoolBar1, "btnLoadDevCfg", QStringLiteral("Local Load"));
    // Local Save writes what the selected node's page read into a file (some pages read for it);
    // Local Load writes a file to the node.
    DeclareControl(btnSaveDevCfg, DeviceButtonRole::Writes);
    DeclareControl(btnLoadDevCfg, DeviceButtonRole::Writes);
    btnUndo = makeToolButton(CoolBar1, "btnUndo", QStringLiteral("Undo"));
    btnRedo = makeToolButton(CoolBar1, "btnRedo", QStringLiteral("Redo"));
    // Nothing can be undone before a panel has reported. Notify enables the two buttons from the
    // state of the panel that reports.
    btnUndo->setEnabled(false);
    btnRedo->setEnabled(false);
    CoolBar1->addSeparator();
    SpeedButton5 = makeToolButton(CoolBar1, "SpeedButton5", QStringLiteral("Exit"));
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
}

// Exit, System Setting and the three report actions are connected here, and the remaining ones are
// left to the command objects. PopupMenu1 and PopupMenu2 have no place in the menu bar; the
// context-menu handlers of the tree and the report list open them.
void TForm1::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    N2 = makeAction(file, "N2", QStringLiteral("Open"));
    N3 = makeAction(file, "N3", QStringLiteral("Save"));
    N4 = makeAction(file, "N4", QStringLiteral("Save As"));
    N21 = makeAction(file, "N21", QStringLiteral("Read Data"));
    N22 = makeAction(file, "N22", QStringLiteral("Save Data"));
    // The two actions are hidden but still made, so N21 and N22 are valid pointers for code that
    // uses them.
    N21->setVisible(false);
    N22->setVisible(false);
    file->addSeparator();
    N6 = makeAction(file, "N6", QStringLiteral("Exit"));
    connect(N6, &QAction::triggered, this, &TForm1::N6Click);

    QMenu *equipment = menuBar()->addMenu(QStringLiteral("Equipment"));
    equipment->setObjectName(QStringLiteral("mnuEquipment"));
    N9 = makeAction(equipment, "N9", QStringLiteral("AddFreqPoint"));
    N10 = makeAction(equipment, "N10", QStringLiteral("Add Equipment"));
    makeAction(equipment, "N12", QStringLiteral("Edit Equipment"));
    makeAction(equipment, "N13", QStringLiteral("Delete Equipment"));
    makeAction(equipment, "N14", QStringLiteral("Delete All"));
    equipment->addSeparator();
    N19 = makeAction(equipment, "N19", QStringLiteral("Factory Setting"));
    makeAction(equipment, "mnuModifIp", QStringLiteral("Modif Ip"));
    makeAction(equipment, "mnuDevNameManage", QStringLiteral("Dev Name Manage"));

    QMenu *setting = menuBar()->addMenu(QStringLiteral("Setting"));
    setting->setObjectName(QStringLiteral("mnuSetting"));
    SystemSetting1 = makeAction(setting, "SystemSetting1", QStringLiteral("System Setting"));
    connect(SystemSetting1, &QAction::triggered, this, &TForm1::SystemSetting1Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    makeAction(PopupMenu1, "Tree1", QStringLiteral("Add Freq Point"));
    makeAction(PopupMenu1, "muiAddMainFreqPoint", QStringLiteral("Add Main Freq Point"));
    makeAction(PopupMenu1, "Tree2", QStringLiteral("Add Equipment"));
    makeAction(PopupMenu1, "Tree3", QStringLiteral("Modify Property"));
    makeAction(PopupMenu1, "Tree4", QStringLiteral("Delete"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N29 = makeAction(PopupMenu2, "N29", QStringLiteral("Delete Report"));
    N36 = makeAction(PopupMenu2, "N36", QStringLiteral("Clear Report"));
    N37 = makeAction(PopupMenu2, "N37", QStringLiteral("Refresh Report"));
    connect(N29, &QAction::triggered, this, &TForm1::N29Click);
    connect(N36, &QAction::triggered, this, &TForm1::N36Click);
    connect(N37, &QAction::triggered, this, &TForm1::N37Click);
}

namespace {

// The built-in pages that cost the window's start most; with the start-up panels made after show,
// they are made then too (or on the spot when something needs them first).
bool madeAfterShow(const TBuiltinPage &row)
{
    // The names must match the page names of the built-in table exactly, including case. A page
    // missing from this list is made during construction even when the start-up asks for panels
    // after show. The array size is spelled out, so a twelfth name needs a 12 here.
    static constexpr std::array<const char *, 11> kNames{
        "tabEncoder", "tabMux2Out", "tabDs3",         "tabStandAloneScramble", "tabQpskToQam",   "tabEncoder4in1_General",
        "tabQam",     "tabQpsk",    "tabTeletextMux", "tabMux4Out",            "tabSuperEncoder"};
    return std::any_of(kNames.begin(), kNames.end(),
                       [&row](const char *name) { return QLatin1String(row.pageName) == QLatin1String(name); });
}

} // namespace

void TForm1::buildBuiltinPages()
{
    // The device pages of the main window itself: the built ones, and for the other kinds a page that
    // says they are not built yet. A page made after show holds its place in the tab order with an
    // empty tab until then.
    for (const TBuiltinPage &row : BuiltinPages()) {
        if (m_startUpPanels == StartUpPanels::AfterShow && madeAfterShow(row)) {
            auto *holder = new QWidget(PageControl1);
            holder->setObjectName(QLatin1String(row.pageName) + QStringLiteral("Pending"));
            PageControl1->addTab(holder, QString::fromUtf8(row.caption));
            // The queue keeps the address of the table row instead of a copy, so the table behind
            // BuiltinPages() has to stay in place until the queue is empty. The holder is kept to
            // find the tab again, since its index may have moved by then.
            m_pendingPages.push_back({&row, holder});
            continue;
        }
        makeBuiltinPage(row, -1);
    }
    // The QAM frame polls its device only while its tab shows.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // fmQam is null as long as its page waits in the queue. The pointer is looked at on each
        // tab switch, so a frame made later is picked up without connecting again.
        if (!fmQam)
            return;
        if (PageControl1->currentWidget() == SheetOf(PageControl1, fmQam))
            fmQam->StartMonitor();
        else
            fmQam->StopMonitor();
    });
}

// Makes the page or pages of one table row and returns how many tabs were added. That is 1 for
// most rows; the 4-in-1 encoder adds its general page and one tab per channel. makePendingPage
// needs the count to treat all the new tabs alike. A row whose name matches none of the branches
// gets the notice page at the end.
int TForm1::makeBuiltinPage(const TBuiltinPage &row, int index)
{
    // index: where its tabs go, or -1 for the end. The time-out edits that the settings fill live on
    // the pages that use them.
    int made = 0;
    // The index moves on with each inserted tab, so several tabs of one row keep their order.
    // Starting at 6, a general page and four channels would land at 6 to 10 and made would be 5.
    // With -1 the index stays negative and each tab goes to the end.
    auto place = [this, &index, &made](QWidget *page, const QString &caption) {
        if (index < 0)
            PageControl1->addTab(page, caption);
        else
            PageControl1->insertTab(index++, page, caption);
        ++made;
    };
    // A page that built its controls on itself scrolls them inside itself.
    auto placeOwn = [&place](QWidget *page, const QString &caption) {
        ScrollSheetContents(page);
        place(page, caption);
    };
    const QLatin1String pageName(row.pageName);
    if (pageName == QLatin1String("tabEncoder")) {
        tabEncoder = new pages::TEncoderPage(*this, PageControl1);
        placeOwn(tabEncoder, QString::fromUtf8(row.caption));
        return made;
    }
    if (pageName == QLatin1String("tabMux2Out")) {
        // Whichever of the two mux pages is made first creates the shared state, and the other one
        // finds it here. The selected type is fetched through a function, so the state sees the
        // node selected at the time of the call and not the one from when it was made.
        if (!MuxShared)
            MuxShared = new pages::TMuxSharedState(*Timer2, [this] { return SelectedType(); }, this);
        tabMux2Out = new pages::TMux2OutPage(*this, *MuxShared, PageControl1);
        // The dialog is looked up on use and not now: the shared dialogs are made after the main
        // window, so a pointer taken here could be null for good. The other pages' dialog
        // functions work the same way.
        tabMux2Out->PidPassDialog = [] { return AboutBox5.get(); };
        tabMux2Out->ProgramDialog = [] { return AboutBox3.get(); };
        // A second pointer to an edit that belongs to the page. It gets its value only when the
        // page is made, which is why makePendingPage calls showTimeouts again.
        edtOut2MuxTimeout = tabMux2Out->edtOut2MuxTimeout;
        placeOwn(tabMux2Out, QString::fromUtf8(row.caption));
        return made;
    }
    if (pageName == QLatin1String("tabTeletextMux")) {
        if (!MuxShared)
            MuxShared = new pages::TMuxSharedState(*Timer2, [this] { return SelectedType(); }, this);
        tabTeletextMux = new pages::TTeletextMuxPage(*this, *MuxShared, PageControl1);
        tabTeletextMux->PidPassDialog = [] { return AboutBox5.get(); };
        tabTeletextMux->ProgramDialog = [] { return AboutBox13.get(); };
        // The presence monitor leaves type-12 nodes alone while an input channel is read.
        tabTeletextMux->IdleChanged = [this](bool idle) { FTeletextPollAllowed = idle; };
        tabTeletextMux->InitTeletextMuxPortLists();
        edtText2OutMuxTimeout = tabTeletextMux->edtText2OutMuxTimeout;
        placeOwn(tabTeletextMux, QString::fromUtf8(row.caption));
        return made;
    }
    if (pageName == QLatin1String("tabDs3")) {
        tabDs3 = new pages::TDs3Page(*this, PageControl1);
        placeOwn(tabDs3, QString::fromUtf8(row.caption));
        // The page's poll timer is the window's Timer1.
        delete Timer1;
        Timer1 = tabDs3->Timer1;
        return made;
    }
    if (pageName == QLatin1String("tabStandAloneScramble")) {
        tabStandAloneScramble = new pages::TScramblerPage(*this, PageControl1);
        placeOwn(tabStandAloneScramble, QString::fromUtf8(row.caption));
        edtScramblerParseTimeout = tabStandAloneScramble->edtScramblerParseTimeout;
        return made;
    }
    if (pageName == QLatin1String("tabQpskToQam")) {
        tabQpskToQam = new pages::TQpskToQamPage(*this, PageControl1);
        placeOwn(tabQpskToQam, QString::fromUtf8(row.caption));
        return made;
    }
    if (pageName == QLatin1String("tabEncoder4in1_General")) {
        Encoder4In1Pages = new pages::TEncoder4In1Pages(*this, PageControl1);
        placeOwn(Encoder4In1Pages->General, QString::fromUtf8(row.caption));
        for (pages::TEncoder4In1Channel *channel : Encoder4In1Pages->Channels)
            placeOwn(channel, channel->windowTitle());
        return made;
    }
    // The frames below sit inside a plain sheet held in a scroll area and therefore use place; the
    // pages above, which built their controls on themselves, use placeOwn. For the frames the
    // sheet is the tab, and that is why the tab-switch handler compares the current page with
    // SheetOf and not with fmQam.
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QLatin1String(row.pageName));
    if (page->objectName() == QLatin1String("tabQam")) {
        fmQam = new TfmQam(page);
        HoldInScrollArea(page, fmQam);
        place(page, QString::fromUtf8(row.caption));
        return made;
    }
    if (page->objectName() == QLatin1String("tabMux4Out")) {
        fmMux4Out = new pages::TfmMux_4Out(*this, page);
        fmMux4Out->ProgramDialog = [] { return AboutBox13.get(); };
        fmMux4Out->PidPassDialog = [] { return frmTransparentTransmit.get(); };
        edt4OutMuxTimeout = fmMux4Out->edtMuxTimeout;
        HoldInScrollArea(page, fmMux4Out);
        place(page, QString::fromUtf8(row.caption));
        return made;
    }
    if (page->objectName() == QLatin1String("tabSuperEncoder")) {
        fmEnMul = new pages::TfmEn_Mul(*this, page);
        fmEnMul->ProgramDialog = [] { return frmPrgEditing.get(); };
        fmEnMul->PassDialog = [] { return frmTransparentTransmit2.get(); };
        HoldInScrollArea(page, fmEnMul);
        place(page, QString::fromUtf8(row.caption));
        return made;
    }
    if (page->objectName() == QLatin1String("tabQpsk")) {
        fmQpsk = new TfmQpsk(page);
        HoldInScrollArea(page, fmQpsk);
        place(page, QString::fromUtf8(row.caption));
        return made;
    }
    auto *layout = new QFormLayout(page);
    auto *notice = new QLabel(QStringLiteral("%1: the page for this device kind is not built yet.")
                                  .arg(QString::fromUtf8(row.caption)),
                              page);
    notice->setObjectName(QStringLiteral("lblNotBuilt"));
    notice->setWordWrap(true);
    layout->addRow(notice);
    placeOwn(page, QString::fromUtf8(row.caption));
    return made;
}

// Swaps the first waiting holder for its real page at the same tab position. The queue must not be
// empty, because front() is called without a check. The entry is copied and removed before the
// page is made, so a nested call would go on to the next entry and not make this page twice.
void TForm1::makePendingPage()
{
    const PendingBuiltinPage pending = m_pendingPages.front();
    m_pendingPages.erase(m_pendingPages.begin());
    const int index = PageControl1->indexOf(pending.holder);
    // The holder carries the visibility that the real tabs are to take over. It is read before
    // removeTab, since a newly inserted tab starts out visible and would otherwise appear in a
    // window whose other tabs are hidden.
    const bool visible = PageControl1->isTabVisible(index);
    PageControl1->removeTab(index);
    // removeTab takes the tab away but leaves the widget alive, so the holder is deleted by hand.
    delete pending.holder;
    const int made = makeBuiltinPage(*pending.row, index);
    // Covers all tabs of the row: with index 5 and made 5, tabs 5 to 9 take over the holder's
    // visibility.
    for (int i = index; i < index + made; ++i)
        PageControl1->setTabVisible(i, visible);
    showTimeouts();
    // The frames' texts are set when the window shows; a frame made later gets them when made.
    const QLatin1String name(pending.row->pageName);
    // Before the first show m_shown is false and FormShow does this call for the frames that exist
    // by then, so a frame is initialised once on either path.
    if (m_shown && fmQam && name == QLatin1String("tabQam"))
        fmQam->Init();
    if (m_shown && fmQpsk && name == QLatin1String("tabQpsk"))
        fmQpsk->Init();
    if (m_shown && fmEnMul && name == QLatin1String("tabSuperEncoder"))
        fmEnMul->Init();
}

// Replaces the stored user and rewrites the three status labels from it. FormCreate calls it for
// the user given to the constructor, and it can be called again when the user changes.
void TForm1::ShowSignedInUser(const TSignedInUser &user)
{
    m_user = user;
    StatusPanels[0]->setText(Text(TextId::UserName) + QStringLiteral(": ") + user.userName);
    StatusPanels[1]->setText(Text(TextId::UsersAuthority) + QStringLiteral(": ") + user.levelText);
    StatusPanels[2]->setText(Text(TextId::AutoRegister) + QStringLiteral(": ")
                             + (user.autoSignIn ? Text(TextId::Yes) : Text(TextId::No)));
}

// For callers that need the built-in pages at once. Each turn removes one entry, so the loop ends
// when the queue is empty.
void TForm1::MakeBuiltinPages()
{
    while (!m_pendingPages.empty())
        makePendingPage();
}

// Starts by emptying the close list and the panel table, which are global and may still hold
// entries from an earlier window in the same process. Their panels belonged to that window, so
// keeping the entries would leave pointers to widgets that are gone.
void TForm1::FormCreate()
{
    g_CloseList.clear();
    ClearPanelTable();
    m_selection = std::make_unique<TMainWindowSelection>(*this);

    // Settings and device tree. A failure here shows "Error" and ends the creation: the window
    // still opens, without built-in or registered panels.
    try {
        ReadRegistrySettings();
        loadSettingsAndTree();
        TreeView1->expandAll();
        PageControl1->setCurrentWidget(tabFreqPoint);
        ShowSignedInUser(m_user);
    } catch (const std::exception &) {
        // m_createCompleted stays false on this way out, which tells a half-made window from a
        // complete one. Only exceptions derived from std::exception are caught here.
        ShowErrorBox(this, Text(TextId::Error));
        return;
    }

    // The analog modulator's ports: "COM1" and "COM2" lead where the settings say, and its port
    // button asks through the serial communication dialog.
    TfmAnalogModulator::SetPortResolver(&SerialPortPath);
    TfmAnalogModulator::SetPortChooser([](QWidget *parent, const QString &current) {
        TAboutBox6 dialog(parent);
        // Any name other than "COM2", an empty one included, preselects the first button. If the
        // dialog is cancelled the chooser returns an empty string, so the caller can tell that no
        // port was picked.
        dialog.RadioButton1()->setChecked(current != QLatin1String("COM2"));
        dialog.RadioButton2()->setChecked(current == QLatin1String("COM2"));
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.ChosenPortName();
    });
    createBuiltinPanels();
    createRegisteredPanels();

    // Hides all tabs made so far, the empty holders included, and then shows the frequency-point
    // tab alone. The loop has to follow the panel creation, or the tabs added there would stay
    // visible.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, false);
    PageControl1->setTabVisible(PageControl1->indexOf(tabFreqPoint), true);
    PageControl1->setCurrentWidget(tabFreqPoint);
    m_createCompleted = true;
}

// Works through the table of built-in panels by kind. BuiltinTab rows are made by
// CreateBuiltinPanelTab or queued; PanelTab rows get a sheet from CreatePanelTab; the remaining
// kinds build their sheet here. Apart from BuiltinTab rows, a row whose device type is not enabled
// is skipped before any widget is made.
void TForm1::createBuiltinPanels()
{
    for (const TBuiltinPanel &row : BuiltinPanels()) {
        if (row.kind == TBuiltinPanelKind::BuiltinTab) {
            if (m_startUpPanels == StartUpPanels::AfterShow && IsDevTypeEnabled(row.enabledBy)) {
                // The device list gets its entry now although the panel is made later, so the type
                // is listed from the start. The queued row keeps the type, by which
                // makePendingBuiltin finds it again.
                AddDevListEntry(row.enabledBy);
                m_pendingBuiltins.push_back({row.enabledBy, QString::fromUtf8(row.caption), row.factory});
            } else {
                CreateBuiltinPanelTab(*this, row.enabledBy, 0, QString::fromUtf8(row.caption), row.factory);
            }
            continue;
        }
        if (!IsDevTypeEnabled(row.enabledBy))
            continue;
        const QString caption = QString::fromUtf8(row.caption);
        if (row.kind == TBuiltinPanelKind::PanelTab) {
            TfmDev *panel = nullptr;
            QWidget *sheet = nullptr;
            // Panel and sheet are filled in by the call, and the sheet gets its object name
            // afterwards. The panel is entered under row.key, which may differ from the type in
            // row.enabledBy that decides whether it is made.
            CreatePanelTab(caption, panel, sheet, *this, row.factory);
            sheet->setObjectName(QLatin1String(row.sheetName));
            AddPanelEntry(panel, row.key);
            AddDevListEntry(row.key);
            continue;
        }
        // A sheet of its own, set up by hand.
        auto *sheet = new QWidget(PageControl1);
        sheet->setObjectName(QLatin1String(row.sheetName));
        PageControl1->addTab(sheet, caption);
        TfmDev *panel = row.factory(sheet);
        HoldInScrollArea(sheet, panel);
        if (row.kind == TBuiltinPanelKind::OwnSheetCloseList) {
            panel->InitUI();
            panel->SetMainInterface(this);
            AddPanelEntry(panel, row.key);
            // Panels on this list have SaveOnClose called when the window closes. The list holds
            // plain pointers; the panels belong to their sheets.
            g_CloseList.append(panel);
            continue;
        }
        TfmDev::Park(panel);
        panel->InitUI();
        panel->SetActive(false);
        TfmDev::HandImageList(panel, &ImageList2);
        // Key 17 selects the first pair of pointers and any other key the second, so a further row
        // of this kind would overwrite the FTransMux pair.
        if (row.key == 17) {
            FE1AdapterPanel = panel;
            FE1AdapterSheet = sheet;
        } else {
            FTransMuxPanel = panel;
            FTransMuxSheet = sheet;
        }
    }
}

// A registered type ends up in one of three ways. A disabled one is skipped altogether. A lazy one
// gets its device list entry but no panel here. The rest are made at once or queued. The queue
// holds positions in g_DevInfos, so the registry must not be reordered while entries wait.
void TForm1::createRegisteredPanels()
{
    for (int i = 0; i < g_DevInfos.Count(); ++i) {
        TDevInfo *info = g_DevInfos.At(i);
        if (!IsDevTypeEnabled(info->type))
            continue;
        AddDevListEntry(info->type);
        if (info->lazy)
            continue;
        if (m_startUpPanels == StartUpPanels::AfterShow)
            m_pendingPanels.push_back(i);
        else
            makeRegisteredPanel(i);
    }
}

void TForm1::makeRegisteredPanel(int index)
{
    TDevInfo *info = g_DevInfos.At(index);
    if (info->created)
        return; // selected before its turn came
    CreateRegisteredPanelTab(*this, info->type, info->subtype, info->displayName, info->factory);
    // Set after the creation, so an exception on the way leaves the entry unmade and a later call
    // can try again.
    info->created = true;
}

// Makes the first waiting built-in panel of this type and returns true. False means none is
// waiting, because it was made before, is not enabled or was not queued. Two rows of the same type
// would need two calls.
bool TForm1::makePendingBuiltin(int type)
{
    for (auto it = m_pendingBuiltins.begin(); it != m_pendingBuiltins.end(); ++it) {
        if (it->type != type)
            continue;
        // The row is copied because erase invalidates the iterator. Taking it out of the queue
        // first also means that a nested request for the same type finds nothing and does not make
        // the panel twice.
        const PendingBuiltinPanel row = *it;
        m_pendingBuiltins.erase(it);
        CreateBuiltinPanelTab(*this, row.type, 0, row.caption, row.factory);
        return true;
    }
    return false;
}

// Makes everything still waiting in one go, without the pauses between timer turns. The pages come
// first, as in the timer's own order.
void TForm1::MakePendingPanels()
{
    MakeBuiltinPages();
    // The exchange empties the member before the loop starts, so a timer turn or a nested call
    // during the loop finds no indexes to make a second time.
    for (int index : std::exchange(m_pendingPanels, {}))
        makeRegisteredPanel(index);
    // The type is taken from the first entry, so each call finds a match and shortens the queue by
    // one.
    while (!m_pendingBuiltins.empty())
        makePendingBuiltin(m_pendingBuiltins.front().type);
    if (m_panelMaker)
        m_panelMaker->stop();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again when a hidden window reappears, but FormShow must run once. The flag
    // is set before the call, so a show event raised from inside it does not start it again;
    // makePendingPage reads the same flag.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Fills in the texts that wait for the first show, then starts the monitor and the panel timer.
// The add-point dialog may not exist yet, in which case its texts are left alone.
void TForm1::FormShow()
{
    if (AboutBox) {
        AboutBox->setWindowTitle(Text(TextId::AddFreqPoint));
        AboutBox->SetLabelText(Text(TextId::FreqPoint) + Text(TextId::Name));
    }
    SpeedButton1->setText(Text(TextId::AddFreqPoint));
    if (QAction *tree1 = PopupMenu1->findChild<QAction *>(QStringLiteral("Tree1")))
        tree1->setText(Text(TextId::AddFreqPoint));

    ListView2->setHeaderLabels({Text(TextId::EquipmentName), Text(TextId::IpAddress), Text(TextId::EquipmentType),
                                Text(TextId::ErrorInformations), Text(TextId::SystemTime)});
    ListView3->setHeaderLabels({Text(TextId::Name), Text(TextId::Info)});
    // The order is that of the Info Box rows. The address stands at position 1, the row
    // SetInfoBoxIp writes to, so moving an entry means changing that number too.
    const std::array<QString, 5> infoRows{Text(TextId::EquipmentType), Text(TextId::IpAddress), Text(TextId::Version),
                                          Text(TextId::HardWareVersion), Text(TextId::SoftWareVersion)};
    for (int row = 0; row < 5; ++row)
        ListView3->topLevelItem(row)->setText(0, infoRows[std::size_t(row)]);

    PageControl1->setToolTip(Text(TextId::EquipmentOperationArea));
    TreeView1->setToolTip(Text(TextId::EquipmentTree));
    ListView3->setToolTip(Text(TextId::InfoBox));
    ListView2->setToolTip(Text(TextId::AlarmBox));
    if (fmQam)
        fmQam->Init();
    if (fmQpsk)
        fmQpsk->Init();
    if (fmEnMul)
        fmEnMul->Init();
    StartMonitor();
    if (PanelsPending() && !m_panelMaker) {
        // One panel a turn, with a pause the event loop waits out, so what the operator does comes first.
        m_panelMaker = new QTimer(this);
        m_panelMaker->setInterval(1);
        // Each turn makes one item and returns: pages first, then built-in panels, then registered
        // ones. With 2 pages, 1 built-in panel and 3 registered ones waiting, six turns make one
        // each and the seventh stops the timer.
        connect(m_panelMaker, &QTimer::timeout, this, [this] {
            if (!m_pendingPages.empty()) {
                makePendingPage();
                return;
            }
            if (!m_pendingBuiltins.empty()) {
                makePendingBuiltin(m_pendingBuiltins.front().type);
                return;
            }
            if (m_pendingPanels.empty()) {
                m_panelMaker->stop();
                return;
            }
            const int index = m_pendingPanels.front();
            // The index leaves the queue before the panel is made. If the panel was made earlier
            // by a selection, makeRegisteredPanel returns at once and the turn just passes.
            m_pendingPanels.erase(m_pendingPanels.begin());
            makeRegisteredPanel(index);
        });
        m_panelMaker->start();
    }
}

// Does nothing if a monitor is already running or the options switch it off. The host is made
// before the thread because the thread receives a plain pointer to it.
void TForm1::StartMonitor()
{
    if (FSeverThread || !MonitorStartOptions().startOnShow)
        return;
    m_monitorHost = std::make_unique<TTreeMonitorHost>(*this);
    FSeverThread = new TSeverThread(m_monitorHost.get(), this);
    FSeverThread->setObjectName(QStringLiteral("FSeverThread"));
    FSeverThread->SetTimings(MonitorStartOptions().timings);
    FSeverThread->start();
}

// Can be called repeatedly; FormClose and the destructor both do. The order is fixed: the thread
// has to end before it is deleted, since destroying a running QThread aborts the program, and the
// host goes last because the thread uses it until then.
void TForm1::StopMonitor()
{
    if (!FSeverThread)
        return;
    // Told to stop, woken and joined: it touches nothing of the window afterwards.
    FSeverThread->StopAndWait();
    delete FSeverThread;
    FSeverThread = nullptr;
    m_monitorHost.reset();
}

void TForm1::SetSignInDialog(TForm7 *signIn)
{
    if (m_treeEdit)
        m_treeEdit->SetSignInDialog(signIn);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A close asked for while the window's thread waits for a device or follows a job (Exit, the
    // title bar) is carried out once that is over: the closing steps never run under the wait.
    if (ReceiveWaitBusy()) {
        event->ignore();
        CloseWhenWindowFree(this);
        return;
    }
    // A second close event is accepted but does not run FormClose again, which would save once
    // more and free the device list twice. The closed signal still goes out for each accepted
    // close.
    if (!m_closeRan) {
        m_closeRan = true;
        FormClose();
    }
    event->accept();
    emit closed();
}

void TForm1::StopScramblerLinkThread()
{
    // The page owns its poller: it stops it, waits for it (bounded) and frees it, which clears the
    // guarded pointer here.
    if (tabStandAloneScramble)
        tabStandAloneScramble->StopScramblerLinkPoll();
    // Cleared also when the scrambler page was not made, so the flag reads 0 after this call in
    // either case.
    FScramblerLinkThreadOn = 0;
}

// Saving comes first, while the panels, the tree and the device list are all still there. The
// threads and Timer2 stop next, and the device list is freed last so that the monitor is no longer
// running when its entries go.
void TForm1::FormClose()
{
    for (TfmDev *panel : std::as_const(g_CloseList))
        panel->SaveOnClose();
    SaveTreeAndInfo();
    try {
        StopScramblerLinkThread();
        StopMonitor();
        Timer2->stop();
    } catch (const std::exception &) {
        ShowErrorBox(this, QStringLiteral("Close Error"));
    }
    FreeDevList();
}

void TForm1::SpeedButton5Click()
{
    close();
}

void TForm1::N6Click()
{
    close();
}

// The dialog is filled from the current values on each opening, so edits from a cancelled round do
// not come back. Nothing is stored unless it is accepted. Without the shared dialog the command
// does nothing.
void TForm1::SystemSetting1Click()
{
    if (!frmOptions)
        return;
    frmOptions->edtSoftTitle->setText(g_SoftTitle);
    frmOptions->edtSoftImgFilename->setText(g_SoftImgFilename);
    frmOptions->chkIsRegistrySave->setChecked(FIsRegistrySave);
    if (frmOptions->exec() != QDialog::Accepted)
        return;
    g_SoftTitle = frmOptions->edtSoftTitle->text().left(kMaxTitleChars);
    g_SoftImgFilename = frmOptions->edtSoftImgFilename->text().left(kMaxImagePathChars);
    FIsRegistrySave = frmOptions->chkIsRegistrySave->isChecked();
    setWindowTitle(g_SoftTitle);
    // A path that does not exist leaves the picture on screen as it is. An existing folder passes
    // this test, but showLogo does not take it as a file and shows the built-in logo.
    if (QFileInfo::exists(g_SoftImgFilename))
        showLogo(g_SoftImgFilename);
    SettingsChangedByOperator();
}

// Shows the picture if the path names a file that Qt can load. An empty path, a folder or an
// unreadable image all lead to the built-in logo, so the page does not stay without a picture.
void TForm1::showLogo(const QString &path)
{
    QPixmap picture;
    if (!path.isEmpty() && QFileInfo(path).isFile() && picture.load(path)) {
        Image1->setPixmap(picture);
        return;
    }
    Image1->setPixmap(builtInLogo());
}

// Has three kinds of answer: an empty string without a node record, "d" for a frequency point, and
// otherwise the device's address. Callers have to rule out the first two before they use the text
// as an address.
QString TForm1::SelectedIp() const
{
    const TDevNodeRecord *record = NodeRecord(TreeView1->currentItem());
    if (!record)
        return QString();
    if (record->isFreqPoint())
        return QStringLiteral("d");
    return record->ipString();
}

int TForm1::SelectedType() const
{
    const TDevNodeRecord *record = NodeRecord(TreeView1->currentItem());
    return record ? record->type : 0;
}

int TForm1::SelectedSubtype() const
{
    const TDevNodeRecord *record = NodeRecord(TreeView1->currentItem());
    return record ? record->subtype : 0;
}

// Like SelectedType, but answers -1 where that one answers 0, so a caller can tell a missing node
// from a record whose type is 0.
int TForm1::SelectedTypeKey() const
{
    if (TreeView1->topLevelItemCount() == 0)
        return -1;
    const TDevNodeRecord *record = NodeRecord(TreeView1->currentItem());
    return record ? record->type : -1;
}

bool TForm1::SelectedOnline() const
{
    const auto *item = dynamic_cast<const TDevTreeItem *>(TreeView1->currentItem());
    // The online state is read off the node's picture in the tree, so whatever sets that image
    // decides the answer. No current item, or one that is not a TDevTreeItem, counts as offline.
    return item && item->Image() == kImageOnline;
}

// Type 1 goes to the encoder page and everything else to the 4-in-1 pages, including type 0 when
// no node is selected. A page still waiting to be made has a null pointer, and the click then has
// no effect.
void TForm1::BitBtn1Click()
{
    if (SelectedType() == 1) {
        if (tabEncoder)
            tabEncoder->BitBtn1Click();
    } else if (Encoder4In1Pages) {
        Encoder4In1Pages->BitBtn1Click();
    }
}

// Chooses the page in the same way as BitBtn1Click, so a change to the type test has to be made in
// both.
void TForm1::BitBtn2Click()
{
    if (SelectedType() == 1) {
        if (tabEncoder)
            tabEncoder->BitBtn2Click();
    } else if (Encoder4In1Pages) {
        Encoder4In1Pages->BitBtn2Click();
    }
}

// Answers -1 for an empty tree or a node without a record, so the result has to be checked before
// it is used as a port.
int TForm1::SelectedPort() const
{
    if (TreeView1->topLevelItemCount() == 0)
        return -1;
    const TDevNodeRecord *record = NodeRecord(TreeView1->currentItem());
    return record ? record->port : -1;
}

void TForm1::SetInfoBoxIp(const QString &text)
{
    ListView3->topLevelItem(1)->setText(1, text);
}

// Undo and Redo follow the panel that reported last, and only for the three codes that can change
// its history. Other codes leave the buttons as they are, and a call without a panel is ignored.
void TForm1::Notify(TfmDev *panel, int code, int)
{
    if (!panel)
        return;
    if (code == kNotifySnapshot || code == kNotifyUndone || code == kNotifyRedone) {
        btnUndo->setEnabled(panel->CanUndo());
        btnRedo->setEnabled(panel->CanRedo());
    }
}

} // namespace orvik
