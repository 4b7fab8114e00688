#pragma once

#include <QtCore/QHash>
#include <QtGui/QIcon>

class QWidget;

namespace orvik {

// An image list: the pictures a tree or list shows by image index. The main window keeps two: the
// device tree's (frequency points and devices) and the one it hands to every panel and page (program
// trees, channel nodes, CA entries, the status bar's sound lamp). The pictures are the program's own
// resources (:/orvik/images); an index the list has no picture for gives a null icon.
class TImageList {
public:
    enum class Set {
        DeviceTree,
        Panels,
    };

    // Device tree: a frequency point, a device that answered, one that did not, and the three
    // status images of the IP-QAM devices.
    static constexpr int kFreqPoint = 0;
    static constexpr int kOnline = 47;
    static constexpr int kOffline = 48;
    static constexpr int kStatus1 = 49;
    static constexpr int kStatus2 = 50;
    static constexpr int kStatus3 = 51;

    // Panels: a program, a channel (and a tree's root), a program that is routed (on, marked,
    // scrambled) and one that is not, a channel that carries input, the sound lamp on and off, a CA
    // entry.
    static constexpr int kProgram = 0;
    static constexpr int kChannel = 3;
    static constexpr int kRouted = 4;
    static constexpr int kNotRouted = 6;
    static constexpr int kChannelCarrying = 7;
    static constexpr int kSoundOn = 8;
    static constexpr int kSoundOff = 9;
    static constexpr int kCaEntry = 12;

    explicit TImageList(Set set = Set::Panels) : m_set(set) {}

    QIcon icon(int index) const;
    Set set() const { return m_set; }

    // Hands the list to a widget: the widget and everything inside it show their images from it
    // (a list handed to an inner widget wins). The list must outlive the widget.
    void HandTo(QWidget *host) const;
    // The list handed to the widget or to the nearest of its ancestors; null when there is none.
    static const TImageList *Of(const QWidget *widget);

private:
    Set m_set;
    mutable QHash<int, QIcon> m_icons;
};

} // namespace orvik
