/*
 * Describes the parameter block of the cable QAM modulator, its read and write requests, and two
 * conversions: a byte rate to Mbit/s text, and the device's 8-byte clock record to and from
 * QDateTime. The rows cover only plain fields, and the two constellation lists are exported apart
 * from them because the right one depends on the chosen standard.
 */
#include "panels/core/d5b_blocks.h"

#include "toolbox/tables/decimal_text.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD5BInputs[] = {{"ASI", 0}, {"TUNER", 1}};
constexpr TTextValue kD5BStandards[] = {{"J.83A(DVB-C)", 0}, {"J.83B", 1}, {"J.83C", 2}};
constexpr TTextValue kD5BBandwidths[] = {{"8M", 0}, {"7M", 1}, {"6M", 2}};
constexpr TTextValue kD5BFfts[] = {{"2k", 0}, {"8k", 1}};
constexpr TTextValue kD5BGuards[] = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
constexpr TTextValue kD5BQamA[] = {{"16QAM", 0}, {"32QAM", 1}, {"64QAM", 2}, {"128QAM", 3}, {"256QAM", 4}};
constexpr TTextValue kD5BQamBC[] = {{"64QAM", 0}, {"256QAM", 1}};

// The output level is a signed 16-bit number of tenths, so -10.5 is stored as -105. The RF
// frequency keeps three decimals, so 474.000 is stored as 474000.
constexpr TFieldRow kD5BRows[] = {
    FlagRow("chkNITInsert", 4, 1),
    FlagRow("chkbPATInsert", 6, 1),
    FlagRow("chkbPMTInsert", 7, 1),
    FlagRow("chkbSDTInsert", 8, 1),
    ChoiceRow("cbInputSelect", 9, 1, kD5BInputs),
    ChoiceRow("cbStandard", 12, 1, kD5BStandards),
    ChoiceRow("cbBandWidth", 14, 1, kD5BBandwidths),
    ChoiceRow("cbFFT", 15, 1, kD5BFfts),
    ChoiceRow("cbGuardInterval", 16, 1, kD5BGuards),
    DecimalRow("edtRF_out_level", 18, 2, 1).Signed(),
    WholeRow("edtSymbolrate", 20, 4),
    DecimalRow("edtRF_Freq", 24, 4, 3),
};

} // namespace

const TBlockLayout kD5BParamLayout{"D5B QAM parameters", kD5BBlockSize, kD5BRows, SetStart::LastRead};
const TextValueTable kD5BConstellationsA{kD5BQamA};
// The same code means different things in the two lists: 1 is 32QAM in the first and 256QAM here,
// so a stored constellation can only be read together with the standard.
const TextValueTable kD5BConstellationsBC{kD5BQamBC};

TBlockRequests D5BRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x5B\x03", 3);
    requests.writeHeader = QByteArray("\x47\x5B\x04", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    requests.reReadAfterSet = false;
    return requests;
}

// The value is widened to 64 bits before the multiplication, since eight times a large 32-bit rate
// would overflow. For example, 1250000 bytes per second become 10000000 units, which is 10 Mbit/s.
QString D5BRateText(std::uint32_t bytesPerSecond)
{
    // bytes x 8 bits, in units of 10^-6 Mbit/s
    return UnitsToDecimal(std::int64_t(bytesPerSecond) * 8, 6);
}

std::optional<QDateTime> D5BDateTimeBlock::toDateTime() const
{
    // Bytes 4 and 7 are not looked at. A year byte of 24 gives 2024, and a month of 13 or an hour
    // of 25 makes the result empty through the check below.
    const QDate date(2000 + bytes[6], bytes[5], bytes[3]);
    const QTime time(bytes[2], bytes[1], bytes[0]);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<D5BDateTimeBlock> D5BDateTimeBlock::fromDateTime(const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    if (!date.isValid() || date.year() < 2000 || date.year() > 2255)
        return std::nullopt;
    D5BDateTimeBlock b;
    b.bytes = {std::uint8_t(time.second()), std::uint8_t(time.minute()), std::uint8_t(time.hour()),
               std::uint8_t(date.day()),    0,
               std::uint8_t(date.month()),  std::uint8_t(date.year() - 2000),
               0};
    return b;
}

} // namespace orvik::panels
