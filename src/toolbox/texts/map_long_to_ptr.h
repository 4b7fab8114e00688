#pragma once

#include <QtCore/QtGlobal>

#include <utility>
#include <vector>

namespace orvik {

// A small list map from a 32-bit key to a pointer. Keys are not unique: Add never tests for a
// duplicate, and the searches find the first pair. The values are not owned. No lock of its own;
// its user serialises access.
class TMapLongToPtr
{
public:
    virtual ~TMapLongToPtr() = default;

    // Index of the first pair with the key, or -1.
    int IndexOf(qint32 key) const;
    // Stores the value of the first pair with the key and returns true; false leaves value alone.
    bool Find(qint32 key, void *&value) const;
    // Appends a pair and returns its index.
    int Add(qint32 key, void *value);
    void Clear() { m_pairs.clear(); }

    int Count() const { return static_cast<int>(m_pairs.size()); }
    qint32 KeyAt(int index) const { return m_pairs.at(static_cast<size_t>(index)).first; }
    void *ValueAt(int index) const { return m_pairs.at(static_cast<size_t>(index)).second; }

private:
    std::vector<std::pair<qint32, void *>> m_pairs;
};

} // namespace orvik
