#pragma once

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <cstdint>

namespace orvik {

// The dotted IPv4 text as the platform's inet_addr converts it: the address in network byte
// order as it lies in memory; text that is not an address gives 0xFFFFFFFF.
std::uint32_t InetAddr(const QString &ipText);

// One entry of the online list.
struct TOnlineDev {
    std::uint32_t address = 0; // network byte order, as InetAddr gives it
    std::int32_t type = 0;

    bool operator==(const TOnlineDev &) const = default;
};

// The online list: the (address, device type) pairs that currently answer the presence monitor,
// in the order they were added, without duplicates. The monitor thread writes it and the GUI
// thread reads it; every operation takes the list's own lock, and no caller holds it across calls.
class TDevMange {
public:
    int IndexOf(std::uint32_t address, std::int32_t type) const;
    bool Contains(const QString &ipText, std::int32_t type) const;
    // False, changing nothing, when the pair is already listed.
    bool Add(const QString &ipText, std::int32_t type);
    // False when the pair is not listed.
    bool Remove(const QString &ipText, std::int32_t type);

    int count() const;
    QList<TOnlineDev> entries() const; // a copy taken under the lock
    void Clear();

private:
    int indexOfLocked(std::uint32_t address, std::int32_t type) const;

    mutable QMutex m_lock;
    QList<TOnlineDev> m_entries;
};

// The one online list of the program (g_DevMange), alive for the whole run.
TDevMange *GetDevMange();

} // namespace orvik
