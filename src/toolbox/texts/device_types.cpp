/*
 * Gives the rest of the program free functions over one shared DeviceTypes object, which ties
 * together the subtype names, the catalogue, the enabled lists and the list of addable devices.
 * Most functions only forward to it. The order of calls matters: subtypes are registered, then the
 * catalogue is loaded, then the addable list is built, because each step reads what the one before
 * it left.
 */
#include "toolbox/texts/device_types.h"

namespace orvik {

namespace {

// The legacy kinds that every build offers (types 7 and 14 are not among them; the main window
// adds its further kinds itself).
constexpr int kLegacyAddableTypes[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17};

} // namespace

DeviceTypes &DeviceTypes::instance()
{
    // Constructed on the first call; C++ makes that initialisation happen once even if threads
    // race to it.
    static DeviceTypes types;
    return types;
}

void DeviceTypes::buildDevList()
{
    // Loaded before the loop, since addDevListType asks these lists about each type.
    m_enabled.loadFromResources();
    // Clearing first keeps a second build from doubling the entries; kinds added by others must
    // then be added again.
    m_devList.clear();
    for (int type : kLegacyAddableTypes)
        addDevListType(type, 0);
}

void DeviceTypes::addDevListType(int type, int subtype)
{
    // A disabled type is skipped silently. Only the type is checked here, not the subtype.
    if (m_enabled.isTypeEnabled(type))
        m_devList.append(m_catalogue.name(type, subtype), type);
}

void DeviceTypes::addDevListEntry(int type)
{
    // No enabled check here, unlike addDevListType: the entry is offered even for a disabled type.
    // The name is always that of the plain type, subtype 0.
    m_devList.append(m_catalogue.name(type, 0), type);
}

void RegisterSubtypeName(int type, int subtype, const QString &name)
{
    DeviceTypes::instance().registerSubtypeName(type, subtype, name);
}

int SubtypeNameCount()
{
    return DeviceTypes::instance().subtypes().count();
}

TDevClassInfo SubtypeNameAt(int index)
{
    return DeviceTypes::instance().subtypes().at(index);
}

void LoadDevClassCatalogue()
{
    DeviceTypes::instance().loadCatalogue();
}

int FindDevClass(int type, int subtype)
{
    // A result of 0 can mean either plain type 0 or no match.
    return DeviceTypes::instance().catalogue().find(type, subtype);
}

QString DevClassName(int type, int subtype)
{
    return DeviceTypes::instance().catalogue().name(type, subtype);
}

QString GetDevTypeName(int type, int subtype)
{
    return DeviceTypes::instance().catalogue().name(type, subtype);
}

QString DevClassNameOrEmpty(int type, int subtype)
{
    return DeviceTypes::instance().catalogue().nameOrEmpty(type, subtype);
}

int PlainDevTypeCount()
{
    return DevClassCatalogue::kPlainTypeCount;
}

bool IsDevTypeEnabled(int type)
{
    return DeviceTypes::instance().enabledLists().isTypeEnabled(type);
}

bool IsDevSubtypeEnabled(int type, int subtype)
{
    return DeviceTypes::instance().enabledLists().isSubtypeEnabled(type, subtype);
}

void BuildDevList()
{
    DeviceTypes::instance().buildDevList();
}

void AddDevListType(int type, int subtype)
{
    DeviceTypes::instance().addDevListType(type, subtype);
}

void AddDevListEntry(int type)
{
    DeviceTypes::instance().addDevListEntry(type);
}

int GetDevCount()
{
    return DeviceTypes::instance().devList().count();
}

QString GetDevName(int index)
{
    return DeviceTypes::instance().devList().name(index);
}

int GetDevType(int index)
{
    return DeviceTypes::instance().devList().type(index);
}

void FreeDevList()
{
    // Empties the list but keeps the object, so it can be filled again.
    DeviceTypes::instance().devList().clear();
}

} // namespace orvik
