#pragma once

#include <QtCore/QString>

namespace orvik {

class TfmDev;

// What the main window offers the device panels. Panels hold a pointer to this interface, never to
// the main window itself. The order of the operations is fixed.
class TMainInterface {
public:
    virtual ~TMainInterface() = default;

    // Shows the text as the address row of the Info Box.
    virtual void SetInfoBoxIp(const QString &text) = 0;
    // The panel's undo/redo state may have changed (codes below); extra carries nothing for them.
    virtual void Notify(TfmDev *panel, int code, int extra) = 0;
    // One event for the operator: a row of the report list and a line of the log file.
    virtual void AppendReport(int imageIndex, const QString &source, int type, quint16 subtype,
                              const QString &message) = 0;
    // The same row for the unit at ip:port, named with the type and subtype of its node in the tree
    // (`type` and no subtype where the window knows no such node).
    virtual void AppendUnitReport(int imageIndex, const QString &ip, int port, int type, const QString &message)
    {
        (void)port;
        AppendReport(imageIndex, ip, type, 0, message);
    }

    static constexpr int kNotifySnapshot = 10000;
    static constexpr int kNotifyUndone = 10001;
    static constexpr int kNotifyRedone = 10002;
};

} // namespace orvik
