/*
 * Builds the two-output multiplexer page and connects its controls to the device exchanges for
 * output settings, live monitoring and PID remapping. A value read from the device is shown and
 * recorded as belonging to the selected unit; typing or choosing does the same. Selecting another
 * node forgets these values, and a Setting button first checks that its value belongs to the
 * current unit. Monitoring is driven by the shared state's tick while its tab is visible, with
 * each exchange on a worker thread. PID rows are read by Refresh, edited in the list through a
 * dialog, and sent only for channels that answered.
 */
#include "pages/mux2_out_page.h"

#include "editors/frames/rate_chart.h"
#include "editors/programs/about_box5.h"
#include "editors/programs/fr_pid_filter.h"
#include "pages/core/mux_shared_state.h"
#include "pages/mux_page_parts.h"
#include "pages/page_host.h"
#include "editors/programs/program_tree.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik::pages {

namespace {

QPushButton *mux2Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit *mux2Edit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    return edit;
}

// Tabs are numbered in the order of these calls. The first one made is the one tabMuxShow returns
// to, so moving a call changes which tab opens.
QWidget *mux2Tab(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *tab = new QWidget(tabs);
    tab->setObjectName(QLatin1String(name));
    tabs->addTab(tab, caption);
    return tab;
}

// A PID text of the list: "0x" and hexadecimal digits, taken as the component library takes it.

} // namespace

