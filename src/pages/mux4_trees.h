#pragma once

// The program trees of the four-output multiplexer frame: the input tree and the trees of outputs
// A and B, each a root with the channel nodes "CH1".."CH8" and the programs under them, kept in
// step with the device's lists as the operator routes programs.

#include "pages/core/mux4_engine.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace orvik::pages {

inline constexpr int kMux4ChannelImage = 3;

class TwoOutMuxEngine : public QObject {
    Q_OBJECT

public:
    TwoOutMuxEngine(QTreeWidget *input, QTreeWidget *outputA, QTreeWidget *outputB, QObject *parent = nullptr);

    // Empties the tree and gives it a root with the eight channel nodes (data 1..8).
    static void InitTree(QTreeWidget *tree, const QString &rootText);

    Mux4Programs Programs;
    // The port of the output-list reads and the selection-table write (the selected node's port at
    // the time of the request); the engine's own port when unset.
    std::function<int()> CurrentPort;
    // The time-out of the list reads, read at every read.
    std::function<int()> ListTimeoutMs;
    // Shows a program record for editing; true after OK with the record changed.
    std::function<bool(TPrgInfo &)> EditProgram;

    void RefreshInput();
    void SelectToA() { selectTo(kMux4RouteA); }
    void SelectToB() { selectTo(kMux4RouteB); }
    void Unselect();
    // Every channel of an output tree read again, a read a channel each waiting for its answer: a
    // job (progress form, Cancel) whose work holds only the address; the lists are taken once it is
    // Done, and a Cancel keeps the trees as they were. RefreshOutputs reads both trees in one job.
    void RefreshOutputA() { refreshOutputs({m_outputA}); }
    void RefreshOutputB() { refreshOutputs({m_outputB}); }
    void RefreshOutputs() { refreshOutputs({m_outputA, m_outputB}); }
    void ModifyProgram();
    // The selected channel node of the output tree in use is read again.
    void RefreshOutputChannel();

    // Keeps an output channel's list read (by a job) in Programs when it came whole: the kept list,
    // else null (the kept list unchanged).
    const TPrgInfoList *keepOutputList(int channel, const std::optional<QByteArray> &bytes);
    void AddPrgNodes(const TPrgInfoList &list, QTreeWidgetItem *channelNode);
    // False, with nothing written and no tree touched, when the selection table could not be read.
    bool SetProgramRouting(QTreeWidgetItem *programNode, int route);
    void UpdateInputCaption(int channel, int index, int route);

    // The tree the operator last worked in (the focused control of the tree operations).
    QTreeWidget *ActiveTree() const { return m_active; }
    void SetActiveTree(QTreeWidget *tree) { m_active = tree; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectTo(int route);
    void refreshOutputs(const std::vector<QPointer<QTreeWidget>> &trees);
    QTreeWidget *activeOutputTree() const;
    int currentPort() const;
    int listTimeoutMs() const;
    void track(QTreeWidget *tree);

    QPointer<QTreeWidget> m_input;
    QPointer<QTreeWidget> m_outputA;
    QPointer<QTreeWidget> m_outputB;
    QPointer<QTreeWidget> m_active;
    bool m_busy = false; // the engine's own selection changes are not the operator's
};

} // namespace orvik::pages
