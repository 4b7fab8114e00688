/*
 * Serves two pages that move pass-through tables to and from the decoder. The PID page is a
 * profile of request builders and a decoder handed to a shared base page, which runs them. The
 * ISDB page runs its own transfer: Get asks for one record per request, fills the rows once the
 * list has ended properly, and marks them with the address they came from. Set checks the rows and
 * that mark, then sends a clear followed by the records in order. Get and Set share one request
 * builder and one eight-byte record layout, so the two must change together.
 */
#include "panels/d78/d78_pass_pages.h"

#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/core/d78_blocks.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/pid_lists.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <span>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD78PassWrite = 0x4A;
constexpr int kD78PassRead = 0x4B;
constexpr int kD78IsdbPassCommand = 0x58;
constexpr int kD78IsdbWireSize = 8;

// "entry 1", "entry 2", ... "entry 9" as "entries 1 to 9"; other names as they are.
QStringList EntryRanges(const QStringList &names)
{
    // Consecutive numbers extend a run from first to last, and a gap or another name ends it:
    // clear, entry 1, entry 2, entry 3, entry 5 becomes clear, entries 1 to 3, entry 5. A negative
    // first means that no run is open.
    const QString prefix = QStringLiteral("entry ");
    QStringList out;
    int first = -1;
    int last = -1;
    const auto close = [&] {
        if (first < 0)
            return;
        out << (first == last ? prefix + QString::number(first)
                              : QStringLiteral("entries %1 to %2").arg(first).arg(last));
        first = last = -1;
    };
    for (const QString &name : names) {
        bool number = false;
        const int n = name.startsWith(prefix) ? name.mid(prefix.size()).toInt(&number) : 0;
        // A name without the prefix, or with a tail that is not a number, closes the open run
        // before it is copied, which keeps the output in the order of the input.
        if (!number) {
            close();
            out << name;
            continue;
        }
        if (first >= 0 && n != last + 1)
            close();
        if (first < 0)
            first = n;
        last = n;
    }
    // The last run has no later name to end it, so it would be lost without this call.
    close();
    return out;
}

QByteArray D78IsdbPassRequest(int direction, quint32 index)
{
    // Direction 0 asks for an entry and 1 writes one. The index follows low byte first: 2339,
    // which is 0x0923, goes out as 23 09 00 00.
    QByteArray request = D78Request(kD78IsdbPassCommand, QByteArray(1, char(direction)));
    for (int i = 0; i < 4; ++i)
        request += char(index >> (8 * i));
    return request;
}

// ---- PID Pass -----------------------------------------------------------------------------------

TPidPassProfile D78PidPassProfile()
{
    TPidPassProfile profile;
    profile.channels = TfmD78PidPass::kChannels;
    profile.inputRange = QStringLiteral("1..3");
    profile.readRequest = [](int ch) { return D78Request(kD78PassRead, QByteArray(1, char(ch))); };
    profile.writeRequest = [](int ch, const std::vector<PidPassEntry> &entries) {
        // The channel byte is followed by the number of entries, then by the encoded entries
        // themselves.
        return D78Request(kD78PassWrite, QByteArray(1, char(ch)) + char(entries.size())) + EncodePidPassEntries(entries);
    };
    profile.decode = [](QByteArrayView reply, const QByteArray &request, int ch) -> std::optional<DA0PidPassChannel> {
        // The reply must open with the same three bytes as the request, 47 78 4B. Anything else
        // yields no table instead of being decoded as one.
        if (!reply.startsWith(QByteArrayView(request).first(3)))
            return std::nullopt;
        return DecodePidPassEntries(reply, ch);
    };
    return profile;
}

} // namespace

