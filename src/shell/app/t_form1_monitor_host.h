#pragma once

#include "shell/monitor/monitor_host.h"

#include <memory>
#include <vector>

class QObject;
class QTreeWidgetItem;

namespace orvik {

class TForm1;
class TfmDev;

// The presence monitor's view of the main window: the device tree's nodes in pre-order (index 0 is
// the first top-level node), the report list, the panels and the window's lamps and buttons. Every
// method except TreeLock and AlarmSoundOn runs on the GUI thread, as the monitor hands them over.
// The nodes in pre-order are kept in a list that is built again, on its next use, after any change
// of the tree's shape, so the node count and the node at an index cost the same in any tree.
class TTreeMonitorHost : public MonitorHost {
public:
    explicit TTreeMonitorHost(TForm1 &window);
    ~TTreeMonitorHost() override;

    int NodeCount() override;
    std::optional<MonitorNode> ReadNode(int index) override;
    void WriteNodeType(int index, std::uint8_t type) override;
    void SetNodeImage(int index, int image) override;
    void AppendReport(int image, const QString &source, int type, std::uint16_t subtype,
                      const QString &message) override;
    void RebindSelectedPanel() override;
    void ActivateSelectedPanel() override;
    void SetTargetPanelOnline(int treeType, bool alive) override;
    void FrameOnline(int treeType, const QString &ip, int key, bool alive) override;
    bool TeletextPollAllowed() override;
    void AlarmsArrived(std::uint8_t source, const QString &ip, const QByteArray &reply) override;
    void AlarmCodeSeen(std::uint8_t source, const QString &ip, std::uint16_t code) override;
    QMutex &TreeLock() override;
    std::optional<bool> ProbeAnalogModulator(const QString &address, int port) override;
    bool AlarmSoundOn() override;

    // The tree item at a pre-order index, or none.
    QTreeWidgetItem *ItemAt(int index) const;

private:
    const std::vector<QTreeWidgetItem *> &items() const;

    TForm1 &m_window;
    TfmDev *m_analogModulator = nullptr; // taken on the GUI thread; probed from the monitor's
    std::unique_ptr<QObject> m_treeWatch; // holds the connections to the tree's model
    mutable std::vector<QTreeWidgetItem *> m_items;
    mutable bool m_stale = true;
};

} // namespace orvik
