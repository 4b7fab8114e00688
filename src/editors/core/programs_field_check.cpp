/*
 * Converts typed numbers and range-checks them, turning each failure into a labelled message. A
 * failed read still returns a usable number, so callers must test ok() before using any result.
 */
#include "editors/core/programs_field_check.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/hex_text.h"

namespace orvik {

void FieldCheck::refuse(const QString &message)
{
    // The message must not be empty, because ok() judges by the text alone.
    if (m_error.isEmpty())
        m_error = message;
}

quint32 FieldCheck::hex(const QString &text, quint32 maximum, const QString &label)
{
    qint64 value = 0;
    try {
        // The step through quint32 keeps a value with its top bit set from counting as negative
        // and slipping under the maximum: -1 becomes 4294967295.
        value = qint64(quint32(HexTextToInt(text)));
    } catch (const ConversionError &error) {
        refuse(QStringLiteral("%1: %2").arg(label, error.message()));
        return 0;
    }
    if (value > qint64(maximum)) {
        refuse(QStringLiteral("%1: 0x%2 is out of range (0x0 to 0x%3)")
                   .arg(label, QString::number(value, 16).toUpper(), QString::number(maximum, 16).toUpper()));
        return 0;
    }
    return quint32(value);
}

qint64 FieldCheck::dec(const QString &text, qint64 minimum, qint64 maximum, const QString &label)
{
    const auto value = TryStrToInt(text);
    if (!value) {
        refuse(QStringLiteral("%1: %2").arg(label, ConversionError::notInteger(text).message()));
        // Falls back to the minimum, not 0, so the result stays in range.
        return minimum;
    }
    if (*value < minimum || *value > maximum) {
        refuse(QStringLiteral("%1: %2 is out of range (%3 to %4)")
                   .arg(label, QString::number(*value), QString::number(minimum), QString::number(maximum)));
        return minimum;
    }
    return *value;
}

} // namespace orvik
