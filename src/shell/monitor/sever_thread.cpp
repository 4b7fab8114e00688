/*
 * Walks the device tree pass after pass on a worker thread, probes each node over the network,
 * marks it online or offline and collects its alarms. run() calls HandleNode() by index;
 * HandleNode() reads the node through onGui(), does the exchanges on the worker and goes back
 * through onGui() to mark and report. The tree may change during an exchange, so results are
 * written only after stillSameNode() has found the same node at that index. m_nodeCount and
 * m_marked need no lock, because the worker is blocked while the GUI thread writes them. A false
 * result from sleepMs(), onGui() or heartbeat() unwinds to run(), which then ends the thread.
 */
#include "shell/monitor/sever_thread.h"

#include "panels/base/dev_mange.h"
#include "shell/core/device_tree.h"
#include "shell/monitor/dev_warring_mange.h"
#include "shell/monitor/monitor_probe.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/transport/silent_unit_scope.h"
#include "toolbox/transport/udp_socket.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutexLocker>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QApplication>

namespace orvik {
namespace {

Q_LOGGING_CATEGORY(lcMonitor, "orvik.monitor")

constexpr int kImageStatus3 = 50;
constexpr int kImageStatus5 = 51;
constexpr int kImageStatus7 = 49;

// Alarm families with something to show on the GUI thread: the whole reply (the 4-in-1 encoder's
// lamps, the super encoder frame), or each code (lamps, the scrambler's toolbar buttons). The
// other families' replies cost no hand-over unless a code is reported.
bool ShowsReply(std::uint8_t source)
{
    return source == 'F' || source == 'H' || source == 9;
}

bool ShowsCodes(std::uint8_t source)
{
    // 'H' is absent because only its whole reply is shown, and 0x40 is in this list only. Sources
    // 9 and 'F' are in both, so a reply of theirs with two codes costs three hand-overs before any
    // report.
    return source == 9 || source == 0x40 || source == 'F';
}

} // namespace

// The ping starter, online list and alarm table get working defaults here. The setters replace
// them without a lock, so they belong before start().
TSeverThread::TSeverThread(MonitorHost *host, QObject *guiContext, QObject *parent)
    : QThread(parent)
    , m_host(host)
    , m_gui(guiContext)
    , m_ping([](const QString &ip) { StartPing(ip); })
    , m_online(GetDevMange())
    , m_alarms(&GetDevWarringMange())
{
}

TSeverThread::~TSeverThread()
{
    // A QThread must not be destroyed while it runs, so a thread nobody has stopped is ended here
    // first.
    if (isRunning())
        StopAndWait();
}

void TSeverThread::RequestStop()
{
    m_stop.store(true);
    // sleepMs() tests the flag and starts its wait under this same mutex. Waking under it means
    // the wake cannot fall between that test and the wait, which would let the sleep run its full
    // length.
    QMutexLocker lock(&m_sleepLock);
    m_wake.wakeAll();
}

void TSeverThread::StopAndWait(int boundMs)
{
    RequestStop();
    QDeadlineTimer deadline(boundMs);
    bool warned = false;
    // The worker may be blocked in a hand-over to this very thread, so one long wait() could
    // deadlock. Short waits of 5 ms alternate with delivering the posted calls.
    while (!wait(QDeadlineTimer(5))) {
        // Hand-overs already posted run here as no-ops, so the thread is never left waiting.
        if (m_gui)
            QCoreApplication::sendPostedEvents(m_gui, QEvent::MetaCall);
        if (!warned && deadline.hasExpired()) {
            qCWarning(lcMonitor) << "presence monitor still busy after" << boundMs << "ms; waiting for it";
            warned = true;
        }
    }
}

MonitorPassTimes TSeverThread::LastPassTimes() const
{
    QMutexLocker lock(&m_timesLock);
    return m_lastPassTimes;
}

bool TSeverThread::sleepMs(int ms)
{
    QElapsedTimer slept;
    slept.start();
    // Books the time really slept on every way out: a 5000 ms sleep woken after 200 ms adds about
    // 200000 to sleepUs.
    const auto count = qScopeGuard([&] { m_passTimes.sleepUs += slept.nsecsElapsed() / 1000; });
    QMutexLocker lock(&m_sleepLock);
    QDeadlineTimer deadline(ms);
    // The flag is tested before the first wait, so a stop asked earlier costs no sleep. The loop
    // also goes back to waiting after a wake-up that came without a stop or the deadline.
    while (!stopping() && !deadline.hasExpired())
        m_wake.wait(&m_sleepLock, deadline);
    return !stopping();
}

bool TSeverThread::onGui(const std::function<void()> &work)
{
    if (stopping() || !m_gui)
        return false;
    QElapsedTimer round;
    round.start();
    qint64 workNs = 0;
    auto timedWork = [&] {
        QElapsedTimer spent;
        spent.start();
        work();
        workNs = spent.nsecsElapsed();
    };
    bool ran = false;
    // A blocking queued call to the caller's own thread would deadlock, so the work runs directly
    // here.
    if (m_gui->thread() == QThread::currentThread()) {
        timedWork();
        ran = true;
    } else {
        // While the window's thread waits for a device, its events run but the monitor's work must
        // not: an exchange it started would leave before the awaited one is done. It is handed over
        // again once that wait is over.
        for (bool waiting = true; waiting && !stopping();) {
            waiting = false;
            // The call blocks until the lambda has run, which is why this lambda and the callers'
            // work may capture locals by reference.
            QMetaObject::invokeMethod(
                m_gui,
                [&] {
                    // The stop may have been asked after this call was posted. StopAndWait() still
                    // delivers it, and it must then leave the host alone.
                    if (stopping())
                        return;
                    if (ReceiveWaitBusy()) {
                        waiting = true;
                        return;
                    }
                    timedWork();
                    ran = true;
                },
                Qt::BlockingQueuedConnection);
            // The pause is taken on the worker, so the GUI thread stays free to finish its own
            // wait before the next try.
            if (waiting)
                QThread::msleep(kReceiveWaitSliceMs);
        }
    }
    // A round of 12 ms with 2 ms of work adds 2000 to guiWorkUs and 10000 to handOverUs. Pauses
    // for a busy GUI thread count as hand-over time.
    m_passTimes.guiWorkUs += workNs / 1000;
    m_passTimes.handOverUs += (round.nsecsElapsed() - workNs) / 1000;
    ++m_passTimes.handOvers;
    return ran;
}

void TSeverThread::run()
{
    // A stop request also ends the exchange under way.
    SetThreadExchangeCancel(&m_stop);
    KeepThreadOutOfSilentScopes();
    while (!stopping()) {
        QElapsedTimer pass;
        pass.start();
        m_passTimes = MonitorPassTimes{};
        // The loop has no bound of its own because the count is known only after a read. With 3
        // nodes HandleNode() is called for 0 to 3; the last call finds no node, and 3 >= 3 ends
        // the pass. A tree that shrinks during the pass ends it sooner.
        for (int i = 0;; ++i) {
            // HandleNode reads the node count in the same hand-over as the node itself.
            if (!HandleNode(i))
                return;
            if (i >= m_nodeCount)
                break;
            if (!sleepMs(m_timings.betweenNodesMs))
                return;
            // A deletion in progress finishes before the next node is read.
            QElapsedTimer locked;
            locked.start();
            // Released at once on purpose. If the lock were held into the next hand-over, a GUI
            // thread waiting for it could not serve that hand-over, and both would hang.
            m_host->TreeLock().lock();
            m_host->TreeLock().unlock();
            m_passTimes.treeLockUs += locked.nsecsElapsed() / 1000;
        }
        if (stopping())
            return;
        {
            MonitorPassTimes &t = m_passTimes;
            t.passUs = pass.nsecsElapsed() / 1000;
            // The exchanges are not timed on their own; they are what remains. A pass of 100000
            // with 30000 slept, 5000 in hand-overs, 15000 of GUI work and no lock time leaves
            // 50000.
            t.otherUs = t.passUs - t.sleepUs - t.treeLockUs - t.handOverUs - t.guiWorkUs;
            QMutexLocker lock(&m_timesLock);
            m_lastPassTimes = t;
        }
        m_lastPassMs.store(pass.elapsed());
        m_passes.fetch_add(1);
        // This pause comes after the figures are stored, and m_passTimes is reset at the top of
        // the next pass, so it counts in neither pass.
        if (!sleepMs(m_timings.passPauseMs))
            return;
    }
}

// Must run on the GUI thread, inside a hand-over. The type is not compared, because HandleNode()
// may just have written a newly probed type while its own copy still holds the old one.
bool TSeverThread::stillSameNode(int index, const MonitorNode &node)
{
    if (index >= m_host->NodeCount())
        return false;
    const std::optional<MonitorNode> now = m_host->ReadNode(index);
    return now && now->ip == node.ip && now->port == node.port && now->subtype == node.subtype;
}

void TSeverThread::postDeviceEvent(int image, const QString &source, int type, std::uint16_t subtype,
                                   const QString &message)
{
    if (m_host->AlarmSoundOn())
        QApplication::beep();
    m_host->AppendReport(image, source, type, subtype, message);
}

// The return value says only whether to go on; the verdict is in `alive`. `type` must be one that
// FindHeartbeatKind() knows, since the result is used without a test.
bool TSeverThread::heartbeat(const MonitorNode &node, int port, int type, bool &alive)
{
    const std::optional<HeartbeatKind> kind = FindHeartbeatKind(type);
    std::optional<QByteArray> reply = SendHeartbeat(node.ip, port, kind->request);
    // A device that is not on the online list gets no second try, so absent devices do not each
    // hold up the pass for the 9 s retry wait.
    if (!reply && m_online->Contains(node.ip, type)) {
        // One missed reply does not turn a listed device offline.
        if (!sleepMs(m_timings.heartbeatRetryMs))
            return false;
        reply = SendHeartbeat(node.ip, port, kind->request);
    }
    alive = reply && HeartbeatAlive(*kind, *reply);
    return !stopping();
}

// The result is the verdict alone, and false is also what a stop during the retry wait gives. The
// caller must therefore test stopping() before it takes false as offline. Except for type 10, a
// listed device gets at least one more try before it counts as gone.
bool TSeverThread::probeNewerKind(const MonitorNode &node, int type, int key)
{
    const bool listed = m_online->Contains(node.ip, key);
    if (type == 17) {
        bool alive = ProbeE1Adapter(node.ip, node.port);
        if (!alive && listed)
            alive = ProbeE1Adapter(node.ip, node.port);
        return alive;
    }
    if (type == 10)
        return m_host->ProbeAnalogModulator(node.ip, node.port).value_or(false);
    if (type == 16) {
        auto once = [&] {
            bool ok = false;
            const std::uint16_t word = QueryDeviceType(node.ip, node.port, &ok);
            return ok && word == 0x52;
        };
        bool alive = once();
        if (!alive && listed)
            alive = once();
        return alive;
    }
    // 0xFFFF counts as no type word. A listed device that leaves it so is asked again after
    // typeRetryMs; one that gave a word of another kind skips that wait and goes straight to the
    // repeat below.
    std::uint16_t word = 0xFFFF;
    QueryDeviceTypeWord(node.ip, node.port, word);
    if (word == 0xFFFF && listed) {
        if (!sleepMs(m_timings.typeRetryMs))
            return false;
        QueryDeviceTypeWord(node.ip, node.port, word);
    }
    bool alive = NormaliseTypeWord(type, word) == type;
    if (!alive && listed && !stopping()) {
        // Reset so that the word of an earlier try cannot pass for the answer to this one.
        word = 0xFFFF;
        QueryDeviceTypeWord(node.ip, node.port, word);
        alive = NormaliseTypeWord(type, word) == type;
    }
    return alive;
}

void TSeverThread::markNode(int index, const MonitorNode &node, int type, int key, bool alive, int onlineImage)
{
    m_marked = stillSameNode(index, node);
    if (m_marked)
        markFoundNode(index, node, type, key, alive, onlineImage);
}

void TSeverThread::markFoundNode(int index, const MonitorNode &node, int type, int key, bool alive, int onlineImage)
{
    // The image is set on each marking, but an event is posted only when Add() or Remove() returns
    // true, so a device that stays online does not fill the report list on each pass.
    if (alive) {
        if (m_online->Add(node.ip, key))
            postDeviceEvent(0, node.ip, key, node.subtype, Text(TextId::Online));
        m_host->SetNodeImage(index, onlineImage);
    } else {
        if (m_online->Remove(node.ip, key))
            postDeviceEvent(0, node.ip, key, node.subtype, Text(TextId::Offline));
        m_host->SetNodeImage(index, kImageOffline);
    }
    if (type == 4 || type == 13)
        m_host->FrameOnline(type, node.ip, key, alive);
}

bool TSeverThread::HandleNode(int index)
{
    std::optional<MonitorNode> node;
    // Count and node are read together so that both describe the same tree. The busy flag is set
    // on the GUI thread too, so code there that has seen it clear knows no node will be taken up
    // until it next lets events run.
    if (!onGui([&] {
            m_nodeCount = m_host->NodeCount();
            if (index < m_nodeCount)
                node = m_host->ReadNode(index);
            if (node)
                m_busy.store(true);
        }))
        return false;
    // True, not false: having no node here is no stop. run() then ends the pass or goes on to the
    // next index.
    if (!node)
        return true;
    // Clears the flag on every return below, stops included. It is declared only now because the
    // flag is set only when a node was read.
    struct BusyReset {
        std::atomic<bool> &busy;
        ~BusyReset() { busy.store(false); }
    } busyReset{m_busy};

    const int type = ProbeDeviceType(node->ip, node->port, node->type);
    if (stopping())
        return false;
    if (type != node->type) {
        const MonitorNode read = *node;
        // The probe took time, so the node is looked up again; otherwise the type could be written
        // into another node that has moved to this index.
        if (!onGui([&] {
                if (stillSameNode(index, read))
                    m_host->WriteNodeType(index, static_cast<std::uint8_t>(type));
            }))
            return false;
    }
    if (type == TDevNodeRecord::kFreqPointType)
        return true;

    const QString ip = node->ip;
    const std::uint16_t subtype = node->subtype;
    const QString online = Text(TextId::Online);
    const QString offline = Text(TextId::Offline);
    int key = type;
    int alarmPort = node->port;
    bool alive = false;

    // Kinds with a heartbeat are listed under their type itself, the others under OnlineKey(type).
    if (const std::optional<HeartbeatKind> kind = FindHeartbeatKind(type)) {
        if (kind->ping)
            m_ping(ip);
        if (type == 12) {
            bool allowed = true;
            if (!onGui([&] { allowed = m_host->TeletextPollAllowed(); }))
                return false;
            // When polling is not allowed the node keeps its present marking; it is not taken as
            // offline.
            if (!allowed)
                return true;
        }
        // The fixed port then serves both the heartbeat and the alarm query further down.
        if (kind->fixedPort)
            alarmPort = m_fixedPort;
        if (!heartbeat(*node, alarmPort, type, alive))
            return false;
    } else {
        key = OnlineKey(type);
        alive = probeNewerKind(*node, type, key);
        if (stopping())
            return false;
        // The status flags of a 0x90 device are asked between the two markings; every other kind
        // has both markings in one hand-over.
        const bool markTogether = !(alive && key == 0x90);
        if (!onGui([&] {
                // Cleared first, because the early return below would otherwise leave the previous
                // node's value and its alarms would be polled.
                m_marked = false;
                if (!stillSameNode(index, *node))
                    return;
                m_host->SetNodeImage(index, alive ? kImageOnline : kImageOffline);
                if (alive) {
                    m_host->RebindSelectedPanel();
                    if (m_online->Add(ip, key)) {
                        postDeviceEvent(0, ip, key, subtype, online);
                        m_host->ActivateSelectedPanel();
                    }
                } else if (m_online->Remove(ip, key)) {
                    postDeviceEvent(0, ip, key, subtype, offline);
                }
                if (type == 10 || type == 16 || type == 17)
                    m_host->SetTargetPanelOnline(type, alive);
                if (markTogether) {
                    // Same hand-over: the node found above is still the one at this index.
                    m_marked = true;
                    markFoundNode(index, *node, type, key, alive, kImageOnline);
                }
            }))
            return false;
        if (markTogether) {
            if (alive && m_marked)
                pollAlarms(ip, alarmPort);
            return !stopping();
        }
    }

    // Only heartbeat kinds and a live 0x90 device get this far. Flags other than 3, 5 and 7 keep
    // the plain online image.
    int onlineImage = kImageOnline;
    if (alive && key == 0x90) {
        const int flags = QueryDeviceStatusFlags(ip, node->port);
        if (flags == 3)
            onlineImage = kImageStatus3;
        else if (flags == 5)
            onlineImage = kImageStatus5;
        else if (flags == 7)
            onlineImage = kImageStatus7;
    }
    if (!onGui([&] { markNode(index, *node, type, key, alive, onlineImage); }))
        return false;
    if (alive && m_marked)
        pollAlarms(ip, alarmPort);
    return !stopping();
}

void TSeverThread::pollAlarms(const QString &ip, int port)
{
    // The query runs on the worker; only what is shown or reported crosses to the GUI thread. A
    // missing reply counts as no alarms and does not change the online marking.
    const std::optional<AlarmReply> reply = QueryAlarms(ip, port);
    if (!reply || stopping())
        return;
    const std::uint8_t source = reply->source;
    if (ShowsReply(source) && !onGui([&] { m_host->AlarmsArrived(source, ip, reply->raw); }))
        return;
    for (const std::uint16_t code : reply->codes) {
        // Showing comes before the tests for zero and for recent codes, so the host also sees a
        // code 0 and repeated codes. With codes 5, 0, 7 it gets 5 and 0, and the 0 ends the list
        // before 7.
        if (ShowsCodes(source) && !onGui([&] { m_host->AlarmCodeSeen(source, ip, code); }))
            return;
        if (code == 0)
            return;
        if (m_alarms->IsRecent(ip, code))
            continue;
        // Keeps the top three bits only: 0x6A31 becomes 0x6000. This is a device exchange, so it
        // is made before the hand-over and only for codes that will be reported.
        const auto subtype = static_cast<std::uint16_t>(QueryHardwareVariant(ip, port) & 0xE000);
        const QString message = AlarmMessage(code);
        const int image = AlarmImageKind(source);
        if (!onGui([&] { postDeviceEvent(image, ip, source, subtype, message); }))
            return;
        // Recorded only after the report was made. A report cut off by a stop is thus not
        // remembered as given.
        m_alarms->Record(ip, code);
    }
}

} // namespace orvik
