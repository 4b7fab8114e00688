/*
 * Builds the panel for one modulator unit and moves data between its controls and the unit. The
 * constructor lays out the named widgets and ties the parameter controls to a block binding;
 * InitUI then fills in captions and binds the controls. Get and Set pass through that binding,
 * which also keeps the last known parameter block. Status takes a separate path: PollStatus reads
 * a small block off the GUI thread and showStatus turns it into lamps, a bit rate and a chart
 * sample. Parse and the precorrection button start longer work that other dialogs take over.
 */
#include "panels/d94/d94_atsc_t_dpd_modulator_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/base/job_progress_seam.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d94_blocks.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

// Limit for the one read in each status poll, in milliseconds. It is a tenth of the 1000 given to
// the parse request, so a silent unit holds up a poll only briefly.
constexpr int kD94StatusTimeoutMs = 100;

// Labels made with an empty text here get their caption later in InitUI, which finds them by this
// object name, so the two names must stay the same.
QLabel *d94Label(QWidget *parent, const char *name, const char *text)
{
    auto *label = MakeNamed<QLabel>(parent, name);
    label->setText(QString::fromUtf8(text));
    return label;
}

} // namespace

TfmD94::TfmD94(QWidget *owner) : TfmDev(owner), m_pollBusy(std::make_shared<bool>(false))
{
    setObjectName(QStringLiteral("TfmD94"));
    FDevType = kD94DeviceType;

    auto *grid = new QGridLayout;
    int row = 0;
    // Places one row and moves on to the next. A null label leaves column 0 empty, so the check
    // boxes line up under the edit fields in column 1; the control itself must not be null.
    auto addRow = [&](QWidget *label, QWidget *control, QWidget *unit = nullptr) {
        if (label)
            grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (unit)
            grid->addWidget(unit, row, 2);
        ++row;
    };
    addRow(d94Label(this, "lblfrequency", ""), MakeNamed<QLineEdit>(this, "edtfrequency"), d94Label(this, "lblMhz", "Mhz"));
    addRow(nullptr, MakeNamed<QCheckBox>(this, "chkSpecInvert"));
    addRow(nullptr, MakeNamed<QCheckBox>(this, "chkDPD_Enable"));
    addRow(nullptr, MakeNamed<QCheckBox>(this, "chkOutputEnable"));
    addRow(d94Label(this, "lblRfLevel", ""), MakeNamed<QLineEdit>(this, "edtRfLevel"), d94Label(this, "lblDb", "db"));
    addRow(d94Label(this, "lblRfLevelOffset", "Output Level Offset"), MakeNamed<QLineEdit>(this, "edtRfLevelOffset"),
           d94Label(this, "lblDbm", "dbm"));
    addRow(d94Label(this, "lblInputSelect", ""), MakeNamed<QComboBox>(this, "cbInputSelect"));
    auto *systemLabel = d94Label(this, "lblSystemUsedInterface", "System Used Interface");
    auto *system = MakeNamed<QComboBox>(this, "cbSystemUsedInterface");
    addRow(systemLabel, system);
    // Hidden explicitly, so showing the panel does not bring them up. Both widgets still exist
    // under their names.
    systemLabel->setVisible(false);
    system->setVisible(false);
    auto *tvct = MakeNamed<QCheckBox>(this, "chkInsertTVCTEnable");
    tvct->setText(QStringLiteral("TVCT"));
    auto *rrt = MakeNamed<QCheckBox>(this, "chkInsertRRTEnable");
    rrt->setText(QStringLiteral("RRT"));
    auto *tables = new QHBoxLayout;
    tables->addWidget(tvct);
    tables->addWidget(rrt);
    tables->addStretch();
    // This row bypasses addRow because it spans all three columns, so it has to advance the row
    // counter itself.
    grid->addLayout(tables, row++, 0, 1, 3);

    auto *gbLock = MakeNamed<QGroupBox>(this, "gbLock");
    gbLock->setTitle(QStringLiteral("Lock"));
    auto *lamps = new QHBoxLayout(gbLock);
    const std::pair<const char *, const char *> lampNames[] = {
        {"shaASI1", "ASI1"}, {"shaASI2", "ASI2"}, {"shaSMPTE1", "SMPTE1"}, {"shaSMPTE2", "SMPTE2"}};
    // Pointers to the member fields, so the loop can both create each lamp and store it. The order
    // must match lampNames: entry 2 fills shaSMPTE1 from "shaSMPTE1".
    TYesNoShape **lampSlots[] = {&shaASI1, &shaASI2, &shaSMPTE1, &shaSMPTE2};
    for (std::size_t i = 0; i < 4; ++i) {
        *lampSlots[i] = MakeNamed<TYesNoShape>(gbLock, lampNames[i].first);
        lamps->addWidget(*lampSlots[i]);
        lamps->addWidget(new QLabel(QString::fromUtf8(lampNames[i].second), gbLock));
    }
    edtBitrate = MakeNamed<QLineEdit>(this, "edtBitrate");
    edtBitrate->setReadOnly(true);
    auto *rate = new QHBoxLayout;
    rate->addWidget(d94Label(this, "lblBitrate", ""));
    rate->addWidget(edtBitrate);

    // The chart is made on first show.
    Chart1 = new TRateChart({{QColor(Qt::red)}, 0, 20, 25, -100}, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));

    btnGet = MakeNamed<QPushButton>(this, "btnGet");
    btnSet = MakeNamed<QPushButton>(this, "btnSet");
    btnParse = MakeNamed<QPushButton>(this, "btnParse");
    btnNonLinear = MakeNamed<QPushButton>(this, "btnNonLinear");
    btnTessaly = MakeNamed<QPushButton>(this, "btnTessaly");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnGet, btnSet, btnParse, btnNonLinear, btnTessaly})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addWidget(gbLock);
    page->addLayout(rate);
    page->addWidget(Chart1, 1);
    page->addLayout(buttons);

    // The address and port go in as callables, not values, so the binding can ask for the current
    // ones after the panel is pointed at another unit.
    m_params = new TBlockBinding(this, kD94ParamLayout, D94Requests(),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    connect(btnGet, &QPushButton::clicked, this, [this] { m_params->Get(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { onSet(); });
    connect(btnParse, &QPushButton::clicked, this, [this] { onParse(); });
    connect(btnNonLinear, &QPushButton::clicked, this, [this] { onLinearDpd(); });
    connect(btnTessaly, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 0); });
    // Parse starts the device's own parse of its input (it carries no setting); the precorrection
    // button reads the parameters and hands over to the precorrection dialog.
    for (QPushButton *get : {btnGet, btnParse, btnNonLinear})
        DeclareControl(get, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    // The same four bytes that onParse sends; a change to one needs the same change in the other.
    // The length is given because the last byte is zero and would otherwise end the string.
    DeclareReadRequests(this, {{QByteArray("\x47\x94\x01\x00", 4), 4}});
}

TfmD94::~TfmD94() = default;

void TfmD94::InitUI()
{
    // Looks for a label first, then for any button, which in Qt covers check boxes as well as push
    // buttons. A name that matches neither is skipped silently, so a misspelt name shows only as a
    // missing caption.
    auto caption = [this](const char *name, const char *text) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(QString::fromUtf8(text));
        else if (auto *button = findChild<QAbstractButton *>(QLatin1String(name)))
            button->setText(QString::fromUtf8(text));
    };
    caption("lblfrequency", "Frequency");
    caption("chkSpecInvert", "Spectrum Invert");
    caption("chkDPD_Enable", "Linear DPD Enable");
    caption("chkOutputEnable", "IP Output Enable");
    caption("lblRfLevel", "Output Level");
    caption("lblInputSelect", "Input Select");
    caption("lblBitrate", "Bit Rate ");
    caption("btnGet", "Get");
    caption("btnSet", "Set");
    caption("btnParse", "Parse");
    caption("btnNonLinear", "Linear DPD");
    caption("btnTessaly", "PSI/SI Editor");
    m_params->binder().Bind();
}

