/*
 * Scans a choice table from the top in either direction, so of two rows with the same key only the
 * upper is found.
 */
#include "toolbox/tables/text_value.h"

namespace orvik {

int FindValueByText(QStringView text, TextValueTable rows)
{
    for (const TTextValue &row : rows) {
        if (QString::fromUtf8(row.text) == text)
            return row.value;
    }
    return -1;
}

QString FindTextByValue(int value, TextValueTable rows)
{
    for (const TTextValue &row : rows) {
        if (row.value == value)
            return QString::fromUtf8(row.text);
    }
    return QString();
}

} // namespace orvik
