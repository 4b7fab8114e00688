/*
 * Holds the QAM modulator's wire formats as functions over byte arrays and text; nothing here
 * sends or waits. One layout describes the parameter block, and small builders give the request
 * headers. The same Set header starts a live write and the block inside a settings file, so a
 * loaded file yields a block ready to send. The PID functions turn a received flag table into a
 * list and a list back into a full table.
 */
#include "panels/core/d3_blocks.h"

#include "toolbox/tables/decimal_text.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD3QamModes[] = {{"16QAM", 0}, {"32QAM", 1}, {"64QAM", 2}, {"128QAM", 3}, {"256QAM", 4}};
constexpr TTextValue kD3LoopOut[] = {{"DS3--->ASI", 0}, {"ASI--->ASI", 1}};
constexpr TTextValue kD3Inputs[] = {{"ASI", 0},    {"DS3-1", 1}, {"DS3-2", 2}, {"DS3-3", 3},
                                    {"DS3-4", 4},  {"DS3-5", 5}, {"DS3-6", 6}, {"DS3-7", 7},
                                    {"DS3-8", 8},  {"DS3-9", 9}, {"DS3-10", 10}};
constexpr TTextValue kD3EncodeModes[] = {{"Annex A", 0}, {"Annex B", 1}};

// The last DecimalRow number is the count of decimal places kept: 870.00 MHz is stored as 87000
// and 6.875 Msym/s as 6875. The attenuation keeps one place, so 16.0 dB is 160 and fits its single
// byte.
constexpr TFieldRow kD3Rows[] = {
    DecimalRow("Edit43", 3, 4, 2).Fixed(2).Caption("Frequency").Unit("MHz"),
    DecimalRow("Edit41", 7, 4, 3).Fixed(3).Caption("Symbol_Rate").Unit("Msym/s"),
    ChoiceRow("ComboBox15", 11, 1, kD3LoopOut).Caption("CircleMode"),
    ChoiceRow("ComboBox2", 14, 1, kD3Inputs).Caption("Input Mode"),
    DecimalRow("Edit42", 15, 1, 1).Caption("RF ATT").Unit("dB"),
    ChoiceRow("ComboBox1", 16, 1, kD3QamModes).Caption("Qam Mode"),
    ChoiceRow("rgEncodeMode", 17, 1, kD3EncodeModes).Caption("Encode Mode"),
    FlagRow("cbPatIns", 19, 1).Caption("Pat Insert"),
    FlagRow("cbPmtIns", 20, 1).Caption("Pmt Insert"),
    FlagRow("cbSdtIns", 21, 1).Caption("Sdt Insert"),
};

QByteArray d3Header(char command)
{
    return QByteArray("GD", 2) + command;
}

} // namespace

const TBlockLayout kD3Layout{"D3 QAM parameters", kD3BlockSize, kD3Rows, SetStart::LastRead};

QByteArray D3GetRequest() { return d3Header('\x03'); }
QByteArray D3SetHeader() { return d3Header('\x04'); }
QByteArray D3PidGetRequest() { return d3Header('\x05'); }
QByteArray D3PidSetHeader() { return d3Header('\x06'); }
QByteArray D3OriginalSiRequest() { return d3Header('\x01'); }
QByteArray D3StatusRequest() { return QByteArray("\x47\x96", 2); }

bool D3ReplyIsBlock(QByteArrayView reply)
{
    // The size test comes first so that bytes 0 and 1 exist when they are read.
    return reply.size() == kD3BlockSize && !(quint8(reply[0]) == 0xFF && quint8(reply[1]) == 0xFF);
}