TMux2OutPage::TMux2OutPage(TPageHost &host, TMuxSharedState &shared, QWidget *parent)
    : QWidget(parent), Shared(shared), m_host(host)
{
    setObjectName(QStringLiteral("tabMux2Out"));
    auto *layout = new QVBoxLayout(this);
    PageControl8 = new QTabWidget(this);
    PageControl8->setObjectName(QStringLiteral("PageControl8"));
    layout->addWidget(PageControl8);
    TabSheetChannels = mux2Tab(PageControl8, "TabSheetChannels", QStringLiteral("CH Parameters "));
    TabSheet32 = mux2Tab(PageControl8, "TabSheet32", QStringLiteral("Remote Setting"));
    TabSheet33 = mux2Tab(PageControl8, "TabSheet33", QStringLiteral("Realtime Monitor"));
    TabSheet34 = mux2Tab(PageControl8, "TabSheet34", QStringLiteral("NITParameters "));
    TabSheet35 = mux2Tab(PageControl8, "TabSheet35", QStringLiteral("PID"));
    TabSheet42 = mux2Tab(PageControl8, "TabSheet42", QStringLiteral("PID Filter"));
    PageControl8->setTabToolTip(PageControl8->indexOf(TabSheet42), KeptForDeviceFileText());
    // These builders fill the tab widgets made just above and create the edits, radios and buttons
    // that the rest of the constructor connects and captures. Neither group can be moved past the
    // other.
    buildRemoteSetting();
    buildMonitor();
    buildPidLists();
    buildChannelTrees();
    buildNit();
    (new QVBoxLayout(TabSheet42))->setContentsMargins(0, 0, 0, 0);

    auto *timeoutRow = new QFormLayout;
    edtOut2MuxTimeout = mux2Edit(this, "edtOut2MuxTimeout");
    // The time-out is kept in milliseconds and shown in whole seconds, so 3500 shows as 3. The
    // text is set before textChanged is connected; otherwise showing it would write the rounded
    // 3000 back.
    edtOut2MuxTimeout->setText(QString::number(MuxInputTimeout / 1000));
    BindKeyFilter(edtOut2MuxTimeout, KeyFilterKind::Decimal);
    timeoutRow->addRow(QStringLiteral("Time-out (s)"), edtOut2MuxTimeout);
    layout->addLayout(timeoutRow);
    // While typed, a text that does not convert (yet) changes nothing; leaving the edit tells why.
    connect(edtOut2MuxTimeout, &QLineEdit::textChanged, this, [this] {
        // Each keystroke that gives a number takes effect at once: typing 12 sets 1000 ms after
        // the first digit and 12000 after the second. An emptied field keeps the last time-out.
        if (const std::optional<int> seconds = TryStrToInt(edtOut2MuxTimeout->text()))
            MuxInputTimeout = *seconds * 1000;
    });
    connect(edtOut2MuxTimeout, &QLineEdit::editingFinished, this, &TMux2OutPage::edtOut2MuxTimeoutChange);

    // Show and hide events go to the tab widgets, not to the page, so the page watches these three
    // to start their reads, their monitoring or the late creation of their content.
    for (QWidget *tab : {TabSheet32, TabSheet33, TabSheet42})
        tab->installEventFilter(this);

    // The Remote Setting values: not read shows empty (no SDT choice), and a Setting of one that
    // was not read from the selected unit, typed or chosen for it, or loaded from a file, sends nothing.
    m_bitrate = new TKeptItem(this, QStringLiteral("bitrate"), [this] { Edit18->clear(); });
    m_tsId = new TKeptItem(this, QStringLiteral("TS ID"), [this] { Edit19->clear(); });
    m_sdt = new TKeptItem(this, QStringLiteral("SDT"), [this] {
        for (QRadioButton *radio : {RadioButton67, RadioButton68}) {
            // Qt does not let the checked button of an exclusive group be unchecked. Exclusiveness
            // is lifted for the moment, or the old choice would stay visible and could be taken
            // for the new unit's.
            radio->setAutoExclusive(false);
            radio->setChecked(false);
            radio->setAutoExclusive(true);
        }
    });
    // textEdited reports only typing, not setText. A value shown by a read is therefore marked as
    // filled by the code that shows it, and clearing an edit in a reset does not mark it again.
    connect(Edit18, &QLineEdit::textEdited, this, [this] { m_bitrate->Filled(selectedUnit()); });
    connect(Edit19, &QLineEdit::textEdited, this, [this] { m_tsId->Filled(selectedUnit()); });
    // The SDT setting carries the operator's choice alone: a radio clicked is his for the selected
    // unit, read or not (selecting another node shows no choice again).
    for (QRadioButton *radio : {RadioButton67, RadioButton68})
        connect(radio, &QRadioButton::clicked, this, [this] { m_sdt->Filled(selectedUnit()); });
    // Channels count from 1 and their kept items from 0, so channel c is found at index c - 1; the
    // configuration save relies on this order. Each reset captures its own c and empties the
    // stored programs together with both trees, so they stay in step.
    for (int c = 1; c <= kMux2ChannelCount; ++c) {
        m_channelLists.push_back(new TKeptItem(this, QStringLiteral("CH%1 programs").arg(c), [this, c] {
            m_programs->channel(c).clear();
            ClearNodeChildren(ChNodeByNumber(TreeView2, c));
            ClearNodeChildren(ChNodeByNumber(TreeView3, c));
        }));
    }
    // The remapping rows shown are the last Refresh's; Send writes only the channels it read from
    // the selected unit, and another node shows none.
    new TKeptState(this, [this] { ListView4->clear(); });
    for (QPushButton *reader : {BitBtn6, BitBtn8, BitBtn18, BitBtn3, BitBtn45, BitBtn16})
        DeclareControl(reader, DeviceButtonRole::Reads);
    // The hand-sent reads: the settings (47 01 and zeros, 10 or 100 bytes), the SDT flag, a channel's
    // output view (47 08 c 00), and the file save's PID list and NIT reads.
    DeclareReadRequests(this, {{QByteArray("\x47\x01", 2), 10}, {QByteArray("\x47\x01", 2), 100},
                               {QByteArray("\x47\x43\x10\x00", 4), 0}, {QByteArray("\x47\x08", 2), 4},
                               {QByteArray("\x47\x13", 2), 4}, {QByteArray("\x47\x43\x11\x00", 4), 0}});
    for (QPushButton *writer : {BitBtn7, BitBtn9, BitBtn19, BitBtn4, BitBtn5, BitBtn11, BitBtn14})
        DeclareControl(writer, DeviceButtonRole::Writes);

    Shared.Serve(kType, this, [this] { Timer2Tick(); });
    // Set last: the monitor tab's show and hide handlers go through this pointer and do nothing
    // while it is null, so an event during construction cannot start the monitor.
    m_shared = &Shared;
}

