#pragma once

#include <QtWidgets/QDialog>

#include <array>
#include <cstdint>
#include <span>

class QCheckBox;
class QLineEdit;

namespace orvik {

class TIPEdit;

// The SPTS output entry as the dialog edits it: the first 26 bytes of the 60-byte entry.
//   0 enable | 1 bit rate (Mbps) | 2 UDP port (u16, low byte first) | 4 source IPv4 | 8 mask
//   12 gateway | 16 destination IPv4 (addresses in network order) | 20 MAC (6)
struct TSptsSettings {
    static constexpr int kEntrySize = 60;
    static constexpr int kEditedSize = 26;

    std::uint8_t enable = 0;
    std::uint8_t bitrate = 0;
    std::uint16_t port = 0;
    std::uint32_t sourceIp = 0;  // host order, 10.0.0.1 = 0x0A000001
    std::uint32_t mask = 0;
    std::uint32_t gateway = 0;
    std::uint32_t destIp = 0;
    std::array<std::uint8_t, 6> mac{};

    static TSptsSettings decode(std::span<const std::uint8_t, kEntrySize> entry);
    // Writes the 26 edited bytes; the rest of the entry is left as it is.
    void encodeInto(std::span<std::uint8_t, kEntrySize> entry) const;
    bool operator==(const TSptsSettings &) const = default;
};

// The editor of one SPTS output entry. OK is taken only when every number reads and fits its
// field (a port up to 65535, a bit rate up to 255); otherwise the error is shown and the dialog
// stays open, so the entry is never half written or cut.
class TdlgSpts : public QDialog {
    Q_OBJECT

public:
    explicit TdlgSpts(QWidget *parent = nullptr);

    // Loads the entry, shows the dialog modally and, on OK, writes the edited bytes back.
    int Execute(std::span<std::uint8_t, TSptsSettings::kEntrySize> entry);

    void Load(const TSptsSettings &settings);
    // The edited values; throws ConversionError for a text that is not a number or past its field.
    TSptsSettings Read() const;

    QCheckBox *chkSPTSEable() const { return m_enable; }
    QLineEdit *edtPortNum() const { return m_port; }
    QLineEdit *edtStreamBitrate() const { return m_bitrate; }
    QLineEdit *edtMac(int i) const { return m_mac.at(static_cast<size_t>(i)); }
    TIPEdit *sourceIp() const { return m_source; }
    TIPEdit *destIp() const { return m_dest; }

    void accept() override;

private:
    QCheckBox *m_enable;
    QLineEdit *m_port;
    QLineEdit *m_bitrate;
    TIPEdit *m_source;
    TIPEdit *m_mask;
    TIPEdit *m_gateway;
    TIPEdit *m_dest;
    std::array<QLineEdit *, 6> m_mac{};
    TSptsSettings m_read;
};

} // namespace orvik
