#pragma once

#include <QtCore/QObject>

#include <functional>
#include <map>

class QTimer;

namespace orvik::pages {

// What the two multiplexer pages of the main window share: the window's 500 ms monitor timer, whose
// tick serves the page of the selected node's type, the highest rate seen since a monitor tab was
// shown, and the program-wide NIT version.
class TMuxSharedState : public QObject {
    Q_OBJECT

public:
    // `timer` is the window's monitor timer; `selectedType` tells the selected node's type.
    TMuxSharedState(QTimer &timer, std::function<int()> selectedType, QObject *parent = nullptr);

    // The tick for nodes of `type`, served while `owner` lives.
    void Serve(int type, QObject *owner, std::function<void()> tick);
    // A monitor tab shown: the highest rate starts again and the timer runs; hidden: it stops.
    void StartMonitor();
    void StopMonitor();
    bool MonitorRunning() const;
    // The type of the node selected in the device tree.
    int SelectedType() const;

    // The version of the next NIT sent: (counter + 1) modulo 32, kept.
    int NextNitVersion();

    QTimer &Timer;
    float MonitorMaxRate = 0; // kbit/s
    int NitVersionCounter = 0;

private:
    void tick();

    std::function<int()> m_selectedType;
    std::map<int, std::function<void()>> m_ticks;
};

} // namespace orvik::pages