// The tabs are child widgets and are deleted by the QWidget base after this body, when the page's
// own members are already gone. The filters must come off while the page is still whole.
TMux2OutPage::~TMux2OutPage()
{
    // The tabs' hide events of the window's tear-down find the shared state gone.
    for (QWidget *tab : {TabSheet32, TabSheet33, TabSheet42})
        tab->removeEventFilter(this);
}

QWidget *TMux2OutPage::buildRemoteSetting()
{
    auto *layout = new QVBoxLayout(TabSheet32);
    auto *stream = new QGroupBox(QStringLiteral("Stream"), TabSheet32);
    auto *streamRow = new QHBoxLayout(stream);
    Edit18 = mux2Edit(stream, "Edit18");
    Edit18->setText(QStringLiteral("54.000"));
    // Seven characters hold three digits, the point and three decimals, as in 107.000. The
    // configuration load refuses a longer text rather than let the edit cut it.
    Edit18->setMaxLength(7);
    BitBtn6 = mux2Button(stream, "BitBtn6", QStringLiteral("Read"));
    BitBtn7 = mux2Button(stream, "BitBtn7", QStringLiteral("Setting"));
    streamRow->addWidget(Edit18);
    streamRow->addWidget(new QLabel(QStringLiteral("Mbps"), stream));
    streamRow->addWidget(BitBtn6);
    streamRow->addWidget(BitBtn7);
    auto *tsId = new QGroupBox(QStringLiteral("TS_ID"), TabSheet32);
    auto *tsIdRow = new QHBoxLayout(tsId);
    Edit19 = mux2Edit(tsId, "Edit19");
    Edit19->setText(QStringLiteral("0"));
    // Five digits are enough for 65535 but also admit 99999, so the length alone does not keep the
    // value within 16 bits; BitBtn9Click checks the range.
    Edit19->setMaxLength(5);
    BitBtn8 = mux2Button(tsId, "BitBtn8", QStringLiteral("Read"));
    BitBtn9 = mux2Button(tsId, "BitBtn9", QStringLiteral("Setting"));
    tsIdRow->addWidget(Edit19);
    tsIdRow->addWidget(BitBtn8);
    tsIdRow->addWidget(BitBtn9);
    auto *sdt = new QGroupBox(QStringLiteral("SDT"), TabSheet32);
    auto *sdtRow = new QHBoxLayout(sdt);
    RadioButton67 = new QRadioButton(QStringLiteral("Enable"), sdt);
    RadioButton67->setObjectName(QStringLiteral("RadioButton67"));
    RadioButton67->setChecked(true);
    RadioButton68 = new QRadioButton(QStringLiteral("Disable"), sdt);
    RadioButton68->setObjectName(QStringLiteral("RadioButton68"));
    BitBtn18 = mux2Button(sdt, "BitBtn18", QStringLiteral("Read"));
    BitBtn19 = mux2Button(sdt, "BitBtn19", QStringLiteral("Setting"));
    sdtRow->addWidget(RadioButton67);
    sdtRow->addWidget(RadioButton68);
    sdtRow->addWidget(BitBtn18);
    sdtRow->addWidget(BitBtn19);
    layout->addWidget(stream);
    layout->addWidget(tsId);
    layout->addWidget(sdt);
    layout->addStretch(1);

    // Edit18 takes digits, backspace and '.'; Edit19 digits and backspace.
    BindKeyFilter(Edit18, KeyFilterKind::Address);
    BindKeyFilter(Edit19, KeyFilterKind::Decimal);
    connect(BitBtn6, &QPushButton::clicked, this, &TMux2OutPage::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TMux2OutPage::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TMux2OutPage::BitBtn8Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TMux2OutPage::BitBtn9Click);
    connect(BitBtn18, &QPushButton::clicked, this, &TMux2OutPage::BitBtn18Click);
    connect(BitBtn19, &QPushButton::clicked, this, &TMux2OutPage::BitBtn19Click);
    return TabSheet32;
}

