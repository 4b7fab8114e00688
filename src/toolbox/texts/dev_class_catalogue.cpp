/*
 * Builds a fixed-size table of device kinds and answers lookups from it by type and subtype.
 * Loading fills the plain types first and the registry's subtypes behind them, so subtypes must be
 * registered before the load to appear. Each public lookup takes the mutex, and results are handed
 * out as copies.
 */
#include "toolbox/texts/dev_class_catalogue.h"

#include "toolbox/texts/string_table.h"
#include "toolbox/texts/subtype_registry.h"

namespace orvik {

namespace {

bool matches(const TDevClassInfo &entry, int type, int subtype)
{
    // Only the type is masked to its low byte; the subtype must match in full.
    return entry.type == (type & 0xFF) && entry.subtype == subtype;
}

} // namespace

int DevSubtypeStringId(int type, int subtype)
{
    // These four subtypes have fixed ids that ignore the type. Others are computed: type 5 with
    // subtype 1 gives 256 + 5 + kStringIdFirstDeviceType.
    switch (subtype) {
    case 0x2000:
        return 50586;
    case 0x4000:
        return 51103;
    case 0x8000:
        return 52127;
    case 0xE000:
        return 53663;
    default:
        return subtype * 256 + type + kStringIdFirstDeviceType;
    }
}

DevClassCatalogue::DevClassCatalogue()
    : m_entries(kSize)
{
}

void DevClassCatalogue::load(const SubtypeRegistry &registry)
{
    QMutexLocker lock(&m_mutex);
    // Starting from blank entries also drops fallback names stored since the last load.
    m_entries.assign(kSize, TDevClassInfo{});
    for (int type = 0; type < kPlainTypeCount; ++type) {
        m_entries[static_cast<size_t>(type)] = {static_cast<quint8>(type), 0,
                                                LoadResString(kStringIdFirstDeviceType + type)};
    }
    // Room for 598 - 255 = 343 subtypes; later registrations are left out.
    const int room = kSize - kPlainTypeCount;
    for (int k = 0; k < registry.count() && k < room; ++k) {
        TDevClassInfo entry = registry.at(k);
        entry.name = LoadResString(DevSubtypeStringId(entry.type, entry.subtype));
        m_entries[static_cast<size_t>(kPlainTypeCount + k)] = entry;
    }
}

int DevClassCatalogue::find(int type, int subtype) const
{
    QMutexLocker lock(&m_mutex);
    // Unused entries are type 0, subtype 0 as well, but entry 0 comes first and wins.
    for (int i = 0; i < kSize; ++i) {
        if (matches(m_entries[static_cast<size_t>(i)], type, subtype))
            return i;
    }
    return 0;
}

QString DevClassCatalogue::name(int type, int subtype)
{
    // find() locks and releases the mutex itself, so it must run before the lock below; QMutex is
    // not recursive by default.
    const int index = find(type, subtype);
    QMutexLocker lock(&m_mutex);
    TDevClassInfo &entry = m_entries[static_cast<size_t>(index)];
    if (entry.name.isEmpty())
        entry.name = QStringLiteral("D%1").arg(type & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return entry.name;
}

QString DevClassCatalogue::nameOrEmpty(int type, int subtype) const
{
    const int index = find(type, subtype);
    QMutexLocker lock(&m_mutex);
    return m_entries[static_cast<size_t>(index)].name;
}

TDevClassInfo DevClassCatalogue::entry(int index) const
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= kSize)
        return {};
    return m_entries[static_cast<size_t>(index)];
}

} // namespace orvik
