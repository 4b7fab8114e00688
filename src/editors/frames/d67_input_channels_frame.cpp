/*
 * Edits the settings of the twelve inputs and shows their reception status, talking to the device
 * by request and reply. The constructor makes part of each row and InitUI the rest, so InitUI has
 * to run before Get, Set or a status read does anything. A Get fills the rows, m_entriesRead and
 * m_reads; a Set lays the edits over m_entriesRead and goes ahead once m_reads covers every input
 * of the bound unit. The device lambdas hold copies of the address and requests, and the widgets
 * are touched outside them.
 */
#include "editors/frames/d67_input_channels_frame.h"

#include "editors/core/frames_tuner_units.h"
#include "editors/frames/frame_choices.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace frames;

namespace {

constexpr int kD67TimeoutMs = 500;
constexpr int kReadBufferSize = 1028;
constexpr int kStatusBufferSize = 1248;
// Full scale of the TS buffer bar; showStatus clamps the level to it.
constexpr int kBufferLevelMax = 16384;

// The columns of an input row, left to right, with the form's captions.
enum Column {
    // The values are grid columns and also indexes into kColumnCaptions, so a column added here
    // needs its caption at the same place there. ColJitter has to stay last, because the heading
    // loop ends at it.
    ColName, ColPort, ColIp, ColMulticast, ColAntiJitter, ColBitrate, ColBitrateUnit,
    ColIpLock, ColTsLock, ColOverflow, ColBuffer, ColTotal, ColValid, ColJitter
};
constexpr const char *kColumnCaptions[] = {
    "", "Port", "IP Address", "Multicast", "Anti Jitter", "Input Bitrate", "",
    "IP", "TS", "Overflow", "TS Buffer", "Total", "Valid", "Input Jitter",
};

} // namespace

