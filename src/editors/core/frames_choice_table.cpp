/*
 * Generates choice rows from whole tenths and writes the decimal text with integer arithmetic
 * only.
 */
#include "editors/core/frames_choice_table.h"

namespace orvik::frames {

QString TenthsText(int tenths)
{
    // The sign is taken off first because -5 / 10 is 0 in C++ and would lose it: -5 reads "-0.5".
    const int magnitude = tenths < 0 ? -tenths : tenths;
    QString text = tenths < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 10);
    if (magnitude % 10 != 0)
        text += QLatin1Char('.') + QString::number(magnitude % 10);
    return text;
}

FrameChoices TenthsRows(int count, int firstTenths, int stepTenths, std::uint32_t firstValue, std::uint32_t valueStep)
{
    FrameChoices rows;
    rows.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row)
        rows.push_back({TenthsText(firstTenths + row * stepTenths), firstValue + std::uint32_t(row) * valueStep});
    return rows;
}

} // namespace orvik::frames
