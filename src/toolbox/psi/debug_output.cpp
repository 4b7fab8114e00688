/*
 * Formats bytes as hex and writes trace lines to a Qt logging category. The category's default
 * level is warning, so debug lines appear only once it is enabled, and both writers test this
 * before they format anything.
 */
#include "toolbox/psi/debug_output.h"

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>

#include <cstdarg>
#include <cstdio>

namespace orvik {
namespace {
Q_LOGGING_CATEGORY(lcPsiTrace, "orvik.psi.trace", QtWarningMsg)
}

QByteArray FormatHexBytes(QByteArrayView data)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(data.size() * 3);
    for (char c : data) {
        // Where char is signed, a byte such as 0xF0 would otherwise shift to a negative table
        // index.
        const auto b = quint8(c);
        out.append(kDigits[b >> 4]);
        out.append(kDigits[b & 0x0F]);
        out.append(' ');
    }
    return out;
}

void DebugHexDump(QByteArrayView data)
{
    if (lcPsiTrace().isDebugEnabled())
        qCDebug(lcPsiTrace).noquote() << QString::fromLatin1(FormatHexBytes(data));
}

void Trace(const char *format, ...)
{
    if (!lcPsiTrace().isDebugEnabled())
        return;
    // Longer text is cut to 1023 bytes plus the terminator.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCDebug(lcPsiTrace).noquote() << QString::fromLocal8Bit(text);
}

} // namespace orvik
