/*
 * Builds the conversion error and keeps a UTF-8 copy of its message, so the pointer from what()
 * stays valid while the exception lives.
 */
#include "toolbox/tables/conversion_error.h"

namespace orvik {

// Converts m_message, not the moved-from parameter; this relies on m_message being declared first.
ConversionError::ConversionError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

ConversionError ConversionError::notInteger(QStringView text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

ConversionError ConversionError::notNumber(QStringView text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace orvik
