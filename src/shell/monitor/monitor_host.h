#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace orvik {

// The monitor's copy of one tree node, taken on the GUI thread.
struct MonitorNode {
    std::uint8_t type = 0;
    std::uint16_t subtype = 0;
    QString ip;
    int port = 0;

    bool operator==(const MonitorNode &) const = default;
};

// What the presence monitor needs of the main window. Every method runs on the GUI thread (the
// monitor hands the calls over and waits), except TreeLock, ProbeAnalogModulator and
// AlarmSoundOn, which are safe from any thread.
class MonitorHost {
public:
    virtual ~MonitorHost() = default;

    virtual int NodeCount() = 0;
    // The node at `index`, or nothing when there is none.
    virtual std::optional<MonitorNode> ReadNode(int index) = 0;
    virtual void WriteNodeType(int index, std::uint8_t type) = 0;
    virtual void SetNodeImage(int index, int image) = 0;

    // AppendReport of the main window (report list and log file).
    virtual void AppendReport(int image, const QString &source, int type, std::uint16_t subtype,
                              const QString &message) = 0;

    // SetDevice(SelectedIp, SelectedPort) on the selected panel, when there is one.
    virtual void RebindSelectedPanel() {}
    // SetActive(true) on the selected panel, when there is one; put off while a dialog is open.
    virtual void ActivateSelectedPanel() {}
    // SetOnline on the built-in panel of tree type 16 or 17 (or the analog modulator, 10).
    virtual void SetTargetPanelOnline(int treeType, bool alive) { (void)treeType; (void)alive; }
    // DeviceOnline / DeviceOffline on the QPSK frame (tree type 4) or the super encoder frame (13).
    virtual void FrameOnline(int treeType, const QString &ip, int key, bool alive)
    {
        (void)treeType; (void)ip; (void)key; (void)alive;
    }
    // False while the teletext multiplexer page reads a program list.
    virtual bool TeletextPollAllowed() { return true; }

    // The alarm reply of a 4-in-1 encoder ('F' or 9) or a super encoder ('H') arrived (the encoder
    // pages' lamps, the super encoder frame); replies of other families have nothing to show
    // before their codes and are not handed over.
    virtual void AlarmsArrived(std::uint8_t source, const QString &ip, const QByteArray &reply)
    {
        (void)source; (void)ip; (void)reply;
    }
    // One alarm code in reply order, 0 included, from the families whose codes change the shown
    // device's lamps or toolbar buttons (9, 0x40 and 'F').
    virtual void AlarmCodeSeen(std::uint8_t source, const QString &ip, std::uint16_t code)
    {
        (void)source; (void)ip; (void)code;
    }

    // Any thread:
    virtual QMutex &TreeLock() = 0;
    // The analog modulator's serial probe (the panel locks its port itself); nothing when there is
    // no analog modulator panel.
    virtual std::optional<bool> ProbeAnalogModulator(const QString &address, int port)
    {
        (void)address; (void)port;
        return std::nullopt;
    }
    virtual bool AlarmSoundOn() { return false; }
};

} // namespace orvik
