// The NIT, pass-through, TOT/TDT and hidden NIT pages of the ISDB-T remultiplexer panel.

#include "editors/nit/local_time_offset_frame.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/nit/tfm_region_and_date_time.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/core/d89_exchange.h"
#include "panels/d89/d89_isdbt_remux_panel.h"
#include "panels/d89/d89_nit_frame.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

// Passed to the query in the Get branch of btnTotGetClick, which runs straight in the click
// handler and not in a device job.
constexpr int kD89TotReadTimeoutMs = 1000;
// The length of an MPEG transport stream packet. fmNIT1btnSendClick both counts and slices with
// it, so the two uses must stay the same.
constexpr int kD89NitPacketSize = 188;
constexpr int kD89NitDatagramTimeoutMs = 1000;

// Hands over the array's own pointer and size without copying, so the array has to outlive the
// call that uses the result. A temporary passed inside the call expression does, since it lives
// until the full expression ends.
ConstBytes D89PageBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())};
}

// Takes the caption before the text, the reverse of ShowMessageBox. Both are QString, so a swapped
// pair would compile unnoticed.
void D89PageMessage(QWidget *parent, const QString &caption, const QString &text)
{
    ShowMessageBox(parent, text, caption, QMessageBox::Ok, QMessageBox::Warning);
}

// The way from the list to the device, used by passSetClick; D89PassItemOf is the way back. A
// field added to one has to be added to the other, or a Get followed by a Set would lose it.
TD89PassEntry D89PassEntryOf(const TTransparentTransmitItem &item)
{
    TD89PassEntry entry;
    entry.inputChannel = item.inputChannel;
    entry.layer = int(item.outputLayer);
    entry.output = item.outputChannel;
    entry.oldPid = item.oldPid;
    entry.newPid = item.newPid;
    return entry;
}

// Narrows the channel to 8 bits and the PIDs to 16, so the entry's values must already fit. A
// 13-bit PID, at most 8191, does; an input channel of 300 would turn into 44.
TTransparentTransmitItem D89PassItemOf(const TD89PassEntry &entry)
{
    TTransparentTransmitItem item;
    item.inputChannel = std::uint8_t(entry.inputChannel);
    item.outputLayer = std::uint32_t(entry.layer);
    item.outputChannel = entry.output;
    item.oldPid = std::uint16_t(entry.oldPid);
    item.newPid = std::uint16_t(entry.newPid);
    return item;
}

} // namespace

