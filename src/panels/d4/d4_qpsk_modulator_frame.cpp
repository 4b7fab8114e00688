/*
 * Builds the parameter, NIT, PID filter and monitor pages of a QPSK modulator panel and carries
 * their traffic to the device. A Get stores the block it read in m_readBlock and marks m_params
 * with the unit it came from. A Set converts the controls with that stored block as a fallback,
 * and goes out only if the mark matches the unit now selected. The monitor page runs on Timer1:
 * each tick reads the rate on a worker, and showRate puts the result on the chart and in the two
 * text fields. pageChanged starts and stops that timer, so both Init and the tab signal go through
 * it.
 */
#include "panels/d4/d4_qpsk_modulator_frame.h"

#include "editors/frames/rate_chart.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/nit/typed_nit.h"
#include "editors/programs/fr_pid_filter.h"
#include "panels/core/d4_blocks.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/selection.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <array>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD4TableEditorKind = 2;
// Largest datagram sendNit lets out, counted with its head and trailer.
constexpr int kD4NitBufferSize = 2048;
// Zero bytes sent behind the packets. With the two-byte head they leave 2048 - 2 - 7 = 2039 bytes
// for the packets themselves.
constexpr int kD4NitTrailerBytes = 7;
constexpr int kD4SeriesPagePoints = 25;
// Lies below the chart's axis minimum of 0, so a point without a sample cannot be taken for a rate
// of 0.
constexpr double kD4SeriesIdleValue = -100;

// The monitor's maximum lasts for the run of the program, whichever frame shows it.
double g_d4MaxRate = 0;

// A view, not a copy: the array must outlive its use. A temporary passed straight into a call is
// fine, because it lives until the whole call expression ends.
ConstBytes d4Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// The non-const data() detaches a shared array first, so the reply is written into this array's
// own storage. Resizing the array while the view is in use would leave the view dangling.
MutableBytes d4Bytes(QByteArray &bytes)
{
    return {reinterpret_cast<std::uint8_t *>(bytes.data()), std::size_t(bytes.size())};
}

// For requests that wait for no answer: the parameter Set and the factory reset.
bool d4SendOnly(const QString &ip, int port, const QByteArray &datagram)
{
    return SendDatagram(ip, port, datagram);
}

} // namespace

