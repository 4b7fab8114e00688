/*
 * Gives the monitor a tree and window made of plain vectors: node reads are served from them, and
 * images, reports, frame calls and activations are written down for a test to check afterwards.
 * The nodes and images vectors run in parallel, so one index names a node and its image.
 */
#pragma once

#include "shell/core/device_tree.h"
#include "shell/monitor/monitor_host.h"

#include <QtCore/QObject>

#include <vector>

namespace orvik::test {

// A device tree and main window for the monitor: nodes, their images and the reports received.
class FakeMonitorHost : public QObject, public MonitorHost {
public:
    struct Report {
        int image;
        QString source;
        int type;
        std::uint16_t subtype;
        QString message;
    };

    std::vector<MonitorNode> nodes;
    std::vector<int> images;
    std::vector<Report> reports;
    std::vector<std::pair<int, bool>> frameCalls;
    bool teletextAllowed = true;
    int activations = 0;
    QMutex treeLock;

    // Appends to both vectors together, which keeps their indexes in step. Type 100 starts with
    // the frequency-point image; other nodes start offline, so a first answer counts as a change.
    void addNode(int type, const QString &ip, int port, std::uint16_t subtype = 0)
    {
        nodes.push_back(MonitorNode{static_cast<std::uint8_t>(type), subtype, ip, port});
        images.push_back(type == 100 ? kImageFreqPoint : kImageOffline);
    }

    int NodeCount() override { return static_cast<int>(nodes.size()); }
    std::optional<MonitorNode> ReadNode(int index) override
    {
        if (index < 0 || index >= NodeCount())
            return std::nullopt;
        return nodes[static_cast<size_t>(index)];
    }
    // The index must be below NodeCount(), here and in SetNodeImage; ReadNode is the call that
    // answers an index out of range, with nullopt.
    void WriteNodeType(int index, std::uint8_t type) override { nodes[static_cast<size_t>(index)].type = type; }
    void SetNodeImage(int index, int image) override { images[static_cast<size_t>(index)] = image; }
    void AppendReport(int image, const QString &source, int type, std::uint16_t subtype,
                      const QString &message) override
    {
        reports.push_back(Report{image, source, type, subtype, message});
    }
    void ActivateSelectedPanel() override { ++activations; }
    void FrameOnline(int treeType, const QString &, int, bool alive) override
    {
        frameCalls.emplace_back(treeType, alive);
    }
    bool TeletextPollAllowed() override { return teletextAllowed; }
    QMutex &TreeLock() override { return treeLock; }
};

} // namespace orvik::test