// Creates the widgets and connects the page's own buttons. The frames get their texts, address
// callbacks and targets later from initOtherPages, which dereferences the pointers set here and so
// has to run after this.
QWidget *TfmD89::buildTotPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsTotTdt"));
    auto *outputs = new QTabWidget(page);
    outputs->setObjectName(QStringLiteral("pgTotOutputs"));

    auto *out1 = new QWidget;
    fmRegionAndDateTime1 = new TfmRegionAndDateTime(out1);
    fmRegionAndDateTime1->setObjectName(QStringLiteral("fmRegionAndDateTime1"));
    fmLocal_time_offse_frame1 = new TfmLocal_time_offse_frame(out1);
    fmLocal_time_offse_frame1->setObjectName(QStringLiteral("fmLocal_time_offse_frame1"));
    auto *out1Layout = new QVBoxLayout(out1);
    out1Layout->addWidget(fmRegionAndDateTime1);
    out1Layout->addWidget(fmLocal_time_offse_frame1);
    outputs->addTab(out1, QStringLiteral("Out1"));

    auto *out2 = new QWidget;
    fmLocal_time_offse_frame2 = new TfmLocal_time_offse_frame(out2);
    fmLocal_time_offse_frame2->setObjectName(QStringLiteral("fmLocal_time_offse_frame2"));
    fmRegionAndDateTime2 = new TfmRegionAndDateTime(out2);
    fmRegionAndDateTime2->setObjectName(QStringLiteral("fmRegionAndDateTime2"));
    // The time is read into and sent from the pickers of output 1 alone, so this second set stays
    // out of sight. An explicit hide also holds when the parent page is shown.
    fmRegionAndDateTime2->hide();
    auto *out2Layout = new QVBoxLayout(out2);
    out2Layout->addWidget(fmLocal_time_offse_frame2);
    out2Layout->addWidget(fmRegionAndDateTime2);
    outputs->addTab(out2, QStringLiteral("Out2"));
    outputs->setCurrentIndex(0);

    btnTotGet = new QPushButton(QStringLiteral("Get"), page);
    btnTotGet->setObjectName(QStringLiteral("btnTotGet"));
    btnTotSet = new QPushButton(QStringLiteral("Set"), page);
    btnTotSet->setObjectName(QStringLiteral("btnTotSet"));
    DeclareControl(btnTotGet, DeviceButtonRole::Reads);
    DeclareControl(btnTotSet, DeviceButtonRole::Writes);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTotGet);
    buttons->addWidget(btnTotSet);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(outputs);
    layout->addLayout(buttons);
    // One handler serves both buttons. The lambdas fix its argument: connected directly,
    // clicked(bool) would pass its checked state, which is false for these plain buttons, and Set
    // would run as a Get.
    connect(btnTotGet, &QPushButton::clicked, this, [this] { btnTotGetClick(false); });
    connect(btnTotSet, &QPushButton::clicked, this, [this] { btnTotGetClick(true); });
    return page;
}

// Gives the frames of the side pages their texts, callbacks and connections. The frames must exist
// by now, as each pointer is used without a check.
void TfmD89::initOtherPages()
{
    // The callbacks ask the panel at each call and do not store an address, so a frame follows the
    // panel when it is bound to another unit.
    const auto ip = [this] { return GetDeviceIp(); };
    const auto port = [this] { return GetDevicePort(); };
    for (int out = 0; out < kD89Outputs; ++out) {
        // The output's index, 0 or 1, is also the selector with which the NIT frame reads and
        // writes its block.
        nitFrames[out]->selector = out;
        nitFrames[out]->OnGetIp = ip;
        nitFrames[out]->OnGetPort = port;
        nitFrames[out]->InitUI();
    }

    fmD89TransparentTransmit1->InitTexts();
    fmD89TransparentTransmit1->OnEditItem = [this](TTransparentTransmitItem &item) { return EditPassItem(item); };
    // Unique connections let this method run again without adding a second one, which would make a
    // single click read or write the table twice.
    connect(fmD89TransparentTransmit1->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmD89::passGetClick, Qt::UniqueConnection);
    connect(fmD89TransparentTransmit1->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmD89::passSetClick, Qt::UniqueConnection);

    for (TfmRegionAndDateTime *frame : {fmRegionAndDateTime1, fmRegionAndDateTime2}) {
        frame->InitUI();
        // Only the date and time are the device's.
        for (QWidget *w : std::initializer_list<QWidget *>{frame->cbCountryCode, frame->cbTimeZone,
                                                           frame->lblCountryCode, frame->lblTimeZone})
            w->hide();
    }
    // Numbers the targets from zero in the order of the list below: the frame of output 1 gets
    // channel 0, that of output 2 channel 1. Reordering the list would swap them.
    int channel = 0;
    for (TfmLocal_time_offse_frame *frame : {fmLocal_time_offse_frame1, fmLocal_time_offse_frame2}) {
        frame->InitTexts();
        frame->OnGetIp = ip;
        frame->OnGetPort = port;
        frame->Target.channel = quint32(channel++);
        frame->Target.type = quint8(kD89DeviceType);
    }

    fmNIT1->InitTexts();
    fmNIT1->rbToCh1->hide();
    fmNIT1->rbToCh2->hide();
    // The packets go to this device, not to a four-output multiplexer.
    QObject::disconnect(fmNIT1->btnSend, &QAbstractButton::clicked, fmNIT1, nullptr);
    // The receiver here is the panel, so the disconnect above, limited to fmNIT1 as receiver,
    // leaves this connection alone when the method runs again. Without that disconnect a click
    // would also run the frame's own handler.
    connect(fmNIT1->btnSend, &QAbstractButton::clicked, this, &TfmD89::fmNIT1btnSendClick, Qt::UniqueConnection);
}

