/*
 * Appends device-panel registrations to one global list, which lookups by type scan from the
 * front.
 */
#include "panels/base/t_dev_infos.h"

namespace orvik {

TDevInfos g_DevInfos;

int TDevInfos::Add(int type, quint16 subtype, const QString &displayName, TPanelFactory factory, bool lazy)
{
    auto info = std::make_unique<TDevInfo>();
    info->type = type;
    info->subtype = subtype;
    info->displayName = displayName;
    info->factory = factory;
    info->created = false;
    info->lazy = lazy;
    // Records are allocated separately, so pointers from FindByType or At survive the vector's
    // growth.
    m_items.push_back(std::move(info));
    return int(m_items.size()) - 1;
}

TDevInfo *TDevInfos::FindByType(int type, quint16)
{
    // Duplicates are not rejected by Add: with types 5, 7, 5 registered, 5 finds index 0.
    for (const auto &info : m_items)
        if (info->type == type)
            return info.get();
    return nullptr;
}

int RegisterDevInfo(int type, quint16 subtype, const QString &displayName, TPanelFactory factory, bool lazy)
{
    return g_DevInfos.Add(type, subtype, displayName, factory, lazy);
}

} // namespace orvik
