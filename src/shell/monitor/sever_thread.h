#pragma once

#include "shell/monitor/monitor_host.h"
#include "shell/monitor/monitor_probe.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <atomic>
#include <functional>

namespace orvik {

class TDevMange;
class TDevWarringMange;

// The waits of the presence monitor, in milliseconds.
struct MonitorTimings {
    int betweenNodesMs = 10;
    int passPauseMs = 5000;
    int heartbeatRetryMs = 9000;   // a listed old-kind device missed its heartbeat
    int typeRetryMs = 30000;       // a listed newer-kind device gave no type word
};

// Where the wall time of one pass went, in microseconds. The parts add up to the pass.
struct MonitorPassTimes {
    qint64 passUs = 0;
    qint64 sleepUs = 0;      // the waits: between nodes and before a repeat
    qint64 treeLockUs = 0;   // passing through the tree lock between nodes
    qint64 handOverUs = 0;   // getting to the GUI thread and back, the work there not counted
    qint64 guiWorkUs = 0;    // the work handed over: the host's look-ups, marking, reports
    qint64 otherUs = 0;      // the rest: the exchanges with the devices and the thread's own work
    int handOvers = 0;
};

// The presence and alarm monitor. The thread does the network work and the waiting only; every
// read or change of the tree, the panels and the report list is handed to the GUI thread (the
// thread of `guiContext`) and waited for. Between nodes it passes through the host's tree lock,
// never holding it while it waits for the GUI thread. A stop request is tested before each node
// and after each sleep, and wakes the sleeps; after it the thread touches nothing of the host.
class TSeverThread : public QThread {
    Q_OBJECT

public:
    using PingStarter = std::function<void(const QString &ip)>;

    // `guiContext` lives on the GUI thread and outlives the thread (the main window).
    TSeverThread(MonitorHost *host, QObject *guiContext, QObject *parent = nullptr);
    ~TSeverThread() override;

    void SetTimings(const MonitorTimings &timings) { m_timings = timings; }
    // The port of the kinds that answer on a fixed port (kOldEncoderFixedPort unless set).
    void SetFixedPort(int port) { m_fixedPort = port; }
    void SetPingStarter(PingStarter starter) { m_ping = std::move(starter); }
    void SetOnlineList(TDevMange *list) { m_online = list; }
    void SetAlarmTable(TDevWarringMange *table) { m_alarms = table; }

    // True from the moment a node was read until its work is finished.
    bool Busy() const { return m_busy.load(); }
    int PassesDone() const { return m_passes.load(); }
    qint64 LastPassMs() const { return m_lastPassMs.load(); }
    // The split of the last finished pass.
    MonitorPassTimes LastPassTimes() const;

    // Asks the thread to stop and wakes it from its sleeps.
    void RequestStop();
    // RequestStop, then waits for the thread to end, serving its hand-overs meanwhile (they do
    // nothing once the stop was asked). Called on the GUI thread before the host goes away.
    // Waits at most `boundMs` before warning, then goes on waiting: the host must outlive it.
    void StopAndWait(int boundMs = 5000);

    // One node's work (probe, marking, alarms); false when a stop request cut it short.
    bool HandleNode(int index);

protected:
    void run() override;

private:
    bool stopping() const { return m_stop.load(); }
    bool sleepMs(int ms);
    // Runs `work` on the GUI thread and waits; false (nothing run) once a stop was asked.
    bool onGui(const std::function<void()> &work);
    bool stillSameNode(int index, const MonitorNode &node);
    bool probeNewerKind(const MonitorNode &node, int type, int key);
    bool heartbeat(const MonitorNode &node, int port, int type, bool &alive);
    // The marking of a node as online or offline (GUI thread); sets m_marked when the node was still there.
    void markNode(int index, const MonitorNode &node, int type, int key, bool alive, int onlineImage);
    // The marking itself, for a node already found at its index in the same hand-over.
    void markFoundNode(int index, const MonitorNode &node, int type, int key, bool alive, int onlineImage);
    void postDeviceEvent(int image, const QString &source, int type, std::uint16_t subtype, const QString &message);
    void pollAlarms(const QString &ip, int port);

    MonitorHost *m_host;
    QPointer<QObject> m_gui;
    MonitorTimings m_timings;
    int m_fixedPort = kOldEncoderFixedPort;
    PingStarter m_ping;
    TDevMange *m_online;
    TDevWarringMange *m_alarms;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_passes{0};
    std::atomic<qint64> m_lastPassMs{0};
    MonitorPassTimes m_passTimes;      // the pass under way (this thread; the GUI part while it waits)
    MonitorPassTimes m_lastPassTimes;  // guarded by m_timesLock
    mutable QMutex m_timesLock;
    int m_nodeCount = 0;   // the node count read with the last node (written on the GUI thread while this thread waits)
    bool m_marked = false; // the last marking found its node (likewise)
    QMutex m_sleepLock;
    QWaitCondition m_wake;
};

} // namespace orvik
