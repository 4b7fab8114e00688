#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace orvik {

// One device kind: a type code, a hardware subtype (0 for the plain type) and its display name.
// The device dialogs hang it on their type combo items.
struct TDevClassInfo
{
    quint8 type = 0;
    quint16 subtype = 0;
    QString name;

    bool operator==(const TDevClassInfo &) const = default;
};

} // namespace orvik

Q_DECLARE_METATYPE(orvik::TDevClassInfo)
