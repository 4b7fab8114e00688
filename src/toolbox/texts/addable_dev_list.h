#pragma once

#include <QtCore/QString>

#include <vector>

namespace orvik {

// The (name, type) pairs that the main window and the device dialogs offer when an operator adds
// equipment. Holds at most kCapacity entries.
class AddableDevList
{
public:
    static constexpr int kCapacity = 128;

    // Appends an entry; past the capacity the entry is dropped and the drop is logged.
    void append(const QString &name, int type);
    void clear() { m_entries.clear(); }

    int count() const { return static_cast<int>(m_entries.size()); }

    // An index at or beyond count() is a programming error: the program stops with the assertion
    // "Index<GetDevCount()".
    QString name(int index) const;
    int type(int index) const;

private:
    struct Entry
    {
        QString name;
        int type = 0;
    };

    const Entry &checkedAt(int index) const;

    std::vector<Entry> m_entries;
};

} // namespace orvik
