/*
 * Turns image indexes into icons and lets widgets find the list that applies to them. HandTo
 * stores the list's address as a property on a host widget, and Of climbs from a widget through
 * its parents until it meets that property. Icons are built on first request and cached in the
 * list.
 */
#include "toolbox/widgets/image_list.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace orvik {

namespace {

// The widget property that carries a handed list.
constexpr char kListProperty[] = "orvikImageList";

// An index has meaning only within its set: 0 is frequency_point here but program in panelImage.
const char *deviceTreeImage(int index)
{
    switch (index) {
    case TImageList::kFreqPoint: return "frequency_point";
    case TImageList::kOnline: return "device_online";
    case TImageList::kOffline: return "device_offline";
    case TImageList::kStatus1: return "device_status_1";
    case TImageList::kStatus2: return "device_status_2";
    case TImageList::kStatus3: return "device_status_3";
    default: return nullptr;
    }
}

const char *panelImage(int index)
{
    switch (index) {
    case TImageList::kProgram: return "program";
    case TImageList::kChannel: return "channel";
    case TImageList::kRouted: return "routed";
    case TImageList::kNotRouted: return "not_routed";
    case TImageList::kChannelCarrying: return "channel_carrying";
    case TImageList::kSoundOn: return "sound_on";
    case TImageList::kSoundOff: return "sound_off";
    case TImageList::kCaEntry: return "ca_entry";
    default: return nullptr;
    }
}

} // namespace

QIcon TImageList::icon(int index) const
{
    // Indexes without a picture are cached too, as null icons, so each index is resolved once.
    const auto found = m_icons.constFind(index);
    if (found != m_icons.constEnd())
        return *found;
    const char *name = m_set == Set::DeviceTree ? deviceTreeImage(index) : panelImage(index);
    const QIcon made = name ? QIcon(QStringLiteral(":/orvik/images/%1.png").arg(QLatin1String(name))) : QIcon();
    m_icons.insert(index, made);
    return made;
}

// Only the bare address is kept, and handing another list to the same host replaces it. Of has to
// read the property back as the same const void pointer type.
void TImageList::HandTo(QWidget *host) const
{
    if (host)
        host->setProperty(kListProperty, QVariant::fromValue(static_cast<const void *>(this)));
}

const TImageList *TImageList::Of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant list = w->property(kListProperty);
        if (list.isValid())
            return static_cast<const TImageList *>(list.value<const void *>());
    }
    return nullptr;
}

} // namespace orvik
