/*
 * Shows a device's PID filter as a list of rows with marks and sends the marked rows back as the
 * new filter. Both read buttons go through readFlags(), rebuild the rows and finish in
 * listLoaded(), which records the unit the rows came from and enables PID Filter. sendFilter()
 * builds its flag map from the rows alone, so the rows must stand for the device's whole filter;
 * m_truncated blocks sending when they do not. Device exchanges run as jobs on copied values,
 * while rows and buttons are touched outside the job bodies.
 */
#include "panels/d5b/d5b_pid_filter_page.h"

#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

// Both roles sit on column 0. The mark has its own role because Qt flips the check state itself
// when the box is clicked; toggling from the check state would then flip it twice.
constexpr int kD5BPidRole = Qt::UserRole;
constexpr int kD5BMarkRole = Qt::UserRole + 1;
constexpr int kD5BGetTimeoutMs = 3000;
constexpr int kD5BSetTimeoutMs = 5000;

QPushButton *d5bPidButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TD5BPidFilterPage::TD5BPidFilterPage(QWidget *parent, TAddressGetters address)
    : QWidget(parent), m_address(std::move(address))
{
    setObjectName(QStringLiteral("pidFilterPage"));
    ListView6 = new QTreeWidget(this);
    ListView6->setObjectName(QStringLiteral("ListView6"));
    ListView6->setRootIsDecorated(false);
    ListView6->setUniformRowHeights(true);
    ListView6->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView6->setColumnCount(2);
    // The list and PID Filter start disabled, since there is nothing to mark or send until
    // listLoaded() runs.
    ListView6->setEnabled(false);
    BitBtn44 = d5bPidButton(this, "BitBtn44");
    BitBtn20 = d5bPidButton(this, "BitBtn20");
    BitBtn42 = d5bPidButton(this, "BitBtn42");
    BitBtn43 = d5bPidButton(this, "BitBtn43");
    BitBtn43->setEnabled(false);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BitBtn44, BitBtn42, BitBtn20, BitBtn43})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *page = new QHBoxLayout(this);
    page->addWidget(ListView6);
    page->addLayout(buttons);

    connect(BitBtn44, &QPushButton::clicked, this, [this] { selectPid(); });
    connect(BitBtn42, &QPushButton::clicked, this, [this] { getPid(); });
    connect(BitBtn20, &QPushButton::clicked, this, [this] { clearPid(); });
    connect(BitBtn43, &QPushButton::clicked, this, [this] { sendFilter(); });
    connect(ListView6, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row) { toggle(row); });
    // Bound to another device: the list read from the one left behind goes, and PID Filter waits
    // for a list of the new one.
    m_list = new TKeptItem(this, QStringLiteral("PID filter list"), [this] {
        ListView6->clear();
        ListView6->setEnabled(false);
        BitBtn43->setEnabled(false);
        // The flag describes the rows just removed; left set, it would refuse the next unit's
        // list.
        m_truncated = false;
    });
    // Clear PID is not declared, since clearPid() changes only rows and exchanges nothing with the
    // device.
    DeclareControl(BitBtn44, DeviceButtonRole::Reads);
    DeclareControl(BitBtn42, DeviceButtonRole::Reads);
    DeclareControl(BitBtn43, DeviceButtonRole::Writes);
}

void TD5BPidFilterPage::InitUI()
{
    ListView6->setHeaderLabels({QStringLiteral("PID(Dec)"), QStringLiteral("PID(Hex)")});
    BitBtn44->setText(QStringLiteral("Select PID"));
    BitBtn20->setText(QStringLiteral("Clear PID"));
    BitBtn42->setText(QStringLiteral("Get PID"));
    BitBtn43->setText(QStringLiteral("PID Filter"));
}

// A row without the role reads as PID 0, so whoever adds rows must set kD5BPidRole first.
int TD5BPidFilterPage::RowPid(const QTreeWidgetItem *row)
{
    return row->data(0, kD5BPidRole).toInt();
}

bool TD5BPidFilterPage::RowMarked(const QTreeWidgetItem *row)
{
    return row->data(0, kD5BMarkRole).toBool();
}

// Pads to two digits at least, no further: 10 gives "0x0A", 256 gives "0x100".
QString TD5BPidFilterPage::PidHexText(int pid)
{
    const QString digits = QString::number(pid, 16).toUpper();
    return (pid < 16 ? QStringLiteral("0x0") : QStringLiteral("0x")) + digits;
}

