/*
 * Keeps one process-wide list of online devices, each an address and type pair, guarded by a
 * mutex. Text addresses are turned into 32-bit numbers before they are compared or stored. The
 * device query and the file functions at the end do nothing or return defaults.
 */
#include "shell/app/pending_seams.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QStringList>
#include <QtCore/QtEndian>

namespace orvik::pending {

namespace {

quint32 inetAddr(const QString &ip)
{
    const QStringList parts = ip.split(QLatin1Char('.'));
    // Anything but four parts of 0 to 255 gives 0xFFFFFFFF, the same value as 255.255.255.255.
    if (parts.size() != 4)
        return 0xFFFFFFFFu;
    quint32 host = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const uint v = part.toUInt(&ok);
        if (!ok || v > 255)
            return 0xFFFFFFFFu;
        host = (host << 8) | v;
    }
    return qToBigEndian(host);
}

} // namespace

// The caller must hold m_lock. Locking here as well would deadlock, as QMutex is not recursive.
int TDevMange::indexOfLocked(quint32 address, int type) const
{
    for (int i = 0; i < m_list.size(); ++i)
        if (m_list[i].address == address && m_list[i].type == type)
            return i;
    return -1;
}

int TDevMange::IndexOf(quint32 address, int type) const
{
    QMutexLocker lock(&m_lock);
    return indexOfLocked(address, type);
}

bool TDevMange::Contains(const QString &ip, int type) const
{
    return IndexOf(inetAddr(ip), type) >= 0;
}

bool TDevMange::Add(const QString &ip, int type)
{
    QMutexLocker lock(&m_lock);
    const quint32 address = inetAddr(ip);
    // Search and append share one lock, so two threads cannot both add the same pair.
    if (indexOfLocked(address, type) >= 0)
        return false;
    m_list.append(TOnlineDev{address, type});
    return true;
}

bool TDevMange::Remove(const QString &ip, int type)
{
    QMutexLocker lock(&m_lock);
    const int i = indexOfLocked(inetAddr(ip), type);
    if (i < 0)
        return false;
    m_list.removeAt(i);
    return true;
}

void TDevMange::Clear()
{
    QMutexLocker lock(&m_lock);
    m_list.clear();
}

TDevMange *GetDevMange()
{
    // Made on the first call and kept until the process ends; callers must not delete it.
    static TDevMange list;
    return &list;
}

int QueryDeviceType(const QString &, int) { return 0; }
void BackupConfigFile(const QString &, const QString &, int) {}
void RestoreConfigFile(const QString &, const QString &, int) {}

} // namespace orvik

#include "shell/app/pending_core.h"
#include <QtCore/QSettings>

namespace orvik::pending {
FileLoadReport LoadRegistrySettingsImage(QSettings &, TSettingsImage &) { return {}; }
void SaveRegistrySettingsImage(QSettings &, const QString &, const QString &) {}
} // namespace orvik
