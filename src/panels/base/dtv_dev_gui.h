#pragma once

#include <QtCore/QString>

namespace orvik {

// The online hooks of the frames that live inline in the main window's tabs: the main window (on
// selection) and the presence monitor (on each pass, handed over to the GUI thread) tell the frame
// whether its device answers.
class DTV_DEV_GUI
{
public:
    virtual ~DTV_DEV_GUI() = default;
    virtual void DevOnline(const QString &ip, int type) = 0;
    virtual void DevOffline(const QString &ip, int type) = 0;
};

} // namespace orvik