// Tells three outcomes apart: no value when the job was not Done, false when no usable reply came,
// true when `flags` was filled. Callers must test for the missing value before they look at the
// bool.
std::optional<bool> TD5BPidFilterPage::readFlags(std::vector<bool> &flags)
{
    // One read that waits up to 3 s: a job on copies of the address, taken once it is Done.
    const TDeviceJobResult<QByteArray> job = RunDeviceJob<QByteArray>(
        this, QStringLiteral("Reading the PID filter"),
        [ip = m_address.ip(), port = m_address.port()](TDeviceJobState &) {
            const QByteArray request("\x47\x5B\x05", 3);
            QByteArray reply(kFlagMapSize, '\0');
            const int got = SendRequestEx(ip, port, {reinterpret_cast<const std::uint8_t *>(request.constData()), 3},
                                          {reinterpret_cast<std::uint8_t *>(reply.data()), std::size_t(reply.size())},
                                          kD5BGetTimeoutMs);
            // A short reply or one with another header becomes an empty array, which the code
            // after the job reads as "no reply".
            if (got < 3 || !reply.startsWith(request))
                return QByteArray();
            // Cut to the received length, so the zero padding of the buffer is not taken for flags
            // the device sent.
            return reply.left(got);
        });
    if (!job)
        return std::nullopt;
    // Sized to all PIDs before the reply is looked at, so callers can index any PID even when
    // fewer flags came. A reply of 103 bytes sets PIDs 0 to 99 from its bytes and leaves the rest
    // false.
    flags.assign(kPidCount, false);
    const QByteArray &reply = *job;
    if (reply.isEmpty())
        return false;
    // Only the flags the reply carried.
    for (int pid = 0; pid < kPidCount && 3 + pid < reply.size(); ++pid)
        flags[std::size_t(pid)] = reply[3 + pid] == 1;
    return true;
}

// Keeps the stored mark and the visible check box in step; RowMarked() reads the stored mark, so
// changing the check state alone would not change what is sent.
void TD5BPidFilterPage::setMark(QTreeWidgetItem *row, bool marked)
{
    row->setData(0, kD5BMarkRole, marked);
    row->setCheckState(0, marked ? Qt::Checked : Qt::Unchecked);
}

void TD5BPidFilterPage::selectPid()
{
    std::vector<bool> flags;
    const std::optional<bool> read = readFlags(flags);
    if (!read)
        return; // not Done: the list stays as it was
    if (!*read) {
        message(QStringLiteral("getting failure"));
        return; // the list stays as it was
    }
    // No return may come between this and the loop that enables them again, or the buttons stay
    // disabled.
    for (QPushButton *b : {BitBtn42, BitBtn20, BitBtn44})
        b->setEnabled(false);
    // All rows made in one pass with updates off: the list repaints once.
    ListView6->setUpdatesEnabled(false);
    ListView6->clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(kPidCount);
    for (int pid = 0; pid < kPidCount; ++pid) {
        auto *row = new QTreeWidgetItem({QString::number(pid), PidHexText(pid)});
        row->setData(0, kD5BPidRole, pid);
        // PID 8191 is marked whatever the device said, and it counts towards kMaxMarked: with it
        // left marked, 199 others can be sent.
        setMark(row, flags[std::size_t(pid)] || pid == kPidCount - 1);
        rows.append(row);
    }
    // The tree takes ownership of the rows here; its clear() deletes them later.
    ListView6->addTopLevelItems(rows);
    ListView6->setUpdatesEnabled(true);
    // All PIDs are listed now, which lifts the refusal a cut Get PID list may have left.
    m_truncated = false;
    listLoaded();
    for (QPushButton *b : {BitBtn42, BitBtn20, BitBtn44})
        b->setEnabled(true);
}

void TD5BPidFilterPage::getPid()
{
    std::vector<bool> flags;
    const std::optional<bool> read = readFlags(flags);
    if (!read)
        return; // not Done: the list stays as it was
    if (!*read) {
        message(QStringLiteral("getting failure"));
        return; // the list stays as it was: PID Filter never writes a list the device did not give
    }
    // The old rows go only after a good read, so a failed one costs the operator nothing.
    ListView6->clear();
    std::vector<int> pids;
    for (int pid = 0; pid < kPidCount; ++pid)
        if (flags[std::size_t(pid)])
            pids.push_back(pid);
    // An empty filter leaves no row to mark, so PID Filter goes off; Select PID still lists all
    // PIDs and allows a first filter to be made.
    if (pids.empty()) {
        m_list->Clear();
        BitBtn43->setEnabled(false);
        message(QStringLiteral("there is not Filter PID"));
        return;
    }
    // Exactly 300 PIDs still fit. With 350 the lowest 300 are shown, and sending them would drop
    // the other 50 from the device, hence the refusal in sendFilter().
    m_truncated = int(pids.size()) > kMaxListed;
    if (m_truncated) {
        message(QStringLiteral("The device filters %1 PIDs; the list shows the first %2, and PID Filter is refused "
                               "until the list is read with Select PID.")
                    .arg(pids.size())
                    .arg(kMaxListed));
        pids.resize(kMaxListed);
    }
    QList<QTreeWidgetItem *> rows;
    for (int pid : pids) {
        auto *row = new QTreeWidgetItem({QString::number(pid), PidHexText(pid)});
        row->setData(0, kD5BPidRole, pid);
        setMark(row, true);
        rows.append(row);
    }
    ListView6->addTopLevelItems(rows);
    listLoaded();
}

