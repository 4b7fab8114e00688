/*
 * Looks keys up by a linear scan over pairs kept in insertion order, so a key added twice keeps
 * answering with its earlier value until Clear.
 */
#include "toolbox/texts/map_long_to_ptr.h"

namespace orvik {

int TMapLongToPtr::IndexOf(qint32 key) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_pairs[static_cast<size_t>(i)].first == key)
            return i;
    }
    return -1;
}

bool TMapLongToPtr::Find(qint32 key, void *&value) const
{
    const int index = IndexOf(key);
    if (index < 0)
        return false;
    value = m_pairs[static_cast<size_t>(index)].second;
    return true;
}

int TMapLongToPtr::Add(qint32 key, void *value)
{
    m_pairs.push_back({key, value});
    return Count() - 1;
}

} // namespace orvik
