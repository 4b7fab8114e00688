/*
 * Edits the leading bytes of a fixed-size SPTS entry in a modal dialog. Execute decodes the entry
 * into TSptsSettings, Load fills the widgets, and on OK accept() has Read turn the texts back into
 * numbers before the dialog may close. m_read carries the state between these steps: first the
 * settings as loaded, then the edited ones, which Execute encodes into the same entry. A text that
 * fails to convert leaves both m_read and the entry as they were.
 */
#include "editors/programs/dlg_spts.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace orvik {
namespace {

// Takes the highest byte first: 0A 00 00 01 gives 0x0A000001. The bytes are widened before the
// shift because they would otherwise promote to signed int, where a first byte of 0x80 or more
// does not fit after << 24. The span must hold at least four bytes, as indexing does not check it.
std::uint32_t ReadBe32(std::span<const std::uint8_t> b)
{
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

void WriteBe32(std::span<std::uint8_t> b, std::uint32_t v)
{
    b[0] = static_cast<std::uint8_t>(v >> 24);
    b[1] = static_cast<std::uint8_t>(v >> 16);
    b[2] = static_cast<std::uint8_t>(v >> 8);
    b[3] = static_cast<std::uint8_t>(v);
}

} // namespace

// Unlike the addresses, the port has its low byte first: D2 04 reads as 0x04D2, port 1234. Bytes
// 26 to 59 are not kept in the result, so writing back needs the original entry.
TSptsSettings TSptsSettings::decode(std::span<const std::uint8_t, kEntrySize> e)
{
    TSptsSettings s;
    s.enable = e[0];
    s.bitrate = e[1];
    s.port = static_cast<std::uint16_t>(e[2] | (e[3] << 8));
    s.sourceIp = ReadBe32(e.subspan(4, 4));
    s.mask = ReadBe32(e.subspan(8, 4));
    s.gateway = ReadBe32(e.subspan(12, 4));
    s.destIp = ReadBe32(e.subspan(16, 4));
    std::copy_n(e.begin() + 20, 6, s.mac.begin());
    return s;
}

// Mirrors decode offset by offset; a change to one needs the same change in the other. Pass the
// entry that was decoded, since bytes from 26 on are left untouched.
void TSptsSettings::encodeInto(std::span<std::uint8_t, kEntrySize> e) const
{
    e[0] = enable;
    e[1] = bitrate;
    e[2] = static_cast<std::uint8_t>(port & 0xFF);
    e[3] = static_cast<std::uint8_t>(port >> 8);
    WriteBe32(e.subspan(4, 4), sourceIp);
    WriteBe32(e.subspan(8, 4), mask);
    WriteBe32(e.subspan(12, 4), gateway);
    WriteBe32(e.subspan(16, 4), destIp);
    std::copy(mac.begin(), mac.end(), e.begin() + 20);
}

TdlgSpts::TdlgSpts(QWidget *parent)
    : QDialog(parent)
    , m_enable(new QCheckBox(QStringLiteral("Use SPTS"), this))
    , m_port(new QLineEdit(this))
    , m_bitrate(new QLineEdit(this))
    , m_source(new TIPEdit(this))
    , m_mask(new TIPEdit(this))
    , m_gateway(new TIPEdit(this))
    , m_dest(new TIPEdit(this))
{
    setWindowTitle(QStringLiteral("SPTS Settings"));
    m_bitrate->setMaxLength(6);
    auto *form = new QFormLayout(this);
    form->addRow(m_enable);
    form->addRow(QStringLiteral("PortNum"), m_port);
    form->addRow(Text(TextId::OutputBitrate), m_bitrate);
    form->addRow(Text(TextId::SourceIp), m_source);
    form->addRow(Text(TextId::DestinationIp), m_dest);
    form->addRow(Text(TextId::Mask), m_mask);
    form->addRow(Text(TextId::Gateway), m_gateway);
    auto *macRow = new QHBoxLayout;
    for (auto &edit : m_mac) {
        edit = new QLineEdit(this);
        edit->setMaxLength(2);
        TKeyPress_Value16_Limit::instance().Bind(edit);
        macRow->addWidget(edit);
    }
    form->addRow(Text(TextId::PhysicalAddress), macRow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgSpts::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Also stores the settings as m_read, the baseline against which Read compares the enable box.
void TdlgSpts::Load(const TSptsSettings &s)
{
    m_enable->setChecked(s.enable != 0);
    m_port->setText(QString::number(s.port));
    m_bitrate->setText(QString::number(s.bitrate));
    m_source->SetIP(s.sourceIp);
    m_mask->SetIP(s.mask);
    m_gateway->SetIP(s.gateway);
    m_dest->SetIP(s.destIp);
    // Two digits with a leading zero, in capitals: 10 shows as "0A".
    for (size_t i = 0; i < m_mac.size(); ++i)
        m_mac[i]->setText(QStringLiteral("%1").arg(s.mac[i], 2, 16, QLatin1Char('0')).toUpper());
    m_read = s;
}

TSptsSettings TdlgSpts::Read() const
{
    TSptsSettings s;
    // The box left as the entry showed it keeps the byte read (5 stays 5).
    s.enable = static_cast<std::uint8_t>(TwoStateValue(m_enable->isChecked(), m_read.enable != 0, m_read.enable));
    // A number past its field is refused rather than cut: the entry goes to the device as it reads.
    const int port = StrToInt(m_port->text());
    // The range is tested on the wide number, before the cast: 65536 would otherwise turn into
    // port 0. The bit rate below follows the same pattern, where 256 would become 0.
    if (port < 0 || port > 0xFFFF)
        throw ConversionError(QStringLiteral("PortNum: %1 is not a port number (0 to 65535)").arg(m_port->text()));
    s.port = static_cast<std::uint16_t>(port);
    const std::int64_t bitrate = DecimalToUnits(m_bitrate->text(), 0, FinerDigits::Drop);
    if (bitrate < 0 || bitrate > 0xFF)
        throw ConversionError(
            QStringLiteral("%1: %2 is not a bit rate from 0 to 255").arg(Text(TextId::OutputBitrate), m_bitrate->text()));
    s.bitrate = static_cast<std::uint8_t>(bitrate);
    s.sourceIp = m_source->GetIP();
    s.mask = m_mask->GetIP();
    s.gateway = m_gateway->GetIP();
    s.destIp = m_dest->GetIP();
    // The constructor limits each edit to two characters, so a pair such as "7F" fits its byte
    // whole.
    for (size_t i = 0; i < m_mac.size(); ++i)
        s.mac[i] = static_cast<std::uint8_t>(HexTextToInt(m_mac[i]->text()) & 0xFF);
    return s;
}

void TdlgSpts::accept()
{
    try {
        // Read throws before the assignment takes place, so after a refusal m_read still holds the
        // loaded settings and the next OK compares with those again.
        m_read = Read();
    } catch (const ConversionError &error) {
        ShowMessageBox(this, error.message(), windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    QDialog::accept();
}

int TdlgSpts::Execute(std::span<std::uint8_t, TSptsSettings::kEntrySize> entry)
{
    Load(TSptsSettings::decode(entry));
    // exec() runs its own event loop until the dialog closes; the caller's buffer behind `entry`
    // must stay valid all that time.
    const int result = exec();
    if (result == QDialog::Accepted)
        m_read.encodeInto(entry);
    // A rejected dialog gives 2 here, not QDialog's 0.
    return result == QDialog::Accepted ? 1 : 2;
}

} // namespace orvik
