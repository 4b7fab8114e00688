/*
 * Builds the PID pass-through, PID filter and NIT pages and runs their traffic with the device.
 * For the pass-through, the rows of the tree are the working copy: Get fills them, Add, Modify,
 * Delete and Clear change only them, and Transparent turns them back into one list per input
 * channel. m_passReads links the two ends, since a channel is written only if its list was read
 * whole from the unit now bound. The store of the device type holds the lists last read or
 * written. The filter frame does its own exchange, while the NIT frame composes packets that this
 * panel sends.
 */
#include "panels/encmux/d9a_enc_mux_panel.h"
#include "editors/nit/typed_nit.h"

#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/fr_pid_filter.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "panels/core/d9a_pid_pages.h"
#include "panels/core/d9a_status.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/transport/pid_lists.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_channels.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/read_requests.h"
#include "editors/programs/transparent_transmit_list.h"

#include <QtCore/QStringList>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace orvik {

namespace {

// New rows belong to the last input channel.
constexpr int kEncMuxNewRowChannel = panels::kEncMuxPassChannels;

// Makes the channel part of a message: channels 2 and 5 give "2, 5", and an empty vector gives an
// empty text.
QString encMuxChannelNames(const std::vector<int> &channels)
{
    QStringList names;
    for (int c : channels)
        names << QString::number(c);
    return names.join(QStringLiteral(", "));
}

} // namespace

