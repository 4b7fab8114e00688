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

    static constexpr int kNotifySnapshot = 10000;
    static constexpr int kNotifyUndone = 10001;
    static constexpr int kNotifyRedone = 10002;
};

} // namespace orvik