// ---- Pass-through table -------------------------------------------------------------------------

bool TfmD89::EditPassItem(TTransparentTransmitItem &item)
{
    // Adapts the shared dialog to this device before showing it. The pass-through list calls this
    // through OnEditItem, and the dialog's result goes back to it unchanged.
    TfrmD89TransparentTransmitTpl dialog(window());
    dialog.InitTexts();
    dialog.setWindowTitle(QStringLiteral("Transparent Transport Pass"));
    dialog.lblInput->setText(QStringLiteral("Source"));
    dialog.lblOutput->setEnabled(true);
    dialog.edtOutChId->setEnabled(true);
    // An output that the combo box does not offer makes findData return -1, which leaves the box
    // with nothing selected.
    dialog.edtOutChId->setCurrentIndex(dialog.edtOutChId->findData(item.outputChannel));
    dialog.lblInputRange->setText(QStringLiteral("1..12"));
    // The enforced range for the twelve input channels. The label above is plain text, so both
    // have to change together.
    dialog.SetInputChannelLimits(1, 12);
    return dialog.Execute(item);
}

std::optional<std::vector<TD89PassEntry>> TfmD89::ReadPassTable()
{
    // An entry a request, each waiting for its answer: a job with the progress form, whose Cancel
    // (told by the runner) leaves the list as it was.
    const TDeviceJobResult<std::optional<std::vector<TD89PassEntry>>> job =
        RunDeviceJob<std::optional<std::vector<TD89PassEntry>>>(
            this, QStringLiteral("Reading the pass-through table"),
            [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &) { return ReadD89PassTable(ip, port); });
    // Two levels are unpacked: the outer one is empty when the job was not Done, the inner one
    // when the table did not come whole. The caller sees nothing in both cases, while an empty
    // vector is a table that was read and has no entries.
    if (!job)
        return std::nullopt;
    return *job;
}

// True when the whole table was written. Failures of the writes themselves are told here, so a
// caller needs no message of its own for them.
bool TfmD89::WritePassTable(const std::vector<TD89PassEntry> &entries)
{
    // An entry a datagram, each after the unit's echo of the one before: a job with the progress
    // form, whose Cancel sends nothing more. A job that did not end by itself was told by the runner.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // Refuses without a message, before any job starts; passSetClick has already told the operator
    // about a list that is too long.
    if (entries.size() > size_t(kD89MaxPassEntries))
        return false;
    const TJobWrites writing{ip, port, QString(), QStringLiteral("part of the table")};
    // The work captures copies of the address and the entries, so it does not touch the panel's
    // widgets while it runs.
    const TDeviceJobResult<std::optional<TWritesInTurn>> job = RunDeviceJob<std::optional<TWritesInTurn>>(
        this, QStringLiteral("Writing the pass-through table"), writing,
        [ip, port, entries](TDeviceJobState &) { return WriteD89PassTable(ip, port, entries); });
    if (!job || !*job)
        return false;
    const TWritesInTurn &writes = **job;
    TellWritesInTurn(writes, ip, port, QStringLiteral("Transparent Transmit"));
    return writes.complete();
}