// Must run before any pass-through handler, because it creates both the tree and m_passReads,
// which the handlers use without a null check.
void TfmEncMux::buildPidPages()
{
    // PID pass-through.
    lvTransparentTransmit = MakeNamed<QTreeWidget>(TabSheet35, "lvTransparentTransmit");
    lvTransparentTransmit->setRootIsDecorated(false);
    lvTransparentTransmit->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be typed into: a row changes only through the dialog, which keeps the item read
    // back by KeptPidPassItem in step with the text shown.
    lvTransparentTransmit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTransparentTransmit->setHeaderLabels(
        {QStringLiteral("Ch Number"), QStringLiteral("Input PID(0x)"), QStringLiteral("Output PID(0x)")});
    btnGetTransparentTransmitTable = Named(new QPushButton(QStringLiteral("Get"), TabSheet35), "btnGetTransparentTransmitTable");
    btnAdd = Named(new QPushButton(QStringLiteral("Add"), TabSheet35), "btnAdd");
    btnModify = Named(new QPushButton(QStringLiteral("Modify"), TabSheet35), "btnModify");
    btnDel = Named(new QPushButton(QStringLiteral("Delete"), TabSheet35), "btnDel");
    btnClear = Named(new QPushButton(QStringLiteral("Clear"), TabSheet35), "btnClear");
    btnSetTransparentTransmitTable =
        Named(new QPushButton(QStringLiteral("Transparent"), TabSheet35), "btnSetTransparentTransmitTable");
    auto *pass = new QVBoxLayout(TabSheet35);
    pass->addWidget(lvTransparentTransmit, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnGetTransparentTransmitTable, btnAdd, btnModify, btnDel, btnClear,
                           btnSetTransparentTransmitTable})
        buttons->addWidget(b);
    buttons->addStretch(1);
    pass->addLayout(buttons);
    connect(btnGetTransparentTransmitTable, &QPushButton::clicked, this, &TfmEncMux::btnGetTransparentTransmitTableClick);
    connect(btnSetTransparentTransmitTable, &QPushButton::clicked, this, &TfmEncMux::btnSetTransparentTransmitTableClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfmEncMux::btnAddClick);
    connect(btnModify, &QPushButton::clicked, this, &TfmEncMux::btnModifyClick);
    DeclareControl(btnModify, DeviceButtonRole::None); // edits a row of the list
    connect(btnDel, &QPushButton::clicked, this, &TfmEncMux::btnDelClick);
    connect(btnClear, &QPushButton::clicked, this, &TfmEncMux::btnClearClick);
    DeclareControl(btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    // The read of one input channel's list: 'G' t 0x13 c.
    DeclareReadRequests(this, {{QByteArray("\x47", 1) + char(m_shape.type) + char(0x13), 4}});
    // Holds one read mark for each input channel; Get records them and Transparent asks for them
    // by unit, so marks gained from one device do not allow a write to another.
    m_passReads = std::make_unique<TKeptChannels>(this, panels::kEncMuxPassChannels, QStringLiteral("PID pass-through"));
    // Bound to another unit: the rows read from the one left behind go.
    new TKeptState(this, [this] { lvTransparentTransmit->clear(); });

    // PID filter: the frame's own exchange with this type's requests, at the bound address.
    frPidFilter1 = MakeNamed<TfrPidFilter>(TabSheet52, "frPidFilter1");
    frPidFilter1->bindExchange(PidFilterRequest{std::uint8_t(m_shape.type), std::nullopt},
                               {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    (new QVBoxLayout(TabSheet52))->addWidget(frPidFilter1);
    // The frame does the exchange itself and only signals the outcome, so a missing answer is
    // reported here in the same way as on the other pages.
    connect(frPidFilter1, &TfrPidFilter::written, this, [this](bool answered) {
        if (!answered)
            reportNoReply(QStringLiteral("PID filter: the device did not answer the table"));
    });

    // NIT.
    fmNIT1 = MakeNamed<TfmNIT>(TabSheet34, "fmNIT1");
    // The send handler of this panel consults neither of these two buttons, so they are not
    // offered.
    fmNIT1->rbToCh1->setVisible(false);
    fmNIT1->rbToCh2->setVisible(false);
    // Hands the frame's send action to the panel, which knows the address and the datagram form of
    // this device type.
    fmNIT1->setSendHandler([this] { fmNIT1btnSendClick(); });
    (new QVBoxLayout(TabSheet34))->addWidget(fmNIT1);
    // A NIT composed for one unit goes only to it: binding another forgets it.
    new TTypedNit(this, fmNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT"));
}

// Works in three stages: the job reads the channels, the rows of silent channels are saved from
// the tree, and then the store and the tree are rebuilt from both in channel order. Nothing on the
// page changes before the job has finished.
void TfmEncMux::btnGetTransparentTransmitTableClick()
{
    auto &store = panels::EncMuxStore(m_shape.type);
    const QString ip = GetDeviceIp(); // the address the type store keeps
    const int port = GetDevicePort();
    using Reads = std::array<std::optional<panels::EncMuxPassList>, panels::kEncMuxPassChannels>;
    // A read a channel, each waiting for its answer: a job with a step a channel, whose work holds
    // only copies; every channel is asked whatever the one before gave. The lists are taken once
    // the job is Done: a Cancel keeps every row.
    const TDeviceJobResult<Reads> job = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the PID pass-through lists"),
        [ip, port, type = m_shape.type, timeoutMs = PidPassTimeoutMs](TDeviceJobState &state) {
            // Starts with every channel empty, so one that was not asked looks the same as one
            // that did not answer.
            Reads got;
            // The cancel test stands between channels: a read already under way ends by its answer
            // or its timeout, and no further channel is asked.
            for (int c = 1; c <= panels::kEncMuxPassChannels && !state.Cancelled(); ++c) {
                state.Step(c - 1, panels::kEncMuxPassChannels);
                got[std::size_t(c - 1)] = panels::ReadEncMuxPass(ip, port, type, c, timeoutMs);
            }
            return got;
        });
    if (!job)
        return;
    const Reads &reads = *job;
    // Only a channel whose list came whole counts as read: Transparent writes no other.
    std::vector<bool> whole;
    // Index 0 stands for channel 1. A silent channel and one with a cut list both count as not
    // read, though their rows are treated differently below: the silent one keeps its old rows,
    // the cut one shows what arrived.
    for (const auto &read : reads)
        whole.push_back(read && !read->cut);
    m_passReads->Record({ip, port, {}}, whole);
    // One complete channel is enough for the panel to count as having read the device; if all are
    // silent or cut, it is not noted.
    if (std::find(whole.begin(), whole.end(), true) != whole.end())
        NoteDeviceRead();

    // A channel without a usable reply keeps its rows: an empty list would be written back by the
    // next Transparent.
    std::array<std::vector<TTransparentTransmitItem>, panels::kEncMuxPassChannels> kept;
    // Has to run before the clear below, which deletes the row items. A row is saved only when its
    // channel gave no reply at all; rows of answered channels are replaced, and a channel number
    // outside the range would not fit the array.
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i) {
        const TTransparentTransmitItem item = KeptPidPassItem(lvTransparentTransmit->topLevelItem(i));
        if (item.inputChannel >= 1 && item.inputChannel <= panels::kEncMuxPassChannels
            && !reads[std::size_t(item.inputChannel - 1)])
            kept[std::size_t(item.inputChannel - 1)].push_back(item);
    }

    // Empties the stored lists too, so the count++ for the saved rows below starts from an empty
    // list and does not append to the previous one.
    store.pidLists = {};
    lvTransparentTransmit->clear();
    std::vector<int> silent, cut;
    for (int c = 1; c <= panels::kEncMuxPassChannels; ++c) {
        TPidPairList &list = store.pidLists[std::size_t(c - 1)];
        const auto &read = reads[std::size_t(c - 1)];
        if (read) {
            list = read->list;
            if (read->cut)
                cut.push_back(c);
            for (std::uint32_t i = 0; i < list.count; ++i) {
                // A pair with tag 0, first 0x100 and second 0x200 read from channel 2 becomes a
                // row with input channel 2, output channel 0, old PID 0x100 and new PID 0x200.
                const TPidPair &pair = list.entries[i];
                TTransparentTransmitItem item;
                item.inputChannel = std::uint8_t(c);
                item.outputChannel = pair.tag;
                item.oldPid = pair.first;
                item.newPid = pair.second;
                ShowKeptPidPassRow(new QTreeWidgetItem(lvTransparentTransmit), item);
            }
            continue;
        }
        silent.push_back(c);
        // The saved rows go back into both the store and the tree, so the two stay equal for a
        // silent channel. There is no limit test here; the number of rows rests on btnAddClick,
        // which refuses a row beyond kMaxEntries.
        for (const TTransparentTransmitItem &item : kept[std::size_t(c - 1)]) {
            // The tag is one byte: the output channel -1 of a newly added row is stored as 255,
            // and a tag of 255 read back later gives 255 again.
            list.entries[list.count++] = {std::uint8_t(item.outputChannel & 0xFF), item.oldPid, item.newPid};
            ShowKeptPidPassRow(new QTreeWidgetItem(lvTransparentTransmit), item);
        }
    }
    if (!silent.empty())
        reportNoReply(QStringLiteral("PID pass-through: no usable reply for input channel %1; its rows were kept")
                          .arg(encMuxChannelNames(silent)));
    if (!cut.empty())
        reportNoReply(QStringLiteral("PID pass-through: input channel %1 announced more entries than it carried "
                                     "or than a channel holds (%2); the rest were dropped, and Transparent leaves "
                                     "the channel out until a Get reads it whole")
                          .arg(encMuxChannelNames(cut))
                          .arg(TPidPairList::kMaxEntries));
}

// Goes from checking to writing in one direction: all rows are sorted into lists, the user is told
// which channels are left out, and only then does the job start. A failure in the first stage
// leaves the device untouched.
void TfmEncMux::btnSetTransparentTransmitTableClick()
{
    // Taken once and used for the read marks as well as for the address of every write, so the
    // lists can only go to the unit whose marks were checked.
    const TUnitPart unit = BoundUnit();
    const std::vector<int> unread = m_passReads->Unread(unit);
    // Every list is built and checked before the first datagram; with no channel read from this unit
    // nothing goes.
    std::array<TPidPairList, panels::kEncMuxPassChannels> lists{};
    const bool built = GuardConversion(
        [&] {
            if (int(unread.size()) == panels::kEncMuxPassChannels)
                m_passReads->Require(unit, btnSetTransparentTransmitTable, QStringLiteral("PID Pass"));
            for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i) {
                const TTransparentTransmitItem item = KeptPidPassItem(lvTransparentTransmit->topLevelItem(i));
                // The channel number is used as an array index just below, so a row outside 1 to
                // kEncMuxPassChannels is passed over.
                if (item.inputChannel < 1 || item.inputChannel > panels::kEncMuxPassChannels)
                    continue;
                TPidPairList &list = lists[std::size_t(item.inputChannel - 1)];
                // Tested before the entry is stored: with a limit of 64, the 64th row still finds
                // a count of 63 and fits, while the 65th finds 64 and stops everything. Rows of
                // unread channels are counted too, so an overfull one blocks the write even though
                // it would not be sent.
                if (list.count >= std::uint32_t(TPidPairList::kMaxEntries))
                    throw ConversionError(QStringLiteral("Input channel %1 holds more than %2 PIDs; nothing was sent.")
                                              .arg(item.inputChannel)
                                              .arg(TPidPairList::kMaxEntries));
                list.entries[list.count++] = {std::uint8_t(item.outputChannel & 0xFF), item.oldPid, item.newPid};
            }
        },
        this);
    if (!built)
        return;
    // Reached with some channels read and others not. If only channel 3 is unread, the message
    // names it and the lists of channels 1, 2, 4 and 5 are still written.
    if (!unread.empty())
        ShowMessageBox(this, NotSentChannelsText(QStringLiteral("PID pass-through"), unread, panels::kEncMuxPassChannels),
                       QStringLiteral("PID Pass"), QMessageBox::Ok, QMessageBox::Warning);
    // A list a channel read from this unit, each waiting for its echo: a job that writes, with a step
    // a channel, whose datagrams hold only copies. The write stops at the first list the unit does not
    // echo and tells it once; a list is kept as the unit's only once it went (a Cancel sends nothing
    // more and keeps the lists that went before it).
    TWriteSteps steps;
    // Runs over the channels and not over the rows, so a channel that was read but has no rows
    // left still gets a step; its empty list is what removes the entries from the device.
    for (int c = 1; c <= panels::kEncMuxPassChannels; ++c) {
        if (!m_passReads->IsRead(unit, c))
            continue;
        // Copied for this step, because both lambdas below run after the loop has moved on; the
        // second one puts the same copy into the store.
        const TPidPairList list = lists[std::size_t(c - 1)];
        steps.push_back({QStringLiteral("list of input channel %1").arg(c),
                         [ip = unit.ip, port = unit.port, type = m_shape.type, c, list, timeoutMs = PidPassTimeoutMs] {
                             return panels::WriteEncMuxPass(ip, port, type, c, list, timeoutMs);
                         },
                         [type = m_shape.type, c, list] { panels::EncMuxStore(type).pidLists[std::size_t(c - 1)] = list; }});
    }
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the PID pass-through lists"),
                              {unit.ip, unit.port, QStringLiteral("Transparent"),
                               QStringLiteral("part of the PID pass-through lists")},
                              steps, QStringLiteral("PID Pass"));
}

