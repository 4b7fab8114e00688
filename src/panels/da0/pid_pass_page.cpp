/*
 * Shows a table of PIDs passed from input channels to outputs, edits it locally and exchanges it
 * with a device. Each list row carries its entry as item data beside the shown text, and the
 * edits, the limit check and the sending work from that data. Add, Modify, Delete and Clear touch
 * only the list. Get reads channel by channel and replaces the list, marking it as filled for the
 * bound unit; Set requires that mark and then sends a table for every channel of the profile. The
 * profile supplies the channel count and the request and decode functions, so the page itself
 * knows no packet layout.
 */
#include "panels/da0/pid_pass_page.h"

#include "editors/programs/transparent_transmit_dialogs.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/read_requests.h"

#include <QtCore/QDebug>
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

constexpr int kPidPassReplyRoom = 1024;
// The four roles sit on column 0 of a row and hold the entry as numbers, so nothing has to be
// parsed back from the displayed text.
constexpr int kPidPassChannelRole = Qt::UserRole + 1;
constexpr int kPidPassOutputRole = Qt::UserRole + 2;
constexpr int kPidPassInputPidRole = Qt::UserRole + 3;
constexpr int kPidPassOutputPidRole = Qt::UserRole + 4;

QPushButton *pidPassButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = MakeNamed<QPushButton>(parent, name);
    button->setText(text);
    return button;
}

// Reverses showRow: the values come back from the item data, narrowed to the entry's field widths.
// A role that was never set reads as 0, so a row has to be filled by showRow before it is used
// here.
PidPassEntry pidPassEntryOf(const QTreeWidgetItem *row)
{
    PidPassEntry e;
    e.inputChannel = std::uint8_t(row->data(0, kPidPassChannelRole).toInt());
    e.output = std::uint8_t(row->data(0, kPidPassOutputRole).toInt());
    e.inputPid = std::uint16_t(row->data(0, kPidPassInputPidRole).toInt());
    e.outputPid = std::uint16_t(row->data(0, kPidPassOutputPidRole).toInt());
    return e;
}

} // namespace

// Builds the controls and connects them. Neither the address functions nor the report function is
// set here, which is why unit() and report() test for them before calling.
TPidPassPage::TPidPassPage(TPidPassProfile profile, QWidget *parent) : QWidget(parent), m_profile(std::move(profile))
{
    lvTransparentTransmit = new QTreeWidget(this);
    lvTransparentTransmit->setObjectName(QStringLiteral("lvTransparentTransmit"));
    lvTransparentTransmit->setRootIsDecorated(false);
    lvTransparentTransmit->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Typing into a cell would change only its text, while Entries() reads the item data; rows
    // therefore change through showRow alone.
    lvTransparentTransmit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTransparentTransmit->setHeaderLabels({QStringLiteral("Input Channel"), QStringLiteral("Output Channel"),
                                            QStringLiteral("Input PID(0x)"), QStringLiteral("Output PID(0x)")});
    btnAdd = pidPassButton(this, "btnAdd", QStringLiteral("Add"));
    btnModify_TT_Table = pidPassButton(this, "btnModify_TT_Table", QStringLiteral("Modify"));
    btnDelete = pidPassButton(this, "btnDelete", QStringLiteral("Delete"));
    btnClear = pidPassButton(this, "btnClear", QStringLiteral("Clear"));
    btnGetTransparentTransmitTable = pidPassButton(this, "btnGetTransparentTransmitTable", QStringLiteral("Get"));
    btnSetTransparentTransmitTable = pidPassButton(this, "btnSetTransparentTransmitTable", QStringLiteral("Set"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvTransparentTransmit);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnModify_TT_Table, btnDelete, btnClear, btnGetTransparentTransmitTable,
                           btnSetTransparentTransmitTable})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnModify_TT_Table, &QPushButton::clicked, this, [this] { btnModify_TT_TableClick(); });
    DeclareControl(btnModify_TT_Table, DeviceButtonRole::None); // edits a row of the list
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { btnGetTransparentTransmitTableClick(); });
    connect(btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { btnSetTransparentTransmitTableClick(); });
    DeclareControl(btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    // Channel 1 serves as the sample: only the first three bytes and the length of its request are
    // declared. A profile without a read request declares none.
    if (m_profile.readRequest) { // the read of one channel's table: its header, then the channel
        const QByteArray read = m_profile.readRequest(1);
        DeclareReadRequests(this, {{read.left(3), int(read.size())}});
    }
    // The default editor is the dialog. It sits behind a function so that it can be replaced, and
    // the click handlers treat an empty function like a cancelled edit.
    m_edit = [this](const PidPassEntry *current) { return EditDialog(current); };
    // Bound to another device: the rows read from the one left behind go.
    m_read = new TKeptItem(this, QStringLiteral("PID pass-through list"), [this] { lvTransparentTransmit->clear(); });
    DeclareControl(btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
}

void TPidPassPage::InitTexts()
{
    btnAdd->setText(Text(TextId::Add));
    btnClear->setText(Text(TextId::Clear));
    btnDelete->setText(Text(TextId::Delete));
    btnGetTransparentTransmitTable->setText(Text(TextId::Get));
    btnModify_TT_Table->setText(Text(TextId::Modify));
    btnSetTransparentTransmitTable->setText(Text(TextId::Set));
}

void TPidPassPage::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

// Returns the rows in list order, across all channels; sorting them by channel is left to the
// caller.
std::vector<PidPassEntry> TPidPassPage::Entries() const
{
    std::vector<PidPassEntry> rows;
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i)
        rows.push_back(pidPassEntryOf(lvTransparentTransmit->topLevelItem(i)));
    return rows;
}

