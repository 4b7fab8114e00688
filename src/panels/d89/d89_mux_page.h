#pragma once

#include "panels/mul/isdb_layer_mul_page.h"
#include "toolbox/widgets/kept_item.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

namespace panels {
struct TD89PrgRecord;
}

// The ISDB-T remultiplexer's "Mux" page: the programs of the twelve input channels, and for each
// output the programs each layer carries per channel. The operator has a channel parsed, places an
// input program into a layer, removes an output program or edits one. Programs are addressed by
// their positions in the trees, so every change refreshes the trees it touches. Every request goes
// to the owner panel's bound address and port.
class TfmD89Mul : public TIsdbLayerMulPage
{
public:
    explicit TfmD89Mul(QWidget *parent = nullptr);
    ~TfmD89Mul() override;

    void InitUI();

    void btnParseInClick() override;
    void btnRefreshInputClick() override;
    void btnRefreshOutClick() override;
    void btnToAClick(int layer) override;
    void btnUnSelectClick() override;
    void btnModifPrgClick() override;
    // Reads one input channel's programs, program after program, as a job; false when the job was
    // not Done (told by the runner: nothing was taken).
    bool RefreshInputChannel(QTreeWidgetItem *channelNode, int timeoutMs);

    // The record an output program node owns; nothing for another node.
    static std::optional<QByteArray> NodeRecord(const QTreeWidgetItem *node);

private:
    // Refresh Input's read: false when its job was not Done.
    bool refreshCurrentInput();
    void fillInputChannelNode(const std::vector<panels::TD89PrgRecord> &programs, QTreeWidgetItem *channelNode,
                              int channel);
    // The reads of an output's channels, layer after layer (nothing: the channel did not answer).
    using OutputReads = std::vector<std::optional<std::vector<panels::TD89PrgRecord>>>;
    // Lists an output's reads in its tree; a channel not read keeps its programs.
    void refreshOutputTree(QTreeWidget *tree, const OutputReads &reads);
    // Whether the program lists were read from the bound unit; refuses (with a message) otherwise.
    bool requireRead(const QWidget *control);
    TUnitPart unit() const { return {ip(), port(), {}}; }

    // Where the program lists came from (the base empties the trees when the panel is rebound).
    TKeptItem *m_lists = nullptr;
};

} // namespace orvik