// Reads the unit only when it is online and the panel is active, both asked after the base class
// has handled the change. The chart starts over on every call, also when the panel is being
// deactivated.
void TfmD94::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsOnline() && IsActive())
        btnGet->click();
    Chart1->Reset();
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
}

// Sends no reset command of its own; it goes through the Get button to read the unit's parameters
// again.
void TfmD94::FactorySetting()
{
    btnGet->click();
}

// Collects the controls into a block first; if a text does not convert, nothing is sent and the
// kept block stays as it was.
void TfmD94::onSet()
{
    QByteArray block;
    if (!GuardConversion([&] { block = m_params->Collect(); }, this))
        return;
    // The unit may take up to 3 s to echo the block: a job with the progress form, whose work holds
    // copies only. The block is the unit's once it went; a write it did not echo is told as such.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    RunWritesInTurnJobAndTell(
        this, QStringLiteral("Writing the parameters"),
        TJobWrites{ip, port, QStringLiteral("Set"), QStringLiteral("the parameters")},
        {{QStringLiteral("parameters"),
          [ip, port, requests = m_params->requests(), block] {
              // Only Ok counts as written. This step uses its own copies and never touches the
              // panel; the step after it does, and it stores the block captured here, so edits
              // made while the write runs do not slip into the kept values.
              return WriteDeviceBlock(ip, port, requests, block) == BlockExchangeResult::Ok;
          },
          [this, block] { m_params->setKept(block); }}});
}

