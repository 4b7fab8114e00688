#pragma once

#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"

namespace orvik::test {

// The device kinds the equipment dialogs offer in these tests: the plain types 1, 6, 9, 10, 0x4A
// and 0x86, then the registered subtypes (0x2000 of 0x4A among them), with every type enabled.
inline void SetUpDeviceKinds()
{
    SetLanguage(kLanguageEnglish);
    DeviceTypes &types = DeviceTypes::instance();
    bool registered = false;
    for (int i = 0; i < types.subtypes().count(); ++i)
        registered = registered || (types.subtypes().at(i).type == 0x4A && types.subtypes().at(i).subtype == 0x2000);
    if (!registered)
        types.registerSubtypeName(0x4A, 0x2000, QStringLiteral("QAM 2000"));
    types.loadCatalogue();
    types.enabledLists().setTypeList(QByteArray(1, '\xFF'));
    types.enabledLists().setSubtypeList(QByteArray(1, '\xFF'));
    types.devList().clear();
    for (int type : {1, 6, 9, 10, 0x4A, 0x86})
        types.addDevListEntry(type);
}

} // namespace orvik::test