QString D3CheckEditText(D3Edit edit, QStringView text)
{
    if (text.isEmpty())
        return {};
    if (text.front() == QLatin1Char('.') || text.count(QLatin1Char('.')) > 1) {
        switch (edit) {
        case D3Edit::SymbolRate:
            return QStringLiteral("Format Error (example:6.875)");
        case D3Edit::RfAttenuation:
            return QStringLiteral("Format Error (example:16.0)");
        case D3Edit::Frequency:
            return QStringLiteral("Format Error (example:870.00)");
        }
    }
    // Compared in millionths, exactly as typed.
    const std::optional<std::int64_t> micro = TryDecimalToUnits(text, 6);
    if (!micro)
        return {};
    // The limits differ at the edge: a symbol rate of exactly 7 and an attenuation of exactly 16
    // pass, while a frequency of exactly 1000 is refused.
    switch (edit) {
    case D3Edit::SymbolRate:
        return *micro > 7'000'000 ? QStringLiteral("input out of Range ") : QString();
    case D3Edit::RfAttenuation:
        return *micro > 16'000'000 ? QStringLiteral("input out of Range ") : QString();
    case D3Edit::Frequency:
        return *micro >= 1'000'000'000 ? QStringLiteral("Range<1000") : QString();
    }
    return {};
}

std::optional<double> D3StatusRateMbps(QByteArrayView reply)
{
    if (reply.size() < 4 || (quint8(reply[0]) == 0xFF && quint8(reply[1]) == 0xFF))
        return std::nullopt;
    const std::uint32_t w = quint8(reply[2]) | (std::uint32_t(quint8(reply[3])) << 8);
    // Each shift drops its fraction, so the order of the steps is part of the result. For w =
    // 32768: 49283072 >> 10 = 48128, x 125 = 6016000, >> 7 = 47000 kbit/s, or 47 Mbps. Even the
    // largest w, 65535, keeps both products within 32 bits.
    const std::uint32_t kbits = (((w * 1504u) >> 10) * 125u) >> 7;
    return double(float(kbits) * 0.001f);
}

std::vector<int> D3FlaggedPids(QByteArrayView reply)
{
    std::vector<int> pids;
    for (int pid = 0; pid < kD3PidCount && 3 + pid < reply.size(); ++pid) {
        if (reply[3 + pid] == 1)
            pids.push_back(pid);
    }
    return pids;
}

QByteArray D3PidFilterDatagram(std::span<const int> pids)
{
    QByteArray datagram = D3PidSetHeader();
    // The table goes out whole, 3 + 8192 = 8195 bytes, so a PID missing from the list is sent as
    // 0. PIDs out of range are dropped and repeated ones change nothing.
    QByteArray flags(kD3PidCount, '\0');
    for (int pid : pids) {
        if (pid >= 0 && pid < kD3PidCount)
            flags[pid] = 1;
    }
    return datagram + flags;
}

QString D3PidHexText(int pid)
{
    // Only the digits are upper-cased, so the x stays small: 8191 gives 0x1FFF.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(pid, 2, 16, QLatin1Char('0')).toUpper();
}

QByteArray D3ConfigFileBytes(const QByteArray &block)
{
    return QByteArray(kD3FileMagic.data(), kD3FileMagic.size()) + block;
}

D3ConfigLoad D3ParseConfigFile(QByteArrayView file)
{
    D3ConfigLoad load;
    // The magic is tested before the size, so a foreign file of any length is refused silently and
    // only a file with our magic gets a message.
    if (!file.startsWith(kD3FileMagic)) {
        load.silent = true;
        return load;
    }
    if (file.size() != kD3FileSize) {
        load.message = QStringLiteral("The file is not a QAM modulator settings file: %1 bytes instead of %2.")
                           .arg(file.size())
                           .arg(kD3FileSize);
        return load;
    }
    const QByteArray block = file.sliced(kD3FileMagic.size()).toByteArray();
    if (!block.startsWith(D3SetHeader())) {
        load.message = QStringLiteral("The file is not a QAM modulator settings file: its block does not begin "
                                      "with the Set header.");
        return load;
    }
    const QString fault = CheckBlock(kD3Layout, std::span(reinterpret_cast<const std::uint8_t *>(block.constData()),
                                                          std::size_t(block.size())));
    if (!fault.isEmpty()) {
        load.message = fault;
        return load;
    }
    load.ok = true;
    load.block = block;
    return load;
}

} // namespace orvik::panels
