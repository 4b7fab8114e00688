/*
 * Gives the QPSK modulator's parameter layout, its fixed requests and the decoding of its replies.
 * A Get reply is to be checked with D4ReplyIsBlock before it is read through kD4Layout; a rate
 * reply goes straight to D4RateMbps, which checks the length itself.
 */
#include "panels/core/d4_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD4CodeRates[] = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};
// RF level attenuation in 0.1 dB, whole decibels 0 to 20.
constexpr TTextValue kD4RfLevels[] = {
    {"0.0", 0},    {"1.0", 10},   {"2.0", 20},   {"3.0", 30},   {"4.0", 40},   {"5.0", 50},   {"6.0", 60},
    {"7.0", 70},   {"8.0", 80},   {"9.0", 90},   {"10.0", 100}, {"11.0", 110}, {"12.0", 120}, {"13.0", 130},
    {"14.0", 140}, {"15.0", 150}, {"16.0", 160}, {"17.0", 170}, {"18.0", 180}, {"19.0", 190}, {"20.0", 200}};
constexpr TTextValue kD4RollOffs[] = {{"0.20", 0}, {"0.25", 1}, {"0.35", 2}, {"", 3}};

// Frequency keeps two decimals and symbol rate three, so 950.00 is stored as 95000 and 27.500 as
// 27500. The largest attenuation, 200, still fits its single byte.
constexpr TFieldRow kD4Rows[] = {
    DecimalRow("edtFreq", 3, 4, 2).Caption("Frequency").Unit("MHz"),
    DecimalRow("edtSymbol_rate", 7, 4, 3).Caption("Symbol Rate").Unit("Msym/s"),
    FlagRow("chkNit", 12, 1).Caption("NIT Insertion"),
    ChoiceRow("cbFreq_Convolute", 13, 1, kD4CodeRates).Caption("Punctured Convolutional Codes"),
    ChoiceRow("cbRf", 15, 1, kD4RfLevels).Caption("RF level attenuate").Unit("db"),
    ChoiceRow("cbRoll_off", 16, 1, kD4RollOffs).Caption("Roll off factor"),
};

} // namespace

// Bytes 11 and 14 are reserved and go out as 0.
const TBlockLayout kD4Layout{"D4 QPSK parameters", kD4BlockSize, kD4Rows, SetStart::Zeros};

QByteArray D4GetRequest() { return QByteArray("GI\x03", 3); }
QByteArray D4SetHeader() { return QByteArray("GI\x04", 3); }
QByteArray D4RateRequest() { return QByteArray("\x47\x96", 2); }
QByteArray D4ResetRequest() { return QByteArray("\x47\x0B", 2); }

bool D4ReplyIsBlock(QByteArrayView reply)
{
    // A longer reply is accepted too, unlike the exact size the D3 check asks for.
    return reply.size() >= kD4BlockSize;
}

double D4RateMbps(QByteArrayView reply)
{
    if (reply.size() < 5)
        return 0;
    const std::uint32_t v = (std::uint32_t(quint8(reply[2])) << 16) | (std::uint32_t(quint8(reply[3])) << 8)
                            | quint8(reply[4]);
    // The shift drops the low seven bits: bytes 5B 8D 80 give 6000000, >> 7 is 46875 kbit/s, or
    // 46.875 Mbps.
    return double(v >> 7) * 0.001;
}

} // namespace orvik::panels