void TfmD89::passGetClick()
{
    const auto entries = ReadPassTable();
    if (!entries)
        return; // the table did not come whole: the list stays as it was
    // Records which unit the list came from, which passSetClick checks before it sends. It has to
    // stay behind the early return: marking the list after a failed read would let an old list
    // replace the device's table.
    m_passRead->Filled(BoundUnit());
    NoteDeviceRead();
    // AddItem appends, so without the clear a second Get would show the entries twice.
    fmD89TransparentTransmit1->lvTransparentTransmit->clear();
    for (const TD89PassEntry &entry : *entries)
        fmD89TransparentTransmit1->AddItem(D89PassItemOf(entry));
}

// The list replaces the device's table: it goes only once the table was read from the bound device.
void TfmD89::passSetClick()
{
    if (!GuardConversion(
            [this] {
                RequireFilled({m_passRead}, BoundUnit(), fmD89TransparentTransmit1,
                              QStringLiteral("Transparent Transmit"));
            },
            this))
        return;
    const QList<TTransparentTransmitItem> items = fmD89TransparentTransmit1->Items();
    // Checked before anything is converted or sent, so a list that is too long leaves the device's
    // table untouched.
    if (items.size() > kD89MaxPassEntries) {
        D89PageMessage(this, QStringLiteral("Transparent Transmit"),
                       QStringLiteral("The device holds at most %1 pass-through entries (the list has %2).")
                           .arg(kD89MaxPassEntries)
                           .arg(items.size()));
        return;
    }
    std::vector<TD89PassEntry> entries;
    for (const TTransparentTransmitItem &item : items)
        entries.push_back(D89PassEntryOf(item));
    WritePassTable(entries);
}

// ---- TOT/TDT ------------------------------------------------------------------------------------

void TfmD89::btnTotGetClick(bool set)
{
    // With set true it writes the time and both offset lists and returns; otherwise it reads the
    // time and then has both offset frames read theirs.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    if (set) {
        // The time and the offset lists replace the device's: the Set waits until all were read from it.
        if (!GuardConversion(
                [&] {
                    // Three checks, because the time is kept for the bound unit while each offset
                    // list is kept for its own frame's target. The first one that refuses ends the
                    // Set before any step is built.
                    RequireFilled({m_totTimeRead}, BoundUnit(), btnTotSet, QStringLiteral("TOT  TDT"));
                    RequireFilled({fmLocal_time_offse_frame1->kept()}, fmLocal_time_offse_frame1->target(), btnTotSet,
                                  QStringLiteral("TOT  TDT"));
                    RequireFilled({fmLocal_time_offse_frame2->kept()}, fmLocal_time_offse_frame2->target(), btnTotSet,
                                  QStringLiteral("TOT  TDT"));
                },
                this))
            return;
        // The time, then each output's offsets country by country, each only once the one before was
        // echoed, each waiting for its echo: a job with the progress form and Cancel, whose steps hold
        // only the bytes collected here.
        const QByteArray time =
            EncodeD89TotTime(QDateTime(fmRegionAndDateTime1->dtpDate->date(), fmRegionAndDateTime1->dtpTime->time()));
        TWriteSteps steps{{QStringLiteral("time"), [ip, port, time] {
                               return SendHeaderAndDataEcho(ip, port, D89PageBytes(QByteArray("\x47\x89\x27", 3)),
                                                            D89PageBytes(time));
                           }}};
        for (const TWriteStep &step : fmLocal_time_offse_frame1->CountrySteps(QStringLiteral("local time offsets of output 1")))
            steps.push_back(step);
        for (const TWriteStep &step : fmLocal_time_offse_frame2->CountrySteps(QStringLiteral("local time offsets of output 2")))
            steps.push_back(step);
        RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the time and local time offsets"),
                                  {ip, port, QString(), QStringLiteral("part of the time and offsets")}, steps,
                                  QStringLiteral("TOT  TDT"));
        return;
    }
    // Sized before the query, which fills it in place; carried then tells how many bytes the reply
    // really brought.
    QByteArray bytes(kD89TotTimeSize, '\0');
    int carried = 0;
    const QByteArray request("\x47\x89\x26", 3);
    // A short reply counts as no answer. Otherwise the zeros left at the end of the buffer would
    // be decoded as part of the time.
    const bool answered =
        QueryPayloadEcho(ip, port, D89PageBytes(request),
                         MutableBytes(reinterpret_cast<std::uint8_t *>(bytes.data()), size_t(bytes.size())),
                         kD89TotReadTimeoutMs, &carried)
        && carried >= kD89TotTimeSize;
    // No usable reply leaves the pickers; a time that is not real is reported and changes nothing.
    if (answered) {
        const std::optional<QDateTime> time = DecodeD89TotTime(bytes);
        if (!time) {
            D89PageMessage(this, QStringLiteral("TOT  TDT"),
                           QStringLiteral("The device's time is not a real date and time (%1).")
                               .arg(QString::fromLatin1(bytes.toHex(' '))));
            // Leaves before the offset lists are read as well. A missing reply, by contrast, skips
            // the pickers and still goes on to the offsets.
            return;
        }
        fmRegionAndDateTime1->dtpDate->setDate(time->date());
        fmRegionAndDateTime1->dtpTime->setTime(time->time());
        // Set after the pickers hold a real time from this unit; the Set branch depends on it.
        m_totTimeRead->Filled(BoundUnit());
        NoteDeviceRead();
    }
    // Clicks the frames' own Get buttons, so each list is read by its frame's handler. A disabled
    // button would ignore the click.
    RunStepsAsOneRequest({[this] { fmLocal_time_offse_frame1->btnNit1Get->click(); },
                          [this] { fmLocal_time_offse_frame2->btnNit1Get->click(); }});
}

