/*
 * Keeps the online pairs in one mutex-guarded list that is searched from the front. Text addresses
 * are converted before the lock is taken, which keeps the locked part short. Add and Remove hold
 * the lock across both search and change, so no other thread can alter the list in between.
 */
#include "panels/base/dev_mange.h"

#include <QtCore/QMutexLocker>

#include <arpa/inet.h>

namespace orvik {

std::uint32_t InetAddr(const QString &ipText)
{
    const QByteArray text = ipText.toLatin1();
    return static_cast<std::uint32_t>(::inet_addr(text.constData()));
}

// The caller must already hold m_lock; the mutex is not recursive, so Add calling IndexOf instead
// would deadlock.
int TDevMange::indexOfLocked(std::uint32_t address, std::int32_t type) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].address == address && m_entries[i].type == type)
            return i;
    }
    return -1;
}

int TDevMange::IndexOf(std::uint32_t address, std::int32_t type) const
{
    // The index can be out of date once the lock is released.
    QMutexLocker locker(&m_lock);
    return indexOfLocked(address, type);
}

bool TDevMange::Contains(const QString &ipText, std::int32_t type) const
{
    return IndexOf(InetAddr(ipText), type) >= 0;
}

bool TDevMange::Add(const QString &ipText, std::int32_t type)
{
    const std::uint32_t address = InetAddr(ipText);
    QMutexLocker locker(&m_lock);
    if (indexOfLocked(address, type) >= 0)
        return false;
    m_entries.append(TOnlineDev{address, type});
    return true;
}

bool TDevMange::Remove(const QString &ipText, std::int32_t type)
{
    const std::uint32_t address = InetAddr(ipText);
    QMutexLocker locker(&m_lock);
    const int index = indexOfLocked(address, type);
    if (index < 0)
        return false;
    m_entries.removeAt(index);
    return true;
}

int TDevMange::count() const
{
    QMutexLocker locker(&m_lock);
    return int(m_entries.size());
}

QList<TOnlineDev> TDevMange::entries() const
{
    QMutexLocker locker(&m_lock);
    return m_entries;
}

void TDevMange::Clear()
{
    QMutexLocker locker(&m_lock);
    m_entries.clear();
}

TDevMange *GetDevMange()
{
    static TDevMange g_DevMange;
    return &g_DevMange;
}

} // namespace orvik