// The window's dialog is preferred, and a hook that returns null falls through to the panel's own.
// That one is made on first use and kept. It has the panel as parent as well, but the unique_ptr
// member is destroyed before the QWidget base deletes its children, so it is deleted once.
TfrmTransparentTransmit2 *TfmEncMux::passDialog()
{
    if (TfrmTransparentTransmit2 *shared = PassDialog ? PassDialog() : nullptr)
        return shared;
    if (!m_ownPassDialog)
        m_ownPassDialog = std::make_unique<TfrmTransparentTransmit2>(this);
    return m_ownPassDialog.get();
}

// A null row means a new one. Its tree item is created only after the dialog was accepted, so
// cancelling Add leaves no blank row behind; the return value tells whether the list changed.
bool TfmEncMux::editPassRow(QTreeWidgetItem *row)
{
    TTransparentTransmitItem item;
    if (row) {
        item = KeptPidPassItem(row);
    } else {
        item.inputChannel = std::uint8_t(kEncMuxNewRowChannel);
        // No output is chosen on this page; -1 becomes the tag 255 when the row is put into a
        // list.
        item.outputChannel = -1;
        item.oldPid = 1;
        item.newPid = 1;
    }
    // Kept because the dialog works directly on item and may alter fields this page does not let
    // the user change; they are put back after Execute.
    const TTransparentTransmitItem before = item;
    TfrmTransparentTransmit2 *dialog = passDialog();
    // Set before every use, since a dialog shared with other panels may still carry their limits.
    dialog->SetInputChannelLimits(1, panels::kEncMuxPassChannels);
    if (!dialog->Execute(item))
        return false;
    // The page offers no output choice and the input channel cannot be typed.
    item.inputChannel = before.inputChannel;
    item.outputChannel = before.outputChannel;
    ShowKeptPidPassRow(row ? row : new QTreeWidgetItem(lvTransparentTransmit), item);
    return true;
}