// Writes the text and the item data together. Changing one without the other would show the
// operator something different from what Set sends.
void TPidPassPage::showRow(QTreeWidgetItem *row, const PidPassEntry &entry)
{
    const QStringList texts = DA0PidPassRow(entry);
    for (int c = 0; c < texts.size(); ++c)
        row->setText(c, texts[c]);
    row->setData(0, kPidPassChannelRole, entry.inputChannel);
    row->setData(0, kPidPassOutputRole, entry.output);
    row->setData(0, kPidPassInputPidRole, entry.inputPid);
    row->setData(0, kPidPassOutputPidRole, entry.outputPid);
}

// The item is created with the list as its parent, so it lands at the end and the list owns it.
void TPidPassPage::addRow(const PidPassEntry &entry)
{
    showRow(new QTreeWidgetItem(lvTransparentTransmit), entry);
}

// Counts the rows already on the entry's input channel, leaving out the row being replaced.
// Modifying a row within a full channel therefore passes, as it counts one less than the room,
// while moving a row from channel 2 into a full channel 1 is refused with a message.
bool TPidPassPage::fits(const PidPassEntry &entry, const QTreeWidgetItem *replacing)
{
    int rows = 0;
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lvTransparentTransmit->topLevelItem(i);
        if (row != replacing && pidPassEntryOf(row).inputChannel == entry.inputChannel)
            ++rows;
    }
    if (rows < kDA0PidPassRoom)
        return true;
    ShowMessageBox(this, QStringLiteral("Input channel %1 already has %2 PIDs, the most the device takes.")
                             .arg(entry.inputChannel)
                             .arg(kDA0PidPassRoom),
                   QStringLiteral("PID Pass"), QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

std::optional<PidPassEntry> TPidPassPage::EditDialog(const PidPassEntry *current)
{
    TfrmTransparentTransmit dialog(this);
    dialog.InitTexts();
    dialog.SetInputChannelLimits(1, m_profile.channels);
    dialog.edtInChId->setText(current ? QString::number(current->inputChannel) : QStringLiteral("1"));
    // A row's output that no item carries (a mask the unit gave) shows no item, and goes back as it
    // was unless the operator picks one; a new row starts on the first item.
    dialog.edtOutChId->setCurrentIndex(current ? dialog.edtOutChId->findData(current->output) : 0);
    // Pads to four upper-case hex digits: 31 becomes 001F and 256 becomes 0100.
    const auto hex4 = [](int v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); };
    dialog.edtOldPid->setText(current ? hex4(current->inputPid) : QString());
    dialog.edtNewPid->setText(current ? hex4(current->outputPid) : QString());
    dialog.setWindowTitle(current ? QStringLiteral("Modify") : QStringLiteral("Add"));
    dialog.edtOutChId->setEnabled(m_profile.chooseOutput);
    dialog.lblInputRange->setText(m_profile.inputRange);
    // 1 is the accepted result of a Qt dialog; anything else counts as cancelled, and the callers
    // then leave the list alone.
    if (dialog.exec() != 1)
        return std::nullopt;
    const TransparentTransmitValues &values = dialog.values();
    PidPassEntry entry;
    entry.inputChannel = values.inputChannel;
    // With no output picked, a modified row keeps the one it had and a new row gets 1.
    entry.output = std::uint8_t(values.outputChannel.value_or(current ? current->output : 1));
    entry.inputPid = values.oldPid;
    entry.outputPid = values.newPid;
    return entry;
}

