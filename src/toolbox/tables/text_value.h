#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <span>

namespace orvik {

// One row of a constant choice table: the text an operator sees (UTF-8) and the value the device
// takes. Tables are plain constant arrays; row order is display order. Lists filled from a table
// carry each row's value as their item's object (toolbox/widgets/list_fillers.h).
struct TTextValue
{
    const char *text;
    std::int32_t value;
};

using TextValueTable = std::span<const TTextValue>;

// The value of the first row whose text equals the text exactly (case and all); -1 when none.
int FindValueByText(QStringView text, TextValueTable rows);

// The text of the first row with the value; a null QString when none.
QString FindTextByValue(int value, TextValueTable rows);

} // namespace orvik
