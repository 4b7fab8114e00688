#pragma once

#include "toolbox/texts/addable_dev_list.h"
#include "toolbox/texts/dev_class_catalogue.h"
#include "toolbox/texts/enabled_type_lists.h"
#include "toolbox/texts/subtype_registry.h"

namespace orvik {

// The device-kind vocabulary of the program: subtype registry, catalogue, enabled-type lists and
// the addable list. Start-up fills it in this order: registrars call registerSubtypeName, then
// loadCatalogue, then buildDevList. The program uses one instance (the free functions below);
// tests make their own.
class DeviceTypes
{
public:
    static DeviceTypes &instance();

    void registerSubtypeName(int type, int subtype, const QString &name) { m_subtypes.add(type, subtype, name); }
    const SubtypeRegistry &subtypes() const { return m_subtypes; }

    void loadCatalogue() { m_catalogue.load(m_subtypes); }
    DevClassCatalogue &catalogue() { return m_catalogue; }

    EnabledTypeLists &enabledLists() { return m_enabled; }

    // Reads the enabled-type lists from the resources, empties the addable list and offers the
    // legacy kinds 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16 and 17 (when enabled).
    void buildDevList();
    // Offers a kind when its type is enabled, under its catalogue name.
    void addDevListType(int type, int subtype);
    // Offers a kind under its catalogue name without consulting the enabled-type lists.
    void addDevListEntry(int type);
    AddableDevList &devList() { return m_devList; }

private:
    SubtypeRegistry m_subtypes;
    DevClassCatalogue m_catalogue;
    EnabledTypeLists m_enabled;
    AddableDevList m_devList;
};

// ---- The program's instance, under the names the rest of the console uses. ----

// Subtype registry.
void RegisterSubtypeName(int type, int subtype, const QString &name);
int SubtypeNameCount();
TDevClassInfo SubtypeNameAt(int index);

// Catalogue.
void LoadDevClassCatalogue();
int FindDevClass(int type, int subtype);
QString DevClassName(int type, int subtype);
// The name every module shows for a device (tree dispatch, report list, log file, alarms).
QString GetDevTypeName(int type, int subtype);
QString DevClassNameOrEmpty(int type, int subtype);
int PlainDevTypeCount();

// Enabled-type lists.
bool IsDevTypeEnabled(int type);
bool IsDevSubtypeEnabled(int type, int subtype);

// Addable device types.
void BuildDevList();
void AddDevListType(int type, int subtype);
void AddDevListEntry(int type);
int GetDevCount();
QString GetDevName(int index);
int GetDevType(int index);
void FreeDevList();

} // namespace orvik