// ---- Hidden NIT page ----------------------------------------------------------------------------

void TfmD89::fmNIT1btnSendClick()
{
    // Comes first, so a refused send builds no packets.
    if (!m_typedNit->Require(fmNIT1->btnSend))
        return;
    const QByteArray packets = fmNIT1->BuildNitPackets();
    // Counts whole packets: 376 bytes give 2. Without any packets the loop below adds no steps.
    const int count = int(packets.size() / kD89NitPacketSize);
    // Packet by packet, each only once the one before was echoed.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    TWriteSteps steps;
    for (int k = 0; k < count; ++k) {
        // The explicit length of 7 is needed because the header contains zero bytes: taken as a C
        // string it would end after the first four.
        QByteArray datagram("\x47\x89\x13\x01\x00\x10\x00", 7);
        // Count and index go low byte first, so a count of 300 is sent as 0x2C 0x01. The index
        // starts at 0, while the step's caption starts at 1. With the 188 packet bytes each
        // datagram is 7 + 2 + 2 + 1 + 188 = 200 bytes long.
        datagram.append(char(count & 0xFF)).append(char((count >> 8) & 0xFF));
        datagram.append(char(k & 0xFF)).append(char((k >> 8) & 0xFF));
        datagram.append('\x01');
        datagram.append(packets.mid(qsizetype(k) * kD89NitPacketSize, kD89NitPacketSize));
        // SendRequest takes a writable buffer, so each step owns a copy of its datagram and the
        // lambda is mutable. A negative result counts as a failed step, which stops the packets
        // after it.
        steps.push_back({QStringLiteral("NIT packet %1 of %2").arg(k + 1).arg(count), [ip, port, datagram]() mutable {
                             return SendRequest(ip, port,
                                                MutableBytes(reinterpret_cast<std::uint8_t *>(datagram.data()),
                                                             size_t(datagram.size())),
                                                int(datagram.size()), kD89NitDatagramTimeoutMs)
                                    >= 0;
                         }});
    }
    // A packet a datagram, each waiting for its echo: a job with the progress form and Cancel.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Sending the NIT"), {ip, port, QString(), QStringLiteral("part of the NIT")},
                              steps, QStringLiteral("NIT"));
}

} // namespace orvik