QWidget *TMux2OutPage::buildMonitor()
{
    auto *layout = new QVBoxLayout(TabSheet33);
    auto *texts = new QHBoxLayout;
    // The three texts are read-only because they show poll results; nothing typed here would reach
    // the device.
    edtMulCurBitRate = mux2Edit(TabSheet33, "edtMulCurBitRate", true);
    edtMulCurPrgNum = mux2Edit(TabSheet33, "edtMulCurPrgNum", true);
    edtMulCurMaxBitRate = mux2Edit(TabSheet33, "edtMulCurMaxBitRate", true);
    texts->addWidget(edtMulCurBitRate);
    texts->addWidget(edtMulCurPrgNum);
    texts->addWidget(edtMulCurMaxBitRate);
    layout->addLayout(texts);
    TRateChart::Options options;
    options.colours = {Qt::red};
    options.axisMinimum = 0;
    options.axisMaximum = 120;
    options.window = 25;
    Chart1 = new TRateChart(options, TabSheet33);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setTitle(QStringLiteral("BitRate"));
    layout->addWidget(Chart1, 1);
    return TabSheet33;
}

QWidget *TMux2OutPage::buildPidLists()
{
    auto *layout = new QVBoxLayout(TabSheet35);
    ListView4 = new QTreeWidget(TabSheet35);
    ListView4->setObjectName(QStringLiteral("ListView4"));
    ListView4->setRootIsDecorated(false);
    ListView4->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Column 0 is the channel, 1 the old PID and 2 the new one. The edit, room check and sort
    // below address the columns by these numbers.
    ListView4->setHeaderLabels({QStringLiteral("        CH"), QStringLiteral("       Old PID"),
                                QStringLiteral("      New PID")});
    layout->addWidget(ListView4, 1);
    auto *buttons = new QHBoxLayout;
    BitBtn16 = mux2Button(TabSheet35, "BitBtn16", QStringLiteral("Refresh"));
    BitBtn12 = mux2Button(TabSheet35, "BitBtn12", QStringLiteral("Add"));
    BitBtn15 = mux2Button(TabSheet35, "BitBtn15", QStringLiteral("Edit"));
    BitBtn13 = mux2Button(TabSheet35, "BitBtn13", QStringLiteral("Delete"));
    // Made before Clear (the row of buttons shows Clear first): a walk over the page's controls in the
    // order they were made sends the lists Refresh read before it empties them.
    BitBtn14 = mux2Button(TabSheet35, "BitBtn14", QStringLiteral("Send"));
    BitBtn17 = mux2Button(TabSheet35, "BitBtn17", QStringLiteral("Clear"));
    for (QPushButton *button : {BitBtn16, BitBtn12, BitBtn15, BitBtn13, BitBtn17, BitBtn14})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(BitBtn16, &QPushButton::clicked, this, &TMux2OutPage::BitBtn16Click);
    connect(BitBtn12, &QPushButton::clicked, this, &TMux2OutPage::BitBtn12Click);
    connect(BitBtn15, &QPushButton::clicked, this, &TMux2OutPage::BitBtn15Click);
    connect(BitBtn13, &QPushButton::clicked, this, &TMux2OutPage::BitBtn13Click);
    connect(BitBtn17, &QPushButton::clicked, this, &TMux2OutPage::BitBtn17Click);
    connect(BitBtn14, &QPushButton::clicked, this, &TMux2OutPage::BitBtn14Click);
    connect(ListView4->header(), &QHeaderView::sectionClicked, this, &TMux2OutPage::ListView4ColumnClick);
    return TabSheet35;
}