void TPidPassPage::btnAddClick()
{
    const auto entry = m_edit ? m_edit(nullptr) : std::nullopt;
    if (entry && fits(*entry, nullptr))
        addRow(*entry);
}

// Rewrites the current row in place, so it keeps its position in the list. The row itself goes to
// fits() so that it does not count against its own channel.
void TPidPassPage::btnModify_TT_TableClick()
{
    QTreeWidgetItem *row = lvTransparentTransmit->currentItem();
    if (!row)
        return;
    const PidPassEntry current = pidPassEntryOf(row);
    const auto entry = m_edit ? m_edit(&current) : std::nullopt;
    if (entry && fits(*entry, row))
        showRow(row, *entry);
}

// Deleting an item also takes it out of the list; with no current row the pointer is null and
// nothing happens.
void TPidPassPage::btnDeleteClick()
{
    delete lvTransparentTransmit->currentItem();
}

// Empties the rows but leaves m_read as it is, so a Set after a Get and a Clear sends an empty
// table for every channel.
void TPidPassPage::btnClearClick()
{
    lvTransparentTransmit->clear();
}

// Asks the address functions on each call, so the result follows the present binding. Without them
// it is an empty address and port 0.
TUnitPart TPidPassPage::unit() const
{
    return {m_address.ip ? m_address.ip() : QString(), m_address.port ? m_address.port() : 0, {}};
}