TfmD78PidPass::TfmD78PidPass(QWidget *parent) : TPidPassPage(D78PidPassProfile(), parent)
{
    setObjectName(QStringLiteral("fmD78PidPass"));
    DeclareControl(btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    // Each input's table is read with the input: 47 78 4B <input>.
    DeclareReadRequests(this, {{QByteArray("\x47\x78\x4b", 3), 4}});
}

// ---- ISDB pass-through --------------------------------------------------------------------------

TfmD78IsdbPass::TfmD78IsdbPass(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmD78IsdbPass"));
    fmIsdbTransparentTransmit1 = new TfmIsdbTransparentTransmit(this);
    fmIsdbTransparentTransmit1->setObjectName(QStringLiteral("fmIsdbTransparentTransmit1"));
    // The frame is given the same limit at which Get stops asking and above which Set refuses.
    fmIsdbTransparentTransmit1->setMaxItems(kMaxEntries);
    (new QVBoxLayout(this))->addWidget(fmIsdbTransparentTransmit1);
    connect(fmIsdbTransparentTransmit1->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { btnGetClick(); });
    connect(fmIsdbTransparentTransmit1->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { btnSetClick(); });
    DeclareControl(fmIsdbTransparentTransmit1->btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(fmIsdbTransparentTransmit1->btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    // The list is read entry by entry: 47 78 58 00 <index, 4 bytes>.
    DeclareReadRequests(this, {{QByteArray("\x47\x78\x58\x00", 4), 8}});
    // Bound to another device: the rows read from the one left behind go.
    m_readFrom = new TKeptItem(this, QStringLiteral("ISDB pass-through list"),
                               [this] { fmIsdbTransparentTransmit1->lvTransparentTransmit->clear(); });
    DeclareControl(fmIsdbTransparentTransmit1->btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(fmIsdbTransparentTransmit1->btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
}

void TfmD78IsdbPass::InitTexts()
{
    fmIsdbTransparentTransmit1->InitTexts();
    // The callback is installed here and not in the constructor, so InitTexts must have run before
    // Add or Modify can reach this page's dialog.
    fmIsdbTransparentTransmit1->OnEditItem = [this](TTransparentTransmitItem &item) {
        return D78EditIsdbPassItem(item);
    };
}

QString TfmD78IsdbPass::ip() const
{
    // With no getter set, the address is empty and the port below is 0.
    return m_address.ip ? m_address.ip() : QString();
}

int TfmD78IsdbPass::port() const
{
    return m_address.port ? m_address.port() : 0;
}

void TfmD78IsdbPass::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

bool TfmD78IsdbPass::D78EditIsdbPassItem(TTransparentTransmitItem &item)
{
    TfrmIsdbTransparentTransmitTpl dialog(this);
    dialog.InitTexts();
    dialog.setWindowTitle(QStringLiteral("Transparent Transport Pass"));
    dialog.lblInput->setText(QStringLiteral("Source"));
    if (dialog.lblOutput)
        dialog.lblOutput->setEnabled(true);
    dialog.edtOutChId->setEnabled(true);
    dialog.lblInputRange->setText(QStringLiteral("1..12"));
    // These limits belong to the dialog alone. Get builds rows from whatever bytes arrive, so Set
    // makes its own, wider checks before it sends.
    dialog.SetInputChannelLimits(1, 12);
    return dialog.Execute(item);
}

void TfmD78IsdbPass::btnGetClick()
{
    // An entry a request, thousands of them, each waiting for its answer: a job with the progress
    // form, whose Cancel (told by the runner) changes nothing.
    struct Read
    {
        QList<TTransparentTransmitItem> items;
        QString stop;
        bool silent = false;
    };
    // The address and time-out are copied when the job is made, so its requests share one target
    // even if the getters answer differently later.
    const TDeviceJobResult<Read> job = RunDeviceJob<Read>(
        this, QStringLiteral("Reading the pass-through list"),
        [ip = ip(), port = port(), timeoutMs = m_timeoutMs](TDeviceJobState &state) {
            Read read;
            // A full table ends at this bound, without a reply that says there is no more.
            for (int index = 0; index < kMaxEntries && !state.Cancelled(); ++index) {
                state.Step(index, 0);
                const auto reply = D78QueryAny(ip, port, D78IsdbPassRequest(0, quint32(index)), 3, 5 + kD78IsdbWireSize,
                                               timeoutMs);
                if (!reply) {
                    // Silence at the first index means the device never answered, which gets its
                    // own message. Later silence is a cut list: the index counts from 0, so a
                    // failure at 7 reads as entry 7 after 7 entries.
                    read.silent = index == 0;
                    read.stop = QStringLiteral("entry %1 got no answer").arg(index);
                    break;
                }
                // Five bytes stand before the record. A reply with nothing after them leaves stop
                // empty, so the list counts as whole. At index 0 that gives an empty list, which
                // clears the rows and still lets Set go ahead.
                if (reply->size() <= 5)
                    break; // the device has no more
                if (reply->size() < 5 + kD78IsdbWireSize) {
                    read.stop = QStringLiteral("the reply to entry %1 was short").arg(index);
                    break;
                }
                const QByteArrayView wire = QByteArrayView(*reply).sliced(5, kD78IsdbWireSize);
                TTransparentTransmitItem item;
                // Channel and layer travel as one less than shown. The channel is cast back to a
                // byte, so 11 becomes 12 but 255 wraps to 0, a value Set refuses. The layer is
                // widened before the addition and can reach 256.
                item.inputChannel = std::uint8_t(std::uint8_t(wire[0]) + 1);
                item.outputLayer = std::uint8_t(wire[1]) + 1u;
                item.outputChannel = std::uint8_t(wire[2]);
                // PIDs arrive low byte first: 34 12 gives 0x1234. Byte 3 is not read here, and Set
                // writes it as zero.
                item.oldPid = std::uint16_t(std::uint8_t(wire[4]) | std::uint8_t(wire[5]) << 8);
                item.newPid = std::uint16_t(std::uint8_t(wire[6]) | std::uint8_t(wire[7]) << 8);
                read.items.append(item);
            }
            return read;
        });
    if (!job)
        return;
    // Tested before stop, because a silent first request sets both and the plainer message should
    // win.
    if (job->silent) {
        report(QStringLiteral("ISDB pass-through: no answer from the device; the list was not changed"));
        return;
    }
    const QList<TTransparentTransmitItem> &items = job->items;
    const QString &stop = job->stop;
    // A list that did not arrive whole replaces nothing: Set would restart the device's table with
    // only the entries read before the cut.
    if (!stop.isEmpty()) {
        report(QStringLiteral("ISDB pass-through: %1 after %2 entries; the list was not changed").arg(stop).arg(items.size()));
        return;
    }
    fmIsdbTransparentTransmit1->lvTransparentTransmit->clear();
    for (const TTransparentTransmitItem &item : items)
        fmIsdbTransparentTransmit1->AddItem(item);
    // Set compares this mark with the current address, so it is made only once a whole list is in
    // the rows.
    m_readFrom->Filled({ip(), port(), {}});
    NoteDeviceRead(this);
}

void TfmD78IsdbPass::btnSetClick()
{
    const QList<TTransparentTransmitItem> items = fmIsdbTransparentTransmit1->Items();
    const auto refuse = [this](const QString &message) {
        ShowMessageBox(this, message, QStringLiteral("Transparent"), QMessageBox::Ok, QMessageBox::Warning);
    };
    if (items.size() > kMaxEntries) {
        refuse(QStringLiteral("The device takes at most %1 entries; the list has %2.").arg(kMaxEntries).arg(items.size()));
        return;
    }
    // The rows become records before the first datagram goes out. The write starts by clearing the
    // table, so a bad row found midway would leave the device with part of a list.
    std::vector<QByteArray> wires;
    for (int i = 0; i < items.size(); ++i) {
        const TTransparentTransmitItem &item = items[i];
        QString bad;
        // The ranges are what one byte can carry: input channel 255 is sent as 254 and layer 256
        // as 255, while the output channel is sent as it stands.
        if (item.inputChannel < 1)
            bad = QStringLiteral("input channel %1 (1 to 255)").arg(item.inputChannel);
        else if (item.outputLayer < 1 || item.outputLayer > 256)
            bad = QStringLiteral("output layer %1 (1 to 256)").arg(item.outputLayer);
        else if (item.outputChannel < 0 || item.outputChannel > 255)
            bad = QStringLiteral("output channel %1 (0 to 255)").arg(item.outputChannel);
        if (!bad.isEmpty()) {
            refuse(QStringLiteral("Row %1: the %2 does not fit its field; nothing was sent.").arg(i + 1).arg(bad));
            return;
        }
        // Channel 12, layer 1, output channel 0, old PID 0x0100 and new PID 0x0200 make the record
        // 0B 00 00 00 00 01 00 02.
        QByteArray wire(kD78IsdbWireSize, '\0');
        wire[0] = char(item.inputChannel - 1);
        wire[1] = char(item.outputLayer - 1);
        wire[2] = char(item.outputChannel);
        wire[4] = char(item.oldPid & 0xFF);
        wire[5] = char(item.oldPid >> 8);
        wire[6] = char(item.newPid & 0xFF);
        wire[7] = char(item.newPid >> 8);
        wires.push_back(wire);
    }
    // The clear wipes what the device holds, so rows from another address, or rows never read
    // whole, must not get past this point.
    if (!m_readFrom->IsFilledFor({ip(), port(), {}})) {
        refuse(QStringLiteral("The list was not read whole from this device: read the device first (Get). Nothing "
                              "was sent."));
        return;
    }
    // In turn: the clear, then every entry, each after the unit's echo of the one before (its
    // time-out waited as ever); the write stops at the first the unit does not echo.
    const QString ip = this->ip();
    const int port = this->port();
    const int timeoutMs = m_timeoutMs;
    TWriteSteps steps;
    // Index 0xFFFFFFFF with no record behind it is the clear. For an empty list it is the sole
    // step, so Set then just empties the device's table.
    steps.push_back({QStringLiteral("clear"), [ip, port, timeoutMs] {
                         return D78Send(ip, port, D78IsdbPassRequest(1, 0xFFFFFFFFu), timeoutMs);
                     }});
    for (std::size_t i = 0; i < wires.size(); ++i) {
        // Row 1 has index 0 on the wire but is named entry 1, and EntryRanges relies on that exact
        // form of name. The request is 16 bytes long: three of head, one of direction, four of
        // index and eight of record.
        const QByteArray request = D78IsdbPassRequest(1, quint32(i)) + wires[i];
        steps.push_back({QStringLiteral("entry %1").arg(i + 1),
                         [ip, port, timeoutMs, request] { return D78Send(ip, port, request, timeoutMs); }});
    }
    // An entry a datagram, thousands of them: a job with the progress form, whose Cancel sends
    // nothing more. A job that did not end by itself was told by the runner.
    const TDeviceJobResult<TWritesInTurn> turn = RunWritesInTurnJob(
        this, QStringLiteral("Writing the pass-through list"), {ip, port, QString(), QStringLiteral("part of the list")}, steps);
    if (!turn)
        return;
    TWritesInTurn writes = *turn;
    // Thousands of entries make no row to read: the entries are named as ranges.
    writes.went = EntryRanges(writes.went);
    writes.notSent = EntryRanges(writes.notSent);
    TellWritesInTurn(writes, ip, port, PageCaptionOf(this));
}

} // namespace orvik
