#pragma once

#include <QtCore/QString>

#include <memory>
#include <vector>

class QWidget;

namespace orvik {

class TfmDev;

// Makes a new device panel owned by the given owner (the tab sheet made for it).
using TPanelFactory = TfmDev *(*)(QWidget *owner);

// One registration of a device-panel type.
struct TDevInfo {
    int type = 0;
    quint16 subtype = 0;
    QString displayName;
    TPanelFactory factory = nullptr;
    bool created = false;  // the panel has been made
    bool lazy = false;     // made on first selection instead of at start-up
};

// The device-type registry, in registration order. Filled once at start-up before the main window
// exists; afterwards only a record's created flag changes.
class TDevInfos {
public:
    int Add(int type, quint16 subtype, const QString &displayName, TPanelFactory factory, bool lazy);
    // The first record of the type; the subtype is accepted and not used.
    TDevInfo *FindByType(int type, quint16 subtype = 0);
    int Count() const { return int(m_items.size()); }
    TDevInfo *At(int index) { return m_items.at(std::size_t(index)).get(); }
    const TDevInfo *At(int index) const { return m_items.at(std::size_t(index)).get(); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TDevInfo>> m_items;
};

extern TDevInfos g_DevInfos;

// Appends a record {type, subtype, name, factory, created = false, lazy} and returns its index.
int RegisterDevInfo(int type, quint16 subtype, const QString &displayName, TPanelFactory factory, bool lazy);

} // namespace orvik