void TPidPassPage::btnGetTransparentTransmitTableClick()
{
    // A channel a request, each waiting for its answer: a job with the progress form, whose work holds
    // only the address and the profile's request and decode. The reads stop at the first channel that
    // does not answer; the rows change only when every channel answered (a table read in part would
    // drop the rows of the channels that did not), and a Cancel (told by the runner) changes nothing.
    struct Read
    {
        // Filled in channel order without gaps, since reading stops at the first failure: index 0
        // is channel 1.
        std::vector<DA0PidPassChannel> channels;
        int silent = 0; // the channel that did not answer, 0 when none
    };
    const TDeviceJobResult<Read> job = RunDeviceJob<Read>(
        this, QStringLiteral("Reading the PID pass-through list"),
        [ip = m_address.ip ? m_address.ip() : QString(), port = m_address.port ? m_address.port() : 0,
         count = m_profile.channels, readRequest = m_profile.readRequest,
         decode = m_profile.decode](TDeviceJobState &state) {
            Read read;
            TDeviceLink link(ip, port);
            link.SetTimeout(kDA0PidPassTimeoutMs);
            for (int ch = 1; ch <= count; ++ch) {
                // Progress counts finished channels, so it stands at 0 while channel 1 is being
                // read.
                state.Step(ch - 1, count);
                const QByteArray request = readRequest(ch);
                // A fresh zeroed buffer for each channel keeps bytes of the previous reply out of
                // this one.
                std::array<std::uint8_t, kPidPassReplyRoom> reply{};
                const TLinkReply answer = link.Exchange(LinkBytes(QByteArrayView(request)), reply, HeaderEcho(request));
                // A failed exchange becomes length -1, which skips the decoding. An answer that
                // decode rejects ends the read in the same way, so both are reported as a channel
                // that did not answer.
                const int length = answer ? answer.length : -1;
                const QByteArrayView got(reinterpret_cast<const char *>(reply.data()), length < 0 ? 0 : length);
                const auto decoded = length < 0 ? std::nullopt : decode(got, request, ch);
                if (!decoded) {
                    read.silent = ch;
                    return read;
                }
                read.channels.push_back(*decoded);
            }
            return read;
        });
    if (!job)
        return;
    // Shortened tables are reported before the check for a silent channel, so the operator hears
    // of them even when the list stays unchanged.
    for (std::size_t i = 0; i < job->channels.size(); ++i) {
        const DA0PidPassChannel &decoded = job->channels[i];
        if (decoded.cut)
            report(QStringLiteral("PID pass-through of input channel %1: the reply announced more entries than it "
                                  "carried or the channel holds; %2 were read")
                       .arg(i + 1)
                       .arg(decoded.entries.size()));
    }
    if (job->silent > 0) {
        report(QStringLiteral("PID pass-through: input channel %1 did not answer; the list was not changed").arg(job->silent));
        return;
    }
    // Reached only with every channel decoded. The old rows go first, because addRow appends.
    lvTransparentTransmit->clear();
    m_read->Filled(unit());
    for (const DA0PidPassChannel &channel : job->channels)
        for (const PidPassEntry &entry : channel.entries)
            addRow(entry);
    NoteDeviceRead(this);
}

// Every channel's table is replaced: it goes only once the tables were read from the bound device.
void TPidPassPage::btnSetTransparentTransmitTableClick()
{
    // When this check fails, the handler returns before anything is sent.
    if (!GuardConversion([this] { RequireFilled({m_read}, unit(), this, QStringLiteral("PID Pass")); }, this))
        return;
    // One slot per channel, including those without rows: their empty table is sent too, which is
    // how deleted rows reach the device.
    std::vector<std::vector<PidPassEntry>> channels(std::size_t(m_profile.channels));
    // The range test protects the index: channel 3 goes to slot 2, and a channel of 0 would fall
    // outside the vector. Rows read by Get never passed through fits(), so the room is enforced
    // again here.
    for (const PidPassEntry &entry : Entries())
        if (entry.inputChannel >= 1 && entry.inputChannel <= m_profile.channels
            && channels[entry.inputChannel - 1].size() < std::size_t(kDA0PidPassRoom))
            channels[entry.inputChannel - 1].push_back(entry);
    TDeviceLink link(m_address.ip ? m_address.ip() : QString(), m_address.port ? m_address.port() : 0);
    for (int ch = 1; ch <= m_profile.channels; ++ch) {
        const std::vector<PidPassEntry> &entries = channels[std::size_t(ch - 1)];
        const QByteArray datagram = m_profile.writeRequest(ch, entries);
        // Only the first ten bytes are logged, and only for channels that have entries.
        if (!entries.empty())
            qDebug().noquote() << "PID pass-through" << datagram.left(10).toHex(' ');
        // A failed send ends the loop. If channel 3 fails, the tables of channels 1 and 2 have
        // already gone out and those from 4 on are not sent.
        if (!link.Send(datagram)) {
            report(QStringLiteral("PID pass-through: the table of input channel %1 could not be sent").arg(ch));
            return;
        }
    }
}

} // namespace orvik
