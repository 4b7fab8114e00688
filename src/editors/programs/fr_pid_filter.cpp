/*
 * Shows a device's PID filter table as a list with check marks, where a mark means the PID is
 * blocked, and exchanges it with the unit given to bindExchange. The items live in m_table; the
 * list shows them, and BuildTable copies the marks back into their flags just before serializing.
 * bindExchange has to come first: it sets the request and address, creates m_kept and connects the
 * buttons. A successful refresh records in m_kept where the table came from, and write goes ahead
 * only if that matches its present target.
 */
#include "editors/programs/fr_pid_filter.h"

#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>

namespace orvik {

TfrPidFilter::TfrPidFilter(QWidget *parent) : QWidget(parent)
{
    lblTitle = new QLabel(Text(TextId::PidFilterTable), this);
    btnGetPidFilterTable = new QPushButton(Text(TextId::Refresh), this);
    btnWritePidFilterTable = new QPushButton(Text(TextId::Setting), this);
    btnUnselectall = new QPushButton(Text(TextId::UnselectAll), this);
    cklbPidFilter = new QListWidget(this);
    btnGetPidFilterTable->setObjectName(QStringLiteral("btnGetPidFilterTable"));
    btnWritePidFilterTable->setObjectName(QStringLiteral("btnWritePidFilterTable"));
    btnUnselectall->setObjectName(QStringLiteral("btnUnselectall"));
    cklbPidFilter->setObjectName(QStringLiteral("cklbPidFilter"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGetPidFilterTable);
    buttons->addWidget(btnWritePidFilterTable);
    buttons->addWidget(btnUnselectall);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(cklbPidFilter);
    layout->addLayout(buttons);

    connect(btnUnselectall, &QPushButton::clicked, this, &TfrPidFilter::btnUnselectallClick);
}

// PIDs without a fixed name here are labelled as PMT with four hex digits. toUpper applies to the
// digits alone, so 0x1abc becomes PMT:0x1ABC with its small x kept.
QString TfrPidFilter::PidName(std::uint16_t pid)
{
    switch (pid) {
    case 0x0000: return QStringLiteral("PAT");
    case 0x0001: return QStringLiteral("CAT");
    case 0x0010: return QStringLiteral("NIT");
    case 0x0011: return QStringLiteral("SDT");
    case 0x0012: return QStringLiteral("EIT");
    case 0x0014: return QStringLiteral("TDT_TOT");
    default: return QStringLiteral("PMT:0x") + QStringLiteral("%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper();
    }
}

int TfrPidFilter::ShowTable(std::span<const std::uint8_t> block)
{
    m_table.Parse(block);
    cklbPidFilter->clear();
    const auto &items = m_table.Items();
    for (int i = 0; i < int(items.size()); ++i) {
        auto *line = new QListWidgetItem(PidName(items[size_t(i)].pid), cklbPidFilter);
        // The item's index in m_table travels with the line, so BuildTable finds the right item
        // from the line itself.
        line->setData(Qt::UserRole, i);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState((items[size_t(i)].flags & tagPidFilterDescriptor::kBlocked) ? Qt::Checked : Qt::Unchecked);
    }
    return m_table.Count();
}

int TfrPidFilter::BuildTable(std::span<std::uint8_t> out, int *length)
{
    // Every line comes from the table the last ShowTable built, so both hold the same items.
    Q_ASSERT(cklbPidFilter->count() == m_table.Count());
    auto &items = m_table.Items();
    for (int row = 0; row < cklbPidFilter->count(); ++row) {
        const QListWidgetItem *line = cklbPidFilter->item(row);
        const int index = line->data(Qt::UserRole).toInt();
        // The assertion above is gone in release builds, so this test is what keeps a bad index
        // from reaching past the items.
        if (index < 0 || index >= int(items.size()))
            continue;
        // Only the kBlocked bit follows the check mark; the other flag bits go back as they were
        // read.
        auto &flags = items[size_t(index)].flags;
        flags = line->checkState() == Qt::Checked ? std::uint8_t(flags | tagPidFilterDescriptor::kBlocked)
                                                  : std::uint8_t(flags & ~tagPidFilterDescriptor::kBlocked);
    }
    int written = 0;
    const int count = m_table.Serialize(out, written);
    if (length)
        *length = written;
    return count;
}

void TfrPidFilter::btnUnselectallClick()
{
    // Only the marks on screen change; the flags in m_table follow at the next BuildTable, and the
    // device hears of it only on a write.
    for (int row = 0; row < cklbPidFilter->count(); ++row)
        cklbPidFilter->item(row)->setCheckState(Qt::Unchecked);
}

void TfrPidFilter::clearTable()
{
    // Table and list are emptied together because BuildTable expects both to hold the same number
    // of items.
    m_table.Clear();
    cklbPidFilter->clear();
}

void TfrPidFilter::bindExchange(const PidFilterRequest &request, TAddressGetters address)
{
    // Another request (another channel of the owner) has a table of its own: the one shown may stay
    // on screen until a refresh replaces it, but it is never written to the other request.
    if (m_kept && !(request.type == m_request.type && request.channel == m_request.channel))
        m_kept->Clear();
    m_request = request;
    m_address = std::move(address);
    // Made and declared on the first call only; later calls change just the request, the address
    // and the connections.
    if (!m_kept) {
        m_kept = new TKeptItem(this, QStringLiteral("PID filter table"), [this] { clearTable(); });
        DeclareControl(btnGetPidFilterTable, DeviceButtonRole::Reads);
        DeclareControl(btnWritePidFilterTable, DeviceButtonRole::Writes);
    }
    const QByteArray read = header(0x00);
    DeclareReadRequests(this, {{read, int(read.size())}});
    // Since the frame can be bound again for another channel, the old connections are dropped so
    // that one click still starts one exchange.
    disconnect(btnGetPidFilterTable, &QPushButton::clicked, this, nullptr);
    disconnect(btnWritePidFilterTable, &QPushButton::clicked, this, nullptr);
    connect(btnGetPidFilterTable, &QPushButton::clicked, this, &TfrPidFilter::refresh);
    connect(btnWritePidFilterTable, &QPushButton::clicked, this, &TfrPidFilter::write);
}

// The header is four bytes, or five when the request has a channel. Code that skips it therefore
// uses its size and not a fixed offset.
QByteArray TfrPidFilter::header(std::uint8_t subCommand) const
{
    QByteArray bytes;
    bytes.append(char(0x47)).append(char(m_request.type)).append(char(0x11)).append(char(subCommand));
    if (m_request.channel)
        bytes.append(char(*m_request.channel));
    return bytes;
}

void TfrPidFilter::refresh()
{
    if (!m_address.isSet())
        return;
    const QByteArray request = header(0x00);
    std::array<std::uint8_t, kBufferSize> buffer{};
    std::copy(request.begin(), request.end(), buffer.begin());
    const int received = SendRequest(m_address.ip(), m_address.port(), buffer, int(request.size()), kTimeoutMs);
    // A result below zero is raised to 0, since a negative count cast to size_t would become a
    // huge length.
    const auto reply = std::span<const std::uint8_t>(buffer).first(size_t(std::max(received, 0)));
    // Only a reply that echoes the request and holds every item it announces is shown.
    bool ok = received > 0 && EchoMatches(reply, std::span(reinterpret_cast<const std::uint8_t *>(request.constData()),
                                                             size_t(request.size())));
    const auto block = ok ? reply.subspan(size_t(request.size())) : std::span<const std::uint8_t>();
    if (ok) {
        // The block's first byte is the item count. It needs two bytes plus kItemSize for each
        // item, so even an empty table with count 0 must bring two bytes.
        const int count = block.size() >= 1 ? block[0] : -1;
        ok = block.size() >= 2 && (count > CPidFilterTable::kMaxItems
                                   || int(block.size()) >= 2 + CPidFilterTable::kItemSize * count);
    }
    if (ok) {
        ShowTable(block);
        // The note holds the read header as well as the address, so tables of two channels of one
        // unit are told apart.
        m_kept->Filled({m_address.ip(), m_address.port(), request});
        NoteDeviceRead(this);
    }
    emit refreshed(ok);
}

void TfrPidFilter::write()
{
    if (!m_address.isSet())
        return;
    // Only a table refreshed from this very unit and request goes back to it.
    if (!GuardConversion(
            [this] {
                // The comparison uses the read header, sub-command 0x00, because refresh stored
                // that one; the 0x01 header sent below would not match it.
                RequireFilled({m_kept}, {m_address.ip(), m_address.port(), header(0x00)}, btnWritePidFilterTable,
                              lblTitle->text());
            },
            this))
        return;
    const QByteArray head = header(0x01);
    std::array<std::uint8_t, kBufferSize> buffer{};
    std::copy(head.begin(), head.end(), buffer.begin());
    BuildTable(std::span(buffer).subspan(size_t(head.size())));
    // The full kBufferSize is passed, whatever the item count; bytes not filled by the header or
    // the table stay zero from the initialization.
    const int received = SendRequest(m_address.ip(), m_address.port(), buffer, kBufferSize, kTimeoutMs);
    // The buffer still starts with the header just sent, so a reply shorter than the header must
    // be ruled out before the bytes are compared.
    const bool ok = received >= head.size()
        && std::equal(head.begin(), head.end(), reinterpret_cast<const char *>(buffer.data()));
    emit written(ok);
}

} // namespace orvik
