#pragma once

#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"

namespace orvik::test {

// The device kinds the equipment dialogs offer in these tests: the plain types 1, 6, 9, 10, 0x4A
// and 0x86 and the subtype 0x2000 of 0x4A, with every type enabled. Set up once per process.
inline void SetUpDeviceKinds()
{
    SetLanguage(kLanguageEnglish);
    static bool done = false;
    if (done)
        return;
    done = true;
    DeviceTypes &types = DeviceTypes::instance();
    if (types.subtypes().count() == 0)
        types.registerSubtypeName(0x4A, 0x2000, QStringLiteral("QAM 2000"));
    types.loadCatalogue();
    types.enabledLists().setTypeList(QByteArray(1, '\xFF'));
    types.enabledLists().setSubtypeList(QByteArray(1, '\xFF'));
    types.devList().clear();
    for (int type : {1, 6, 9, 10, 0x4A, 0x86})
        types.addDevListEntry(type);
}

} // namespace orvik::test
