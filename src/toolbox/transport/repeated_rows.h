#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>

#include <deque>
#include <span>
#include <vector>

// Rows of a block in which a record repeats (tuner records, table columns): each copy of the
// record's rows lies at its own offset and its control names carry the copy's number from 1
// ("tunerFrequency" becomes "tunerFrequency3"), so the copies stay apart in one layout. The rows
// live as long as the object; a layout made of them is declared like any other.

namespace orvik {

class TRepeatedRows {
public:
    // `count` copies of the record, copy i (0-based) starting at first + i x stride.
    TRepeatedRows &Repeat(std::span<const TFieldRow> record, int count, int first, int stride);
    // One row as it is.
    TRepeatedRows &Add(const TFieldRow &row);

    std::span<const TFieldRow> rows() const { return m_rows; }

private:
    std::deque<QByteArray> m_names; // stable storage of the numbered control names
    std::vector<TFieldRow> m_rows;
};

} // namespace orvik