// Handles the show and hide events of the watched tabs and passes everything on to the base, which
// does not consume it, so the tabs still process their own events.
bool TMux2OutPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (watched == TabSheet32)
            TabSheet32Show();
        else if (watched == TabSheet33)
            TabSheet33Show();
        else if (watched == TabSheet42 && !frPidFilter1) {
            // The filter table is made when its tab is first shown and then kept; the null test
            // above stops a second one. Other code must expect a null frPidFilter1 until then, as
            // the configuration load does.
            frPidFilter1 = new TfrPidFilter(TabSheet42);
            frPidFilter1->setObjectName(QStringLiteral("frPidFilter1"));
            TabSheet42->layout()->addWidget(frPidFilter1);
            // This device has no PID filter exchange: the table is only shown.
            MarkKeptForDeviceFile(frPidFilter1);
        }
    } else if (event->type() == QEvent::Hide && watched == TabSheet33) {
        TabSheet33Hide();
    }
    return QWidget::eventFilter(watched, event);
}

// Asks the host on each call, so the result is the unit selected now and should not be kept across
// a selection change. The empty last part stands for the unit as a whole; the channel lists are
// checked with a channel number there.
TUnitPart TMux2OutPage::selectedUnit() const
{
    return {m_host.SelectedIp(), m_host.SelectedPort(), {}};
}

// Must run when the selection changes: it resets the kept items and lists, so values of the
// previous node are neither shown nor sent for the new one.
void TMux2OutPage::NodeSelected()
{
    ForgetKeptState(this);
}

void TMux2OutPage::tabMuxShow()
{
    PageControl8->setCurrentIndex(0);
}

// Shows only the settings asked for and marks just those as filled, so reading one value leaves
// text typed into the other field alone. The marking is explicit because setText does not raise
// textEdited.
void TMux2OutPage::showSettings(const Mux2Settings &settings, bool bitrate, bool tsId)
{
    if (bitrate) {
        Edit18->setText(Mux2BitrateText(settings.bitrateKbits));
        m_bitrate->Filled(selectedUnit());
    }
    if (tsId) {
        Edit19->setText(QString::number(settings.tsId));
        m_tsId->Filled(selectedUnit());
    }
}

void TMux2OutPage::TabSheet32Show()
{
    // The tab can become visible while a node of another type is selected; such a device must not
    // be sent this multiplexer's request.
    if (Shared.SelectedType() != kType)
        return;
    // One exchange brings both values. Without an answer the fields and their filled state stay as
    // they were.
    if (const auto settings = ReadMux2Settings(m_host.SelectedIp(), m_host.SelectedPort(), kMux2ReadBoth))
        showSettings(*settings, true, true);
}

void TMux2OutPage::BitBtn6Click()
{
    if (const auto settings = ReadMux2Settings(m_host.SelectedIp(), m_host.SelectedPort(), kMux2ReadBitrate))
        showSettings(*settings, true, false);
}

void TMux2OutPage::BitBtn8Click()
{
    if (const auto settings = ReadMux2Settings(m_host.SelectedIp(), m_host.SelectedPort(), kMux2ReadTsId))
        showSettings(*settings, false, true);
}

// Sends the bitrate typed or read for this unit. A value above the warning limit brings up the
// message but is still sent, unlike a TS ID out of range, which is refused.
void TMux2OutPage::BitBtn7Click()
{
    std::uint32_t kbits = 0;
    if (!GuardConversion(
            [&] {
                // Tested before the conversion, so an empty, never read field is reported as not
                // read rather than as a bad number. Either failure makes the guard return false
                // before anything is sent.
                RequireFilled({m_bitrate}, selectedUnit(), BitBtn7, QStringLiteral("Remote Setting"));
                kbits = Mux2BitrateFromText(Edit18->text());
            },
            this))
        return;
    if (kbits > kMux2BitrateWarnKbits)
        ShowMessageBox(this, QStringLiteral("Input Value MAX=107."), QString(), QMessageBox::Ok, QMessageBox::Warning);
    SetMux2Bitrate(m_host.SelectedIp(), m_host.SelectedPort(), kbits);
}

