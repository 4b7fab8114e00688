/*
 * Expands a record's rows into numbered copies and collects them with single rows in call order.
 */
#include "toolbox/transport/repeated_rows.h"

namespace orvik {

TRepeatedRows &TRepeatedRows::Repeat(std::span<const TFieldRow> record, int count, int first, int stride)
{
    for (int i = 0; i < count; ++i) {
        for (const TFieldRow &row : record) {
            TFieldRow copy = row;
            m_names.push_back(QByteArray(row.control) + QByteArray::number(i + 1));
            // Growing a deque at its end never moves its elements, so this pointer stays valid.
            copy.control = m_names.back().constData();
            // With first 10 and stride 8, row offset 3 in the third copy gives 29.
            copy.offset = first + i * stride + row.offset;
            m_rows.push_back(copy);
        }
    }
    return *this;
}

TRepeatedRows &TRepeatedRows::Add(const TFieldRow &row)
{
    m_rows.push_back(row);
    return *this;
}

} // namespace orvik