TfmQpsk::TfmQpsk(QWidget *parent)
    : QWidget(parent), FactoryResetWaitMs(kD4FactoryResetWaitMs), m_binder(this, kD4Layout),
      m_rateBusy(std::make_shared<bool>(false))
{
    setObjectName(QStringLiteral("fmQpsk"));
    // The controls are what a Set sends: another node's selection shows the not-read state, and a Set
    // waits for a read of that node.
    m_params = new TKeptItem(this, QStringLiteral("QPSK parameters"), [this] {
        m_readBlock.clear();
        // The zero block has the full kD4BlockSize bytes because showBlock reads byte 12 without
        // checking the length.
        showBlock(QByteArray(kD4BlockSize, '\0'));
    });
    pgcQpsk = new QTabWidget(this);
    pgcQpsk->setObjectName(QStringLiteral("pgcQpsk"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pgcQpsk);

    tabParams = buildParamsPage();
    pgcQpsk->addTab(tabParams, QString());

    tabNit = new QWidget(pgcQpsk);
    tabNit->setObjectName(QStringLiteral("tabNit"));
    fmNIT1 = new TfmNIT(tabNit);
    fmNIT1->setObjectName(QStringLiteral("fmNIT1"));
    fmNIT1->rbToCh1->setVisible(false);
    fmNIT1->rbToCh2->setVisible(false);
    fmNIT1->setSendHandler([this] { sendNit(); });
    // The lambda reads the address and port when it is called, so it names the node selected at
    // that moment and not the one at construction.
    new TTypedNit(this, fmNIT1, [this] { return TUnitPart{m_deviceIp, port(), {}}; }, QStringLiteral("NIT"));
    (new QVBoxLayout(tabNit))->addWidget(fmNIT1);
    pgcQpsk->addTab(tabNit, QString());

    // The PID filter page is kept but not offered; its requests carry the family byte 'H'.
    tabPID_Filter = new QWidget(pgcQpsk);
    tabPID_Filter->setObjectName(QStringLiteral("tabPID_Filter"));
    frPidFilter1 = new TfrPidFilter(tabPID_Filter);
    frPidFilter1->bindExchange(PidFilterRequest{'H', std::nullopt},
                               {[this] { return m_deviceIp; }, [this] { return port(); }});
    (new QVBoxLayout(tabPID_Filter))->addWidget(frPidFilter1);
    pgcQpsk->addTab(tabPID_Filter, QString());
    // Hidden rather than left out: the page's buttons are declared below and its caption is set in
    // Init, so both must exist.
    pgcQpsk->setTabVisible(pgcQpsk->indexOf(tabPID_Filter), false);

    tabMonitor = buildMonitorPage();
    pgcQpsk->addTab(tabMonitor, QString());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfmQpsk::Timer1Timer);
    // Connected only after every page has been added. Adding the first tab already emits
    // currentChanged, and pageChanged needs Chart1 and Timer1 to exist. On a return to the
    // parameters page the timer is stopped first and the block is read after that, and only while
    // the device is online.
    connect(pgcQpsk, &QTabWidget::currentChanged, this, [this] {
        pageChanged();
        if (pgcQpsk->currentWidget() == tabParams && m_online)
            btnGetClick();
    });

    // The explicit roles come before the loop, which gives None only to buttons that have no role
    // yet. A new button that talks to the device has to be declared up here, or the loop will mark
    // it as sending nothing.
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(frPidFilter1->btnGetPidFilterTable, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    DeclareControl(frPidFilter1->btnWritePidFilterTable, DeviceButtonRole::Writes);
    DeclareControl(fmNIT1->btnSend, DeviceButtonRole::Writes);
    // The rest change what the frame shows (or a file of the NIT page), and send nothing.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        if (!DeclaredRoleOf(button))
            DeclareControl(button, DeviceButtonRole::None);
    // The explicit length 4 keeps the final zero byte; built from the plain string, the array
    // would stop at three bytes.
    DeclareReadRequests(this, {{QByteArray("\x47\x48\x11\x00", 4), 0}});
}

TfmQpsk::~TfmQpsk() = default;

QWidget *TfmQpsk::buildParamsPage()
{
    auto *page = new QWidget(pgcQpsk);
    page->setObjectName(QStringLiteral("tabParams"));
    auto *grid = new QGridLayout;
    // The grid has no parent yet; it joins the page through addLayout further down, and the
    // controls in it move to the page then.
    m_binder.LayOut(grid);
    m_binder.Bind();
    // The controls are made from the layout table, so the members are looked up by object name.
    // These names must match the ones in kD4Layout, since the pointers are used below without a
    // null check.
    edtFreq = findChild<QLineEdit *>(QStringLiteral("edtFreq"));
    edtSymbol_rate = findChild<QLineEdit *>(QStringLiteral("edtSymbol_rate"));
    chkNit = findChild<QCheckBox *>(QStringLiteral("chkNit"));
    cbFreq_Convolute = findChild<QComboBox *>(QStringLiteral("cbFreq_Convolute"));
    cbRf = findChild<QComboBox *>(QStringLiteral("cbRf"));
    cbRoll_off = findChild<QComboBox *>(QStringLiteral("cbRoll_off"));
    ShowNoRow(cbRf); // no level chosen until a Get

    btnGet = new QPushButton(page);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(page);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    auto *editorBox = new QGroupBox(page);
    editorBox->setObjectName(QStringLiteral("GroupBox1"));
    btnSiEdit = new QPushButton(QStringLiteral("PSI/SI Editor"), editorBox);
    btnSiEdit->setObjectName(QStringLiteral("btnSiEdit"));
    (new QHBoxLayout(editorBox))->addWidget(btnSiEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(editorBox);
    layout->addStretch();

    // Sends the key events of these controls through eventFilter, where Enter acts as a click on
    // Set.
    for (QWidget *control : std::initializer_list<QWidget *>{edtFreq, edtSymbol_rate, cbFreq_Convolute, cbRf,
                                                             cbRoll_off, chkNit})
        control->installEventFilter(this);
    connect(btnGet, &QPushButton::clicked, this, &TfmQpsk::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmQpsk::btnSetClick);
    // The address is read at the click, so the editor opens for the device set at that time.
    connect(btnSiEdit, &QPushButton::clicked, this, [this] { ShowTableEditor(m_deviceIp, kD4TableEditorKind); });
    return page;
}

QWidget *TfmQpsk::buildMonitorPage()
{
    auto *page = new QWidget(pgcQpsk);
    page->setObjectName(QStringLiteral("tabMonitor"));
    const QString yellow = QStringLiteral("background-color: yellow;");
    edtCurStream = new QLineEdit(page);
    edtCurStream->setObjectName(QStringLiteral("edtCurStream"));
    edtCurStream->setReadOnly(true);
    edtCurStream->setStyleSheet(yellow);
    edtMaxStream = new QLineEdit(page);
    edtMaxStream->setObjectName(QStringLiteral("edtMaxStream"));
    edtMaxStream->setStyleSheet(yellow);
    TRateChart::Options options;
    options.colours = {QColor(0x20, 0x9f, 0xdf)};
    options.axisMinimum = 0;
    options.axisMaximum = 100;
    options.window = kD4SeriesPagePoints;
    options.emptyValue = kD4SeriesIdleValue;
    Chart1 = new TRateChart(options, page);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(edtCurStream);
    layout->addWidget(edtMaxStream);
    // The stretch of 1 gives the chart all the height the two text fields do not need.
    layout->addWidget(Chart1, 1);
    return page;
}

void TfmQpsk::Init()
{
    pgcQpsk->setTabText(pgcQpsk->indexOf(tabParams), Text(TextId::Parameters));
    pgcQpsk->setTabText(pgcQpsk->indexOf(tabNit), Text(TextId::NitParameters));
    pgcQpsk->setTabText(pgcQpsk->indexOf(tabPID_Filter), Text(TextId::PidFilter));
    pgcQpsk->setTabText(pgcQpsk->indexOf(tabMonitor), Text(TextId::RealtimeMonitor));
    chkNit->setText(QStringLiteral("NIT Insertion"));
    btnGet->setText(QStringLiteral("Get"));
    btnSet->setText(QStringLiteral("Set"));
    fmNIT1->InitTexts();
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
    // Brings the timer in line with the page already in front, since showing the frame again emits
    // no currentChanged.
    pageChanged();
}

// Asks the tree selection on each call and keeps nothing, so two calls can give different ports if
// the selection moved in between.
int TfmQpsk::port() const
{
    return SelectedPort();
}

// Both arguments are ignored, so the caller must have matched the device to this frame. The flag
// gates the rate poll and the automatic Get on a page change; a click on Get works without it.
void TfmQpsk::DevOnline(const QString &, int)
{
    m_online = true;
}

void TfmQpsk::DevOffline(const QString &, int)
{
    m_online = false;
}

double TfmQpsk::MaxRate()
{
    return g_d4MaxRate;
}

void TfmQpsk::ResetMaxRateForTest()
{
    g_d4MaxRate = 0;
}

// ---- Parameters ---------------------------------------------------------------------------------

void TfmQpsk::showBlock(const QByteArray &block)
{
    // A value no row of its list holds (a code rate or roll-off index past the list, a level not
    // listed) shows no row and says which value it is; Set sends it back as read.
    m_binder.Show(block);
    // Any non-zero value in byte 12 ticks the box. Callers must pass at least 13 bytes; the ones
    // here pass a whole block.
    chkNit->setChecked(block[12] != 0);
}

void TfmQpsk::btnGetClick()
{
    QByteArray reply(1024, '\0');
    // The same copies go into the request and into Filled, so the block is recorded under exactly
    // the unit that was asked.
    const QString ip = m_deviceIp;
    const int toPort = port();
    const int length = SendRequestEx(ip, toPort, d4Bytes(D4GetRequest()), d4Bytes(reply), kD4GetTimeoutMs);
    // Only a whole block is shown: the controls are what a later Set sends.
    if (length < 0 || !D4ReplyIsBlock(QByteArrayView(reply).first(length)))
        return;
    // The buffer holds 1024 bytes, of which only the block is kept. A failed or partial read has
    // returned above and leaves the old block, its mark and the controls as they were.
    m_readBlock = reply.first(kD4BlockSize);
    m_params->Filled({ip, toPort, {}});
    showBlock(m_readBlock);
}

// Three checks stand before the send: the block was read from this unit, each list holds a value,
// and every field converts. Failing one of them ends the click with nothing sent.
void TfmQpsk::btnSetClick()
{
    // Before a read of this node the controls show zeros (a frequency and symbol rate of 0).
    if (!GuardConversion([&] { RequireFilled({m_params}, {m_deviceIp, port(), {}}, btnSet, QStringLiteral("Parameters")); },
                         this))
        return;
    // A list showing no row for a value read goes back as read; only one that holds no value at all
    // (no row chosen, nothing read into it) is to be filled in first.
    const auto holdsNothing = [](const QComboBox *list) { return !HeldValue(list); };
    if (holdsNothing(cbFreq_Convolute) || holdsNothing(cbRf) || holdsNothing(cbRoll_off)) {
        ShowMessageBox(this, Text(TextId::PleaseCompleteFillIn), QStringLiteral("QPSK Modulator"), QMessageBox::Ok,
                       QMessageBox::Critical);
        return;
    }
    QByteArray block;
    if (!GuardConversion([&] { block = m_binder.Collect(QByteArray(kD4BlockSize, '\0'), m_readBlock); }, this))
        return;
    // Done last, so whatever Collect left in the first three bytes is replaced by the Set head.
    // D4SetHeader must be exactly three bytes long, or the fields behind it would shift.
    block.replace(0, 3, D4SetHeader());
    // m_readBlock is not touched by a Set; the next Get replaces it.
    d4SendOnly(m_deviceIp, port(), block);
}

bool TfmQpsk::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the key and passes the event on, so the control still handles it.
    // Key_Return is the main key and Key_Enter the one on the keypad.
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            btnSetClick();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- NIT ----------------------------------------------------------------------------------------

void TfmQpsk::sendNit()
{
    const QByteArray packets = fmNIT1->BuildNitPackets();
    if (packets.isEmpty())
        return; // the frame has said why
    // The head is built with an explicit length, like the trailer. Packets of 1880 bytes make a
    // datagram of 1889 and pass the check below; 2068 bytes make 2077 and are refused before
    // anything is sent.
    const QByteArray datagram = QByteArray("\x47\x04", 2) + packets + QByteArray(kD4NitTrailerBytes, '\0');
    if (datagram.size() > kD4NitBufferSize) {
        ShowMessageBox(this,
                       QStringLiteral("The NIT is too long to be sent: %1 bytes, at most %2.")
                           .arg(datagram.size())
                           .arg(kD4NitBufferSize),
                       QStringLiteral("QPSK Modulator"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    QByteArray reply(kD4NitBufferSize, '\0');
    SendRequestEx(m_deviceIp, port(), d4Bytes(datagram), d4Bytes(reply), kD4NitTimeoutMs);
}

// ---- Factory reset ------------------------------------------------------------------------------

void TfmQpsk::FactoryReset()
{
    d4SendOnly(m_deviceIp, port(), D4ResetRequest());
    // With this frame as the context object the shot is dropped if the frame is destroyed first.
    // The Get reads the unit selected when the timer fires.
    QTimer::singleShot(FactoryResetWaitMs, this, &TfmQpsk::btnGetClick);
}

// ---- Monitor ------------------------------------------------------------------------------------

void TfmQpsk::pageChanged()
{
    // Each page change clears the chart, so the monitor starts with an empty curve whenever it is
    // opened.
    Chart1->Reset();
    if (pgcQpsk->currentWidget() == tabMonitor)
        Timer1->start();
    else
        Timer1->stop();
}

void TfmQpsk::Timer1Timer()
{
    // Keeps samples off the chart if the handler runs while another page is in front.
    if (pgcQpsk->currentWidget() != tabMonitor)
        return;
    if (!m_online) {
        // An offline device is not asked; the chart still moves on, with a sample of 0.
        showRate(0);
        return;
    }
    // The read runs on a worker; the window never waits on the device.
    const QString ip = m_deviceIp;
    const int toPort = port();
    PollOffGuiThread<double>(
        this, m_rateBusy,
        [ip, toPort] {
            // This part runs on the worker, so it uses the copied address and port and touches
            // neither members nor widgets.
            QByteArray reply(1024, '\0');
            const int length = SendRequestEx(ip, toPort, d4Bytes(D4RateRequest()), d4Bytes(reply), kD4RateTimeoutMs);
            // A failed read becomes 0.0 and is charted like any other sample, so a lost reply
            // shows as a drop to 0. The test comes before first(), which must not be given a
            // negative length.
            return length < 0 ? 0.0 : D4RateMbps(QByteArrayView(reply).first(length));
        },
        [this](const double &rate) { showRate(rate); });
}

// Runs on the GUI thread, which is why the shared maximum needs no lock. The maximum is raised
// before the texts are written, so it is never shown below the current rate: samples of 30, 45 and
// 20 show maxima of 30, 45 and 45.
void TfmQpsk::showRate(double mbps)
{
    if (mbps > g_d4MaxRate)
        g_d4MaxRate = mbps;
    edtCurStream->setText(QString::asprintf(" Current Bitrate: %4.3fMbps", mbps));
    edtMaxStream->setText(QString::asprintf(" Max Bitrate: %4.3fMbps", g_d4MaxRate));
    Chart1->AddSample({mbps});
}

} // namespace orvik