// Common last step of both reads; call it after the rows are in place, because it enables sending
// them.
void TD5BPidFilterPage::listLoaded()
{
    m_list->Filled({m_address.ip(), m_address.port(), {}});
    NoteDeviceRead(this);
    ListView6->setEnabled(true);
    BitBtn43->setEnabled(true);
}

// Flips from the stored mark, then setMark() rewrites the check state, so a click on the box and
// one elsewhere in the row end the same.
void TD5BPidFilterPage::toggle(QTreeWidgetItem *row)
{
    if (row)
        setMark(row, !RowMarked(row));
}

// Changes the rows only. The device keeps its filter until PID Filter is pressed, which then sends
// a map with all flags 0.
void TD5BPidFilterPage::clearPid()
{
    ListView6->setUpdatesEnabled(false);
    for (int i = 0; i < ListView6->topLevelItemCount(); ++i)
        setMark(ListView6->topLevelItem(i), false);
    ListView6->setUpdatesEnabled(true);
}

void TD5BPidFilterPage::sendFilter()
{
    // The marks go back only to the unit the list was read from.
    if (!GuardConversion(
            [this] { RequireFilled({m_list}, {m_address.ip(), m_address.port(), {}}, BitBtn43, QStringLiteral("PID Filter")); },
            this))
        return;
    if (m_truncated) {
        message(QStringLiteral("The list holds only part of the device's filter; nothing was sent."));
        return;
    }
    // Starts with all flags 0, so a PID that has no row, or an unmarked one, is written as not
    // filtered.
    QByteArray map(kFlagMapSize, '\0');
    map[0] = 'G';
    map[1] = char(0x5B);
    map[2] = char(0x06);
    int marked = 0;
    for (int i = 0; i < ListView6->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = ListView6->topLevelItem(i);
        if (!RowMarked(row))
            continue;
        // Counts before it writes the flag: the 200th mark passes, the 201st ends the call before
        // any datagram has gone.
        if (++marked > kMaxMarked) {
            message(QStringLiteral("At most %1 PIDs can be filtered; nothing was sent.").arg(kMaxMarked));
            return;
        }
        // PID 4096 lands at byte 4099 and PID 8191 at 8194, the last byte of the map.
        map[3 + RowPid(row)] = 1;
    }
    // One datagram that waits up to 5 s for its echo: a job on copies of the address and the map.
    const TDeviceJobResult<bool> sent = RunDeviceJob<bool>(
        this, QStringLiteral("Writing the PID filter"),
        TJobWrites{m_address.ip(), m_address.port(), QStringLiteral("PID Filter"), QStringLiteral("the PID filter")},
        [ip = m_address.ip(), port = m_address.port(), map](TDeviceJobState &) {
            QByteArray reply(kFlagMapSize, '\0');
            const int got = SendRequestEx(ip, port,
                                          {reinterpret_cast<const std::uint8_t *>(map.constData()), std::size_t(map.size())},
                                          {reinterpret_cast<std::uint8_t *>(reply.data()), std::size_t(reply.size())},
                                          kD5BSetTimeoutMs);
            // Success means the three header bytes came back; the flags in the reply are not
            // compared.
            return got >= 3 && reply.startsWith(map.left(3));
        });
    // No value means the job was not Done, which is different from a device that failed to echo,
    // so no result box is shown here.
    if (!sent)
        return;
    const bool ok = *sent;
    ShowMessageBox(this, ok ? QStringLiteral("Filter success") : QStringLiteral("Filter failure"),
                   QStringLiteral("PID Filter"), QMessageBox::Ok, QMessageBox::Information);
}

void TD5BPidFilterPage::message(const QString &text)
{
    ShowMessageBox(this, text, QStringLiteral("PID Filter"), QMessageBox::Ok, QMessageBox::Information);
}

} // namespace orvik
