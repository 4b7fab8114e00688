#pragma once
// Stand-ins for pieces that other parts of the program are still building; each goes away as soon
// as the real one is in the tree.

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <functional>

#include <cstdint>
#include <span>

class QWidget;

namespace orvik {
namespace pending {

// Online list: (IPv4 address, device type) pairs that answer the presence monitor.
struct TOnlineDev {
    quint32 address = 0;
    int type = 0;
};

class TDevMange {
public:
    int IndexOf(quint32 address, int type) const;
    bool Contains(const QString &ip, int type) const;
    bool Add(const QString &ip, int type);
    bool Remove(const QString &ip, int type);
    void Clear();

private:
    int indexOfLocked(quint32 address, int type) const;
    mutable QMutex m_lock;
    QList<TOnlineDev> m_list;
};

TDevMange *GetDevMange();

int QueryDeviceType(const QString &ip, int port);
void BackupConfigFile(const QString &fileName, const QString &ip, int port);
void RestoreConfigFile(const QString &fileName, const QString &ip, int port);

} // namespace pending
using namespace pending;
} // namespace orvik
