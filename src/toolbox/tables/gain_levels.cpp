#include "toolbox/tables/gain_levels.h"

#include "toolbox/tables/decimal_text.h"

#include <algorithm>
#include <limits>

namespace orvik {

GainTable ChannelGainTable()
{
    GainTable table;
    for (std::uint32_t code = 0; code <= 40; ++code)
        table.push_back({-20 + int(code), code});
    return table;
}

GainTable AllChannelGainTable()
{
    GainTable table;
    for (std::uint32_t code = 0; code <= 44; ++code)
        table.push_back({60 - 5 * int(code), code});
    std::sort(table.begin(), table.end(), [](const GainRow &a, const GainRow &b) { return a.tenths < b.tenths; });
    return table;
}

std::optional<GainRow> GainRowForCode(const GainTable &table, std::uint32_t code)
{
    for (const GainRow &row : table)
        if (row.code == code)
            return row;
    return std::nullopt;
}

GainRow SnapGainText(const GainTable &table, QStringView text)
{
    const double number = StrToFloat(text); // raises for a text that is not a number
    // The typed number rounded up to whole tenths, exactly: toward zero first, then one tenth up
    // when a positive number had finer digits. Numbers beyond any row go to the ends.
    std::int64_t ceilTenths = 0;
    if (const auto tenths = TryDecimalToUnits(text, 1, FinerDigits::Drop)) {
        ceilTenths = *tenths;
        if (number > 0 && !TryDecimalToUnits(text, 1, FinerDigits::Reject))
            ++ceilTenths;
    } else {
        ceilTenths = number > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    for (const GainRow &row : table)
        if (row.tenths >= ceilTenths)
            return row;
    return table.back();
}

QString GainText(const GainRow &row)
{
    return UnitsToDecimal(row.tenths, 1);
}

} // namespace orvik