// Makes the headings, the two buttons and four widgets of each row. The other pointers of a row
// stay null until InitUI, which is why the handlers test m_built first.
TfmD67Channel_cfg::TfmD67Channel_cfg(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fmD67Channel_cfg"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    for (int c = 0; c <= ColJitter; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(kColumnCaptions[c]), this), 0, c);
    // k is the device's input number, from 1, and the grid row as well, since row 0 holds the
    // headings. m_rows counts from 0, so input 1 is m_rows[0].
    for (int k = 1; k <= kD67InputCount; ++k) {
        InputRow &r = m_rows[std::size_t(k - 1)];
        // Two digits with a leading zero: input 3 gets the object name "edtPort03".
        const QString nn = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        r.lblIp = new QLabel(this);
        r.lblIp->setObjectName(QStringLiteral("lblIp") + nn);
        r.edtPort = new QLineEdit(this);
        r.edtPort->setObjectName(QStringLiteral("edtPort") + nn);
        r.edtInputBitrateset = new QLineEdit(this);
        r.edtInputBitrateset->setObjectName(QStringLiteral("edtInputBitrateset") + nn);
        r.lblInputBitrateset = new QLabel(QStringLiteral("Mbps"), this);
        r.lblInputBitrateset->setObjectName(QStringLiteral("lblInputBitrateset") + nn);
        grid->addWidget(r.lblIp, k, ColName);
        grid->addWidget(r.edtPort, k, ColPort);
        grid->addWidget(r.edtInputBitrateset, k, ColBitrate);
        grid->addWidget(r.lblInputBitrateset, k, ColBitrateUnit);
    }
    m_gridOwner = grid;

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    btnGet = new QPushButton(QStringLiteral("Get"), this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(QStringLiteral("Set"), this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    buttons->addStretch(1);
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    connect(btnGet, &QPushButton::clicked, this, &TfmD67Channel_cfg::btnGetClick);
    // btnSetClick throws ConversionError on a bad text, and an exception must not leave a Qt slot,
    // so the click runs inside GuardConversion.
    connect(btnSet, &QPushButton::clicked, this, [this] { GuardConversion([this] { btnSetClick(); }, this); });
}

void TfmD67Channel_cfg::InitUI()
{
    // A second run would lay another set of widgets over the first and leave the old ones without
    // a pointer in m_rows.
    if (m_built)
        return;
    m_built = true;
    // Bound to another device: the rows show the not-read state and Set waits for a Get again.
    new TKeptState(this, [this] {
        for (InputRow &r : m_rows) {
            r.edtPort->clear();
            r.edtInputBitrateset->clear();
            r.ipEdit->SetIP(0);
            r.chkMulticast->setChecked(false);
            // A box that was already clear emits no toggled signal, so the handler is called
            // directly to disable the address edit in either case.
            chk_multicast_enasClick(r.chkMulticast);
        }
    });
    auto *grid = m_gridOwner;
    const int lampSide = 16;
    for (int k = 1; k <= kD67InputCount; ++k) {
        InputRow &r = m_rows[std::size_t(k - 1)];
        r.lblIp->setText(QString::asprintf("IN%2.2d", k));
        r.ipEdit = new TIPEdit(this);
        // The first field is held to 224 to 239, the IPv4 multicast range; the other three take a
        // full byte.
        r.ipEdit->SetFieldRange(0, FieldRange(224, 239));
        for (int f = 1; f < 4; ++f)
            r.ipEdit->SetFieldRange(f, FieldRange(0, 255));
        // Matches the new, unchecked multicast box; chk_multicast_enasClick enables the edit
        // later.
        r.ipEdit->setEnabled(false);
        BindEditExit(r.edtPort, ExitPortRange);
        auto lamp = [&](TYesNoShape *&shape) {
            shape = new TYesNoShape(this);
            shape->setFixedSize(lampSide, lampSide);
            shape->setLamp(LampColour::Silver);
        };
        lamp(r.shapeIpLock);
        lamp(r.shapeTsLock);
        lamp(r.shapeOverflow);
        r.ggeTsBuffer = new QProgressBar(this);
        r.ggeTsBuffer->setRange(0, kBufferLevelMax);
        r.ggeTsBuffer->setValue(0);
        r.cbAntiJitter = new QComboBox(this);
        // Filled before the signal is connected, so the rows being added do not run
        // JitterModeChange.
        FillChoices(r.cbAntiJitter, D67AntiJitterModes());
        QComboBox *choice = r.cbAntiJitter;
        connect(choice, &QComboBox::currentIndexChanged, this, [this, choice] { JitterModeChange(choice); });
        r.chkMulticast = new QCheckBox(this);
        // The handler gets the box itself and finds its row by comparing pointers, so no row
        // number has to be kept with the connection.
        QCheckBox *box = r.chkMulticast;
        connect(box, &QCheckBox::toggled, this, [this, box] { chk_multicast_enasClick(box); });
        r.lblTotal = new QLabel(QStringLiteral("0"), this);
        r.lblValid = new QLabel(QStringLiteral("0"), this);
        r.lblJitter = new QLabel(QStringLiteral("0"), this);
        const std::pair<int, QWidget *> cells[] = {
            {ColIp, r.ipEdit},          {ColMulticast, r.chkMulticast}, {ColAntiJitter, r.cbAntiJitter},
            {ColIpLock, r.shapeIpLock}, {ColTsLock, r.shapeTsLock},     {ColOverflow, r.shapeOverflow},
            {ColBuffer, r.ggeTsBuffer}, {ColTotal, r.lblTotal},         {ColValid, r.lblValid},
            {ColJitter, r.lblJitter},
        };
        for (const auto &[column, widget] : cells)
            grid->addWidget(widget, k, column);
    }
}

int TfmD67Channel_cfg::exchangeWith(const QString &ip, int port, const QByteArray &request,
                                     std::vector<std::uint8_t> &buffer)
{
    // The buffer serves both ways: the request goes out from its front and the reply comes back
    // into it. Zeroing first leaves no bytes of an earlier exchange behind the request. The
    // request must not be longer than the buffer.
    std::fill(buffer.begin(), buffer.end(), 0);
    std::copy(request.begin(), request.end(), buffer.begin());
    return SendRequest(ip, port, buffer, int(request.size()), kD67TimeoutMs);
}

void TfmD67Channel_cfg::btnGetClick()
{
    if (!m_built)
        return;
    if (!m_address.isSet())
        return;
    // The inputs in turn, each waiting for its answer: a job with a step an input, whose work holds
    // only the address and the requests. The reads stop at the first input that gives no entry; what
    // came is taken on this thread once the job is Done (a Cancel, told by the runner, leaves every
    // row as it was).
    const QString ip = m_address.ip();
    const int port = m_address.port();
    // Built up front so that the job does not read m_card, and kept because each reply is decoded
    // against the request it answers.
    std::vector<QByteArray> requests;
    for (int k = 1; k <= kD67InputCount; ++k)
        requests.push_back(BuildD67ReadInputRequest(m_card, std::uint8_t(k)));
    const TDeviceJobResult<std::vector<QByteArray>> replies = RunDeviceReadsUntilSilent(
        this, QStringLiteral("Reading the inputs"), kD67InputCount,
        [ip, port, requests](int index) -> std::optional<QByteArray> {
            const QByteArray &request = requests[std::size_t(index)];
            std::vector<std::uint8_t> buffer(kReadBufferSize);
            const int length = exchangeWith(ip, port, request, buffer);
            // Silence and a reply that does not fit its request are treated alike: both give no
            // entry and end the reads.
            if (length <= 0 || !DecodeD67ReadInputReply(QByteArrayView(buffer.data(), length), request))
                return std::nullopt;
            return QByteArray(reinterpret_cast<const char *>(buffer.data()), length);
        });
    if (!replies)
        return;
    // A new record for this address, marked input by input below. If the device answers five
    // inputs and then falls silent, 6 to 12 stay unmarked and a Set is refused.
    m_reads.Begin({ip, port, {}});
    for (int k = 1; k <= kD67InputCount && std::size_t(k) <= replies->size(); ++k) {
        const auto entry = DecodeD67ReadInputReply((*replies)[std::size_t(k - 1)], requests[std::size_t(k - 1)]);
        if (!entry)
            return; // this row and the later ones keep their contents
        m_reads.Mark(k);
        m_entriesRead[std::size_t(k - 1)] = *entry;
        NoteDeviceRead(this);
        InputRow &r = m_rows[std::size_t(k - 1)];
        r.edtPort->setText(QString::number(entry->port));
        // The entry is in kbit/s and the edit in Mbit/s, hence three decimal places: 38014 stands
        // for 38.014 Mbps. btnSetClick converts back with the same 3.
        r.edtInputBitrateset->setText(UnitsText(entry->bitRateKbps, 3));
        r.ipEdit->SetIP(entry->multicastGroup);
        r.chkMulticast->setChecked(entry->multicast == 1);
        chk_multicast_enasClick(r.chkMulticast);
        SelectChoice(r.cbAntiJitter, entry->antiJitter);
    }
}

void TfmD67Channel_cfg::btnSetClick()
{
    if (!m_built || !m_address.isSet())
        return;
    // After a failed Get the rows are empty or another device's: say why nothing is written, not
    // which row to fill.
    m_reads.Require({m_address.ip(), m_address.port(), {}}, this, QStringLiteral("Input"));
    // What was read plus the edits: an anti-jitter choice showing no row goes back as read.
    std::array<TD67InputEntry, kD67InputCount> entries = m_entriesRead;
    // The edits go into the local copy, so m_entriesRead still holds the values of the last Get
    // when a text in a later row throws.
    for (int k = 1; k <= kD67InputCount; ++k) {
        const InputRow &r = m_rows[std::size_t(k - 1)];
        TD67InputEntry &entry = entries[std::size_t(k - 1)];
        entry.port = WholeFromText(r.edtPort->text());
        entry.bitRateKbps = UnitsFromText(r.edtInputBitrateset->text(), 3);
        entry.multicastGroup = r.ipEdit->GetIP();
        // The box left as the read showed it (only 1 shows checked) keeps the byte read.
        entry.multicast = decltype(entry.multicast)(
            TwoStateValue(r.chkMulticast->isChecked(), entry.multicast == 1, entry.multicast));
        entry.antiJitter = ChoiceValue(r.cbAntiJitter, entry.antiJitter);
    }
    // In turn, each input only once the unit answered the one before; the write stops at the first
    // it does not answer.
    const QString ip = m_address.ip();
    const int port = m_address.port();
    TWriteSteps steps;
    // Each step carries its own finished request, so edits made in the window while the job runs
    // do not change what is sent.
    for (int k = 1; k <= kD67InputCount; ++k)
        steps.push_back({QStringLiteral("IN%1").arg(k),
                         [ip, port, request = BuildD67WriteInputRequest(m_card, std::uint8_t(k), entries[std::size_t(k - 1)])] {
                             std::vector<std::uint8_t> buffer(kReadBufferSize);
                             // Three reply bytes or more count as an answer; a negative length, 0
                             // or 2 makes the step fail.
                             return exchangeWith(ip, port, request, buffer) >= 3;
                         }});
    // An input a datagram, each waiting for its answer: a job with the progress form and Cancel.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the inputs"), {ip, port, QString(), QStringLiteral("part of the inputs")},
                              steps, QStringLiteral("Input"));
}

void TfmD67Channel_cfg::RefreshStatus()
{
    if (!m_built || !m_address.isSet())
        return;
    // The read runs on a worker: the window never waits for the device.
    const QString ip = m_address.ip();
    const int port = m_address.port();
    const QByteArray request = BuildD67StatusRequest(m_card);
    using Status = decltype(DecodeD67StatusReply(QByteArrayView(), request));
    // Status is the decoder's own optional type. It is empty both without a reply and when the
    // reply does not decode, and then the lamps and figures stay as they are.
    PollOffGuiThread<Status>(
        this, m_statusBusy,
        [ip, port, request]() -> Status {
            std::vector<std::uint8_t> buffer(kStatusBufferSize);
            const int length = exchangeWith(ip, port, request, buffer);
            if (length <= 0)
                return std::nullopt;
            return DecodeD67StatusReply(QByteArrayView(buffer.data(), length), request);
        },
        [this, ip, port](const Status &status) {
            // The frame may have been bound to another unit while the worker waited; a late status
            // of the earlier address is dropped.
            if (status && m_address.isSet() && ip == m_address.ip() && port == m_address.port())
                showStatus(*status);
        });
}

void TfmD67Channel_cfg::showStatus(const std::array<TD67InputStatus, kD67InputCount> &status)
{
    for (int i = 0; i < kD67InputCount; ++i) {
        const TD67InputStatus &s = status[std::size_t(i)];
        InputRow &r = m_rows[std::size_t(i)];
        // Any non-zero flag lights a lamp, not just 1.
        r.shapeIpLock->setLamp(s.ipLock != 0 ? LampColour::Green : LampColour::Silver);
        r.shapeTsLock->setLamp(s.tsLock != 0 ? LampColour::Green : LampColour::Silver);
        r.shapeOverflow->setLamp(s.overflow != 0 ? LampColour::Red : LampColour::Silver);
        // QProgressBar ignores a value outside its range, so an unclamped 20000 would leave the
        // old level standing; clamped, it shows a full bar of 16384.
        r.ggeTsBuffer->setValue(int(std::min<std::uint32_t>(s.bufferLevel, kBufferLevelMax)));
        // From kbit/s to Mbit/s with two decimals: 38014 shows as 38.01.
        r.lblTotal->setText(QString::asprintf("%5.2f", s.totalKbps * 0.001));
        r.lblValid->setText(QString::asprintf("%5.2f", s.validKbps * 0.001));
        // From microseconds to milliseconds with three decimals: 1500 shows as 1.500ms.
        r.lblJitter->setText(QString::asprintf("%6.3f", s.jitterUs * 0.001) + QStringLiteral("ms"));
    }
}

void TfmD67Channel_cfg::chk_multicast_enasClick(QCheckBox *box)
{
    // Only the editing is switched. The address stays in the edit while multicast is off, and a
    // Set still sends it.
    for (InputRow &r : m_rows)
        if (r.chkMulticast == box)
            r.ipEdit->setEnabled(box->isChecked());
}

void TfmD67Channel_cfg::JitterModeChange(QComboBox *choice)
{
    // Mode 1 is the one that lets the bit rate be edited. With no row selected the fallback
    // 0xFFFFFFFF comes back, which is not 1, so the edit is disabled. btnSetClick converts the
    // text of a disabled edit too, so it must still hold a number.
    const bool enabled = ChoiceValue(choice, 0xFFFFFFFF) == 1;
    for (InputRow &r : m_rows) {
        if (r.cbAntiJitter == choice) {
            r.edtInputBitrateset->setEnabled(enabled);
            r.lblInputBitrateset->setEnabled(enabled);
        }
    }
}

} // namespace orvik