// The number is converted into an int first so that the range can be tested before it is narrowed.
// Cut to 16 bits, 65537 would go out as 1; here it ends in the message instead.
void TMux2OutPage::BitBtn9Click()
{
    int tsId = 0;
    if (!GuardConversion(
            [&] {
                RequireFilled({m_tsId}, selectedUnit(), BitBtn9, QStringLiteral("Remote Setting"));
                tsId = StrToInt(Edit19->text());
            },
            this))
        return;
    // A value past 16 bits is refused: its low bits would name another stream.
    if (tsId < 0 || tsId > 65535) {
        ShowMessageBox(this, QStringLiteral("Input Value MAX=65535"), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    SetMux2TsId(m_host.SelectedIp(), m_host.SelectedPort(), std::uint16_t(tsId));
}

void TMux2OutPage::BitBtn18Click()
{
    const auto enabled = ReadMux2Sdt(m_host.SelectedIp(), m_host.SelectedPort());
    if (!enabled)
        return;
    (*enabled ? RadioButton67 : RadioButton68)->setChecked(true);
    // Checking a radio from code does not emit clicked, so the answer is marked as filled here.
    // Without an answer the method has already returned, and the earlier choice and its state
    // remain.
    m_sdt->Filled(selectedUnit());
}

void TMux2OutPage::BitBtn19Click()
{
    // After a node change neither radio is checked, and isChecked on the Enable radio would then
    // read as Disable. Requiring a filled item keeps that absent choice from being sent as a real
    // one.
    if (!GuardConversion([&] { RequireFilled({m_sdt}, selectedUnit(), BitBtn19, QStringLiteral("Remote Setting")); },
                         this))
        return;
    if (!SetMux2Sdt(m_host.SelectedIp(), m_host.SelectedPort(), RadioButton67->isChecked()))
        ShowMessageBox(this, QString::fromUtf8("设置SDT失败。"), QString(), QMessageBox::Ok, QMessageBox::Information);
}

void TMux2OutPage::TabSheet33Show()
{
    if (m_shared)
        m_shared->StartMonitor();
}

void TMux2OutPage::TabSheet33Hide()
{
    if (m_shared)
        m_shared->StopMonitor();
}

void TMux2OutPage::Timer2Tick()
{
    // One poll at a time; the exchange runs on a worker and its result comes back to this thread.
    const QString ip = m_host.SelectedIp();
    // Address and port are copied before the worker starts, so the exchange does not touch the
    // host object or any widget from another thread, and a selection change cannot alter a poll
    // under way.
    const int port = m_host.SelectedPort();
    PollOffGuiThread<std::optional<Mux2Monitor>>(
        this, m_pollBusy, [ip, port] { return ReadMux2Monitor(ip, port); },
        [this](const std::optional<Mux2Monitor> &monitor) {
            // A poll that ends after the monitor stopped shows nothing.
            if (m_shared && m_shared->MonitorRunning())
                showMonitor(monitor);
        });
}

void TMux2OutPage::showMonitor(const std::optional<Mux2Monitor> &monitor)
{
    // The view takes the program number first, then the current and the maximum rate, which is not
    // the order of the edits on the tab. A poll without an answer is passed on as an empty
    // optional, so the view decides what to show.
    TMuxMonitorView{edtMulCurPrgNum, edtMulCurBitRate, edtMulCurMaxBitRate, Chart1}.Show(monitor, Shared.MonitorMaxRate);
}

// The texts are turned into numbers here and a bad one fails the conversion, so a caller needs
// GuardConversion around it, as Send has.
std::vector<Mux2PidRow> TMux2OutPage::PidRows() const
{
    return MuxPidRows(ListView4);
}

void TMux2OutPage::SetPidRows(const std::vector<Mux2PidRow> &rows)
{
    ShowMuxPidRows(ListView4, rows);
}

TShownUnit TMux2OutPage::ShownUnit() const
{
    return TShownUnit{m_host.SelectedIp(), m_host.SelectedPort(), 0};
}

void TMux2OutPage::BitBtn16Click()
{
    // A channel that does not answer keeps its rows; Send leaves it out until a Refresh reads it.
    // The lists are asked channel after channel, each waiting for its answer: a job, whose rows are
    // taken once it is Done (a Cancel keeps every row).
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    // The unit is fixed before the job starts and used again when the answers are recorded. They
    // are thus credited to the unit that was asked, whatever is selected by the time the job ends.
    const std::optional<MuxPidListsRead> read = RunMuxPidListsRead(this, [ip, port](std::vector<bool> *answered) {
        return ReadMux2PidLists(ip, port, kMux2PidListTimeoutMs, answered);
    });
    if (!read)
        return;
    ShowReadMuxPidRows(ListView4, read->rows, read->answered);
    // Records which channels answered, which is what Send consults later, and gives back those
    // that stayed silent for the message below.
    const std::vector<int> silent = m_pidReads.Record({ip, port, {}}, read->answered);
    BitBtn13->setEnabled(true);
    if (!silent.empty())
        ShowMessageBox(this, KeptChannelsText(QStringLiteral("PID remapping"), silent), QString(), QMessageBox::Ok,
                       QMessageBox::Warning);
}

// Runs the PID dialog with the given texts and returns true when it was accepted. The sign of
// acceptance is BitBtn1: it is enabled before exec and found disabled afterwards, so the result of
// exec is not used. The entered texts stay in the dialog's edits, where the caller fetches them.
bool TMux2OutPage::runPidPass(const QString &channel, const QString &oldPid, const QString &newPid)
{
    TAboutBox5 *dialog = PidPassDialog ? PidPassDialog() : nullptr;
    if (!dialog) {
        if (!m_ownPidPass)
            m_ownPidPass = std::make_unique<TAboutBox5>(this);
        dialog = m_ownPidPass.get();
    }
    dialog->Edit1->setText(channel);
    dialog->Edit2->setText(oldPid);
    dialog->Edit3->setText(newPid);
    dialog->BitBtn1->setEnabled(true);
    dialog->exec();
    return !dialog->BitBtn1->isEnabled();
}

namespace {

// Refuses a pair past what one datagram of the channel carries; `except` is the row being edited.
bool mux2ChannelHasRoom(const QTreeWidget *list, const QString &channel, const QTreeWidgetItem *except)
{
    // Counts the rows already on the channel, leaving out the one being edited, so a row of a full
    // channel can still be changed in place. Channel texts are compared trimmed, so " 1" and "1"
    // are the same channel.
    int count = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        if (item != except && item->text(0).trimmed() == channel.trimmed())
            ++count;
    }
    // Strictly less, because the pair being placed is not in the count: at one below the limit it
    // still fits, at the limit it does not.
    return count < kMux2MaxPidPairs;
}

} // namespace

// Two limits apply: the total number of rows, tested before the dialog opens, and the pairs per
// channel, which can be tested only once the channel has been entered.
void TMux2OutPage::BitBtn12Click()
{
    if (ListView4->topLevelItemCount() >= kMux2MaxPidRows)
        return;
    if (runPidPass(QString(), QString(), QString())) {
        // Must pick the same dialog that runPidPass has just run: the hook's if it gives one, else
        // the page's own, which that call created.
        TAboutBox5 *dialog = PidPassDialog && PidPassDialog() ? PidPassDialog() : m_ownPidPass.get();
        const QString channel = dialog->Edit1->text();
        if (!mux2ChannelHasRoom(ListView4, channel, nullptr)) {
            ShowMessageBox(this, QStringLiteral("Channel %1 holds %2 PID pairs already.").arg(channel).arg(kMux2MaxPidPairs),
                           QString(), QMessageBox::Ok, QMessageBox::Warning);
        } else {
            // Giving the tree as parent appends the row and hands its ownership to the tree. The
            // dialog works without the prefix, so "0x" is added here and taken off again when the
            // row is edited.
            new QTreeWidgetItem(ListView4, {channel, QStringLiteral("0x") + dialog->Edit2->text(),
                                            QStringLiteral("0x") + dialog->Edit3->text()});
        }
    }
    BitBtn13->setEnabled(true);
}

void TMux2OutPage::BitBtn15Click()
{
    QTreeWidgetItem *item = ListView4->currentItem();
    // An item can be current without being selected, for instance after the selection was cleared,
    // so both are tested before acting on it.
    if (!item || !item->isSelected()) {
        ShowMessageBox(this, QStringLiteral("P."), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Skips the "0x" and takes up to four digits: "0x1FFF" goes into the dialog as "1FFF", "0x64"
    // as "64".
    if (!runPidPass(item->text(0), item->text(1).mid(2, 4), item->text(2).mid(2, 4)))
        return;
    TAboutBox5 *dialog = PidPassDialog && PidPassDialog() ? PidPassDialog() : m_ownPidPass.get();
    const QString channel = dialog->Edit1->text();
    if (!mux2ChannelHasRoom(ListView4, channel, item)) {
        ShowMessageBox(this, QStringLiteral("Channel %1 holds %2 PID pairs already.").arg(channel).arg(kMux2MaxPidPairs),
                       QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The row is changed only after acceptance and the room check, so a cancelled or refused edit
    // leaves all three columns as they were.
    item->setText(0, channel);
    item->setText(1, QStringLiteral("0x") + dialog->Edit2->text());
    item->setText(2, QStringLiteral("0x") + dialog->Edit3->text());
}

void TMux2OutPage::BitBtn13Click()
{
    QTreeWidgetItem *item = ListView4->currentItem();
    if (!item || !item->isSelected()) {
        ShowMessageBox(this, QStringLiteral("Please Confirm Program Number."), QString(), QMessageBox::Ok,
                       QMessageBox::Information);
        return;
    }
    // Deleting a tree item also takes it out of its tree, so the count below no longer includes
    // it. Nothing goes to the device until Send.
    delete item;
    if (ListView4->topLevelItemCount() == 0)
        BitBtn13->setEnabled(false);
}

void TMux2OutPage::BitBtn17Click()
{
    // Only the rows go; the record of channels read stays. A Send after this still addresses those
    // channels, now without any pairs.
    ListView4->clear();
}

void TMux2OutPage::ListView4ColumnClick()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Sorts by the channel column whichever header was clicked. The wait cursor is pushed on a
    // stack by Qt, so each override needs its matching restore.
    ListView4->sortItems(0, Qt::AscendingOrder);
    QGuiApplication::restoreOverrideCursor();
}

void TMux2OutPage::BitBtn14Click()
{
    std::vector<Mux2PidRow> rows;
    // All rows are converted before anything is sent; one bad PID text stops the whole Send.
    if (!GuardConversion([&] { rows = PidRows(); }, this))
        return;
    // The limit is checked again for each channel, since rows can also arrive through SetPidRows
    // without passing the dialog's check. One channel over it keeps every channel from being sent.
    const auto channels = GroupMux2PidRows(rows);
    if (!channels) {
        ShowMessageBox(this, QStringLiteral("A channel holds more than %1 PID pairs.").arg(kMux2MaxPidPairs), QString(),
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    // Channels this unit has not answered for are named to the operator and left out by the mask,
    // so rows that do not reflect their lists cannot replace them.
    const std::vector<int> unread = m_pidReads.Unread({ip, port, {}});
    if (!unread.empty())
        ShowMessageBox(this, NotSentChannelsText(QStringLiteral("PID remapping"), unread, kMux2ChannelCount), QString(),
                       QMessageBox::Ok, QMessageBox::Warning);
    // With every channel unread there is nothing to write, so the exchange and its result message
    // are both skipped.
    if (int(unread.size()) < kMux2ChannelCount)
        TellWritesInTurn(WriteMux2PidLists(ip, port, *channels, m_pidReads.Mask({ip, port, {}})), ip, port,
                         QStringLiteral("PID remapping"));
}

void TMux2OutPage::edtOut2MuxTimeoutChange()
{
    // Numbers were already taken over while typing, so this mainly reports a text that does not
    // convert; the time-out then keeps its last good value.
    GuardConversion([this] { MuxInputTimeout = StrToInt(edtOut2MuxTimeout->text()) * 1000; }, this);
}

} // namespace orvik::pages
