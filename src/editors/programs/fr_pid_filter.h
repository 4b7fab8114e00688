#pragma once

#include "toolbox/transport/address_getters.h"
#include "toolbox/transport/pid_filter_table.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class QLabel;
class QListWidget;
class QPushButton;

namespace orvik {

class TKeptItem;

// The owners' refresh and setting requests: 'G' type 0x11 0x00 [channel] and 'G' type 0x11 0x01
// [channel] followed by the block, 1024 bytes in all.
struct PidFilterRequest {
    std::uint8_t type = 0;               // 'H' for the QPSK and super encoder frames, else the type byte
    std::optional<std::uint8_t> channel; // the tuner multiplexer adds the channel of its tab
};

// PID filter table of a device as a check list: one line per PID, checked = the PID is blocked.
// The frame owns its table; the exchanges belong to the owner, which binds the Refresh and Setting
// buttons (bindExchange does it for the owners' common request shape).
class TfrPidFilter : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBufferSize = 1024;
    static constexpr int kTimeoutMs = 1000;

    explicit TfrPidFilter(QWidget *parent = nullptr);

    // Parses the block into the table (emptying it first) and rebuilds the list. Returns the count.
    int ShowTable(std::span<const std::uint8_t> block);
    // Check marks into bit 7 of the items, then the block into `out`. Returns the count, or -1 when
    // `out` cannot take the block (nothing written). `length` (optional) receives 2 + 3 x count.
    int BuildTable(std::span<std::uint8_t> out, int *length = nullptr);

    // The line name of a PID: PAT, CAT, NIT, SDT, EIT, TDT_TOT, else "PMT:0x" + 4 hex digits.
    static QString PidName(std::uint16_t pid);

    // The selected-node IP getter of the main window; the frame keeps it for its owner.
    std::function<QString()> OnGetIp;

    // Binds Refresh and Setting to the owners' request shape at the address given. A refresh shows
    // only a reply that echoes the request and carries the whole block; otherwise the list stays.
    // Setting writes the table back only to the unit and request it was refreshed from; until then
    // it is refused with "Read the device first" and sends nothing. Binding the owner to another
    // unit empties the list.
    void bindExchange(const PidFilterRequest &request, TAddressGetters address);
    // Where the list came from (null until bindExchange).
    const TKeptItem *kept() const { return m_kept; }

    const CPidFilterTable &Table() const { return m_table; }

    QLabel *lblTitle = nullptr;
    QPushButton *btnGetPidFilterTable = nullptr;
    QPushButton *btnWritePidFilterTable = nullptr;
    QPushButton *btnUnselectall = nullptr;
    QListWidget *cklbPidFilter = nullptr;

signals:
    // After an exchange of bindExchange: whether the reply was taken or the block sent.
    void refreshed(bool ok);
    void written(bool ok);

private:
    void btnUnselectallClick();
    QByteArray header(std::uint8_t subCommand) const;
    void clearTable();
    void refresh();
    void write();

    CPidFilterTable m_table;
    PidFilterRequest m_request;
    TAddressGetters m_address;
    TKeptItem *m_kept = nullptr;
};

} // namespace orvik
