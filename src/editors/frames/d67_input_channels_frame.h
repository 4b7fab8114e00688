#pragma once

#include "editors/core/frames_d67_input.h"
#include "toolbox/transport/address_getters.h"
#include "toolbox/widgets/kept_channels.h"

#include <QtWidgets/QFrame>

#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QGridLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvik {

class TIPEdit;
class TYesNoShape;

// The IP inputs of the 0x67 IP gateway receiver: twelve rows of settings (UDP port, multicast flag
// and group, anti-jitter mode, input bit rate) with their reception status. The frame talks to the
// device itself: 'G' 0x67 0x03 read one input, 0x04 write one input, 0x05 status of all inputs.
class TfmD67Channel_cfg : public QFrame
{
    Q_OBJECT

public:
    // The controls of one input row.
    struct InputRow {
        QLabel *lblIp = nullptr;               // "IN01" .. "IN12"
        QLineEdit *edtPort = nullptr;
        TIPEdit *ipEdit = nullptr;             // multicast group
        QCheckBox *chkMulticast = nullptr;
        QComboBox *cbAntiJitter = nullptr;
        QLineEdit *edtInputBitrateset = nullptr; // Mbit/s
        QLabel *lblInputBitrateset = nullptr;    // "Mbps"
        TYesNoShape *shapeIpLock = nullptr;
        TYesNoShape *shapeTsLock = nullptr;
        TYesNoShape *shapeOverflow = nullptr;
        QProgressBar *ggeTsBuffer = nullptr;
        QLabel *lblTotal = nullptr;
        QLabel *lblValid = nullptr;
        QLabel *lblJitter = nullptr;
    };

    explicit TfmD67Channel_cfg(QWidget *parent = nullptr);

    void SetCardNumber(std::uint8_t card) { m_card = card; }
    void SetAddressGetters(TAddressGetters getters) { m_address = std::move(getters); }
    void InitUI();

    void btnGetClick();
    // Raises ConversionError ("Read the device first", naming the page) unless every input was
    // read from the bound device, and for a port or bit-rate text that is not a number; every row
    // converts before the first input is written.
    void btnSetClick();
    // Reads the inputs' status off the window's thread, one read at a time; the reply fills the
    // lamps and figures.
    void RefreshStatus();
    bool statusBusy() const { return *m_statusBusy; }
    void chk_multicast_enasClick(QCheckBox *box);
    void JitterModeChange(QComboBox *choice);

    const InputRow &row(int index) const { return m_rows[std::size_t(index)]; }

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

private:
    void showStatus(const std::array<frames::TD67InputStatus, frames::kD67InputCount> &status);
    std::shared_ptr<bool> m_statusBusy = std::make_shared<bool>(false);
    // The request in a zero-filled buffer, sent; the reply's length (negative: none).
    static int exchangeWith(const QString &ip, int port, const QByteArray &request, std::vector<std::uint8_t> &buffer);

    TAddressGetters m_address;
    std::uint8_t m_card = 0;
    std::array<InputRow, frames::kD67InputCount> m_rows;
    TKeptChannels m_reads{this, frames::kD67InputCount, QStringLiteral("input")}; // what the last Get read, and from where
    // The entries that Get read; a Set starts from them, and only once m_reads holds every input for
    // the unit bound (rebinding empties m_reads, so an entry of another unit is never written).
    std::array<frames::TD67InputEntry, frames::kD67InputCount> m_entriesRead{};
    bool m_built = false;
    QGridLayout *m_gridOwner = nullptr;
};

} // namespace orvik
