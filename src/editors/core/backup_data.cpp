/*
 * Sizes the buffer with ten bytes beyond m_size.
 */
#include "editors/core/backup_data.h"

namespace orvik {

void TData::SetSize(int size)
{
    if (size < 0)
        size = 0;
    // A first SetSize(0) passes this test and still allocates.
    if (size == m_size && !m_bytes.empty())
        return;
    m_bytes.resize(static_cast<size_t>(size) + 10, 0);
    m_size = size;
}

} // namespace orvik
