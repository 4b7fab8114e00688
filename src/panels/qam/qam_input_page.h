#pragma once

#include "toolbox/transport/address_getters.h"
#include "toolbox/widgets/kept_channels.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvik {

class TBlockBinder;
class TIPEdit;
class TYesNoShape;

// The column header captions a copy of the input page carries.
enum class QamInputHeaders {
    Canonical,  // 0x91
    Type86,     // "Mode", "Ip_locked", ...: no lock or rate headings
    Type90,     // 0x90 and 0x4C: "IP Address", "Anti Jitter", ...
    Shared,     // 0x4A, 0x4D, 0x4F: from the shared texts
};

enum class QamInputView {
    Full,       // settings and status per row
    StatusView, // 0x4D: TS lock and rates only; Get still reads into the hidden controls
    StatusOnly, // 0x4F: 256 status rows, read with 16 requests 0x2D
};

struct TQamInputPageProfile
{
    int type = 0x91;
    int rows = 12;
    bool block16 = false;      // 0x86: 16-byte block (no bitrate), 24-byte status (no jitter)
    bool twoPasses = false;    // 0x86: Set writes every input twice
    bool reapplyMode = true;   // Get lets the mode grey or free the bitrate (not 0x90, 0x4C)
    bool captionBlanks = false; // 0x4A: "IN01  "
    QamInputHeaders headers = QamInputHeaders::Canonical;
    QamInputView view = QamInputView::Full;
};

// One input row: its setting controls (bound to the input block) and its status controls.
struct TQamInputRow
{
    QWidget *row = nullptr; // the binder's root: the row's controls are its children
    TBlockBinder *binder = nullptr;
    QByteArray read; // the block the last Get read for this input (empty when not read)
    QLabel *caption = nullptr;
    QLineEdit *port = nullptr;
    TIPEdit *ip = nullptr;
    QCheckBox *multicast = nullptr;
    QComboBox *mode = nullptr;
    QLineEdit *bitrate = nullptr;
    QLabel *bitrateUnit = nullptr;
    TYesNoShape *ipLock = nullptr;
    TYesNoShape *tsLock = nullptr;
    TYesNoShape *overflow = nullptr;
    QProgressBar *buffer = nullptr;
    QLabel *totalRate = nullptr;
    QLabel *validRate = nullptr;
    QLabel *jitter = nullptr;
};

// The IP input page of a card: one row per transport-stream input with its UDP port, multicast
// switch and group address, anti-jitter mode and input bitrate, and its status (IP and TS lock,
// overflow, buffer, rates, jitter). Get reads the inputs one by one ('G' T 0x03 card input) and
// stops at the first that fails; Set waits until every input was read from the bound device, then
// converts every row and writes them ('G' T 0x04);
// the status read 'G' T 0x05 card fills every row the reply carried. The rows are built when the
// page is first needed.
class TQamInputPage : public QFrame
{
    Q_OBJECT

public:
    TQamInputPage(QWidget *parent, const TQamInputPageProfile &profile);
    ~TQamInputPage() override;

    // Card and address; then InitUI once.
    void SetCard(int card, TAddressGetters address);
    void InitUI();
    // Makes the rows (once).
    void EnsureRows();

    // The status read, off the GUI thread; its result is shown when it comes (one at a time).
    void RefreshStatus();
    bool statusBusy() const { return *m_statusBusy; }

    const TQamInputPageProfile &profile() const { return m_profile; }
    int rowCount() const { return int(m_rows.size()); }
    const TQamInputRow &row(int index);

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnGetClick();
    void btnSetClick();
    void multicastClicked(int index);
    void modeChanged(int index);
    void showStatusRecord(int index, const QByteArray &records);

    TQamInputPageProfile m_profile;
    int m_card = 1;
    TAddressGetters m_address;
    std::vector<TQamInputRow> m_rows;
    TKeptChannels m_reads; // the inputs the last Get read, and from which device
    bool m_rowsMade = false;
    std::shared_ptr<bool> m_statusBusy = std::make_shared<bool>(false);
};

// The input status read: 'G' T 0x05 card (500 ms); the bytes after the 4 echoed ones that the reply
// carried, or nothing.
std::optional<QByteArray> RequestStatus(int type, int card, const QString &ip, int port);

} // namespace orvik