void TfmD94::PollStatus()
{
    if (GetDeviceIp().isEmpty())
        return;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // The first function does the reading and captures only the address and port; the second one
    // touches the widgets. The busy flag is shared, so a poll still under way can hold it after
    // the panel is gone.
    PollOffGuiThread<QByteArray>(
        this, m_pollBusy,
        [ip, port] {
            // showStatus indexes bytes 0 to 7 without a check, so this block must be at least 8
            // bytes long, also when the read fails.
            QByteArray status(kD94StatusSize, '\0');
            const QByteArray request("\x47\x94\x05", 3);
            if (ReadDeviceBlock(ip, port, {reinterpret_cast<const std::uint8_t *>(request.constData()), 3},
                                {reinterpret_cast<std::uint8_t *>(status.data()), std::size_t(status.size())},
                                kD94StatusTimeoutMs) != BlockExchangeResult::Ok)
                status.fill('\0'); // no reply: lamps red, rate 0
            return status;
        },
        [this](const QByteArray &status) { showStatus(status); });
}

// Bytes 0 to 3 hold the rate and bytes 4 to 7 the lamps, in the order of the array below. Only the
// value 1 gives green; any other value gives red.
void TfmD94::showStatus(const QByteArray &status)
{
    TYesNoShape *lamps[] = {shaASI1, shaASI2, shaSMPTE1, shaSMPTE2};
    for (int i = 0; i < 4; ++i)
        lamps[i]->setLamp(status[4 + i] == 1 ? LampColour::Green : LampColour::Red);
    // The rate is least significant byte first, so the loop runs from byte 3 down. Bytes 1A 4C 00
    // 00 give 0x4C1A, which is 19482, and the chart gets 19.482. Without quint8 a byte of 0x80 or
    // more could be sign-extended and spoil the higher bits.
    std::uint32_t kbits = 0;
    for (int i = 3; i >= 0; --i)
        kbits = kbits << 8 | quint8(status[i]);
    edtBitrate->setText(UnitsToDecimal(kbits, 3) + QStringLiteral("Mbps"));
    // A failed poll arrives as zeros and still adds a sample, so the curve drops to 0 instead of
    // pausing.
    Chart1->AddSample({double(kbits) * 0.001});
}

// Sends the request directly rather than as a background job, then hands the job number from the
// reply to the progress display.
void TfmD94::onParse()
{
    const QByteArray request("\x47\x94\x01\x00", 4);
    QByteArray reply(1024, '\0');
    const int got = SendRequestEx(GetDeviceIp(), GetDevicePort(),
                                  {reinterpret_cast<const std::uint8_t *>(request.constData()), 4},
                                  {reinterpret_cast<std::uint8_t *>(reply.data()), std::size_t(reply.size())}, 1000);
    // A good reply repeats the four request bytes and then carries a four-byte job number, hence
    // the minimum of 8. The buffer starts as zeros, so without the length test a short reply could
    // pass for job 0.
    if (got < 8 || !reply.startsWith(request)) {
        ShowMessageBox(this, QStringLiteral("Parse: the device did not start the job."), QStringLiteral("Parse"),
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The job number is least significant byte first: 2A 01 00 00 gives 0x12A, or 298. Each byte
    // is widened to unsigned 32 bits before shifting, so a top byte of 0x80 or more does not run
    // into a sign bit.
    const std::uint32_t jobId = std::uint32_t(quint8(reply[4])) | std::uint32_t(quint8(reply[5])) << 8 |
                                std::uint32_t(quint8(reply[6])) << 16 | std::uint32_t(quint8(reply[7])) << 24;
    ShowJobProgress(btnParse, jobId, GetDeviceIp(), GetDevicePort());
}

// The spectrum inversion value comes from the kept parameter block, not from the check box; quint8
// keeps it within 0 to 255 where char is signed.
void TfmD94::onLinearDpd()
{
    btnGet->click();
    ShowLinearPrecorrection(GetDeviceIp(), GetDevicePort(), kD94DeviceType,
                            quint8(m_params->kept()[kD94SpecInvertOffset]), 1);
}

void TfmD94::report(const QString &text)
{
    ReportDeviceFailure(text);
}

// Returns a raw pointer. With a null owner no Qt parent will delete the panel, so the caller has
// to.
TfmDev *CreateTfmD94(QWidget *owner)
{
    return new TfmD94(owner);
}

} // namespace orvik
