/*
 * Picks the frame for an input kind and converts between the text of the edits and the record's
 * 32-bit units. Both text parsers end in one shared range check.
 */
#include "editors/core/frames_tuner_units.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"

namespace orvik::frames {

TunerFrame TunerFrameForKind(std::uint8_t kind)
{
    switch (kind) {
    case 0:
        return TunerFrame::Asi;
    case 2:
        return TunerFrame::Dvbc;
    case 3:
    case 4:
    case 7:
        return TunerFrame::Dvbs;
    case 5:
        return TunerFrame::Dvbt;
    case 6:
        return TunerFrame::Isdbt;
    default:
        return TunerFrame::None;
    }
}

QString UnitsText(std::uint32_t units, int scale)
{
    return UnitsToDecimal(std::int64_t(units), scale);
}

static std::uint32_t InUnsignedRange(std::int64_t value, QStringView text)
{
    // Compared while still 64 bits wide: narrowing first would turn -1 into 4294967295 and let it
    // pass.
    if (value < 0 || value > std::int64_t(0xFFFFFFFFu))
        throw ConversionError(QStringLiteral("'%1' is out of range").arg(text));
    return std::uint32_t(value);
}

std::uint32_t UnitsFromText(QStringView text, int scale)
{
    return InUnsignedRange(DecimalToUnits(text, scale, FinerDigits::Drop), text);
}

std::uint32_t WholeFromText(QStringView text)
{
    // Rejecting finer digits makes "27500.5" an error here, where UnitsFromText would drop the
    // extra digit.
    const auto value = TryDecimalToUnits(text, 0, FinerDigits::Reject);
    if (!value)
        throw ConversionError::notInteger(text);
    return InUnsignedRange(*value, text);
}

} // namespace orvik::frames