void TfmEncMux::btnAddClick()
{
    // Only rows of the channel that new rows belong to are counted, so full lists on the other
    // channels do not stop an Add. Refusing here tells the user before the dialog opens instead of
    // at the next Transparent.
    int rows = 0;
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i)
        if (KeptPidPassItem(lvTransparentTransmit->topLevelItem(i)).inputChannel == kEncMuxNewRowChannel)
            ++rows;
    if (rows >= TPidPairList::kMaxEntries) {
        ShowMessageBox(this,
                       QStringLiteral("Input channel %1 already passes %2 PIDs, the most the device takes.")
                           .arg(kEncMuxNewRowChannel)
                           .arg(TPidPairList::kMaxEntries),
                       QStringLiteral("PID Pass"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    editPassRow(nullptr);
}

void TfmEncMux::btnModifyClick()
{
    // With no current row the click does nothing; passing the null on would make editPassRow add a
    // row.
    if (QTreeWidgetItem *row = lvTransparentTransmit->currentItem())
        editPassRow(row);
}

void TfmEncMux::btnDelClick()
{
    // Deleting a QTreeWidgetItem also takes it out of its tree, and deleting null does nothing, so
    // no selection test is needed. The device keeps the entry until the next Transparent.
    delete lvTransparentTransmit->currentItem();
}

void TfmEncMux::btnClearClick()
{
    // Removes the rows but leaves the read marks in place, so a Transparent after this sends an
    // empty list to each channel that was read.
    lvTransparentTransmit->clear();
}

void TfmEncMux::fmNIT1btnSendClick()
{
    const QByteArray packets = fmNIT1->BuildNitPackets();
    if (packets.isEmpty())
        return; // the frame has said why
    // Gives nothing when the packets do not fit into one datagram; they are not split over
    // several, so the send is refused with the sizes.
    const auto datagram = panels::EncMuxNitDatagram(packets);
    if (!datagram) {
        ShowMessageBox(this,
                       QStringLiteral("The NIT is too long to be sent: %1 bytes of packets, at most %2.")
                           .arg(packets.size())
                           .arg(panels::kEncMuxNitRoom - 2 - panels::kEncMuxNitTail),
                       QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // The address is read at the moment of sending, so the NIT goes to the unit bound at that
    // time; a send that fails is only reported and the frame keeps its contents.
    if (!panels::SendEncMuxNit(GetDeviceIp(), GetDevicePort(), *datagram))
        reportNoReply(QStringLiteral("NIT: the device did not answer"));
}

} // namespace orvik
