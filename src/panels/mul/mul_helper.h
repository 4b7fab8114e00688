#pragma once

#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/widgets/kept_item.h"

#include <QtCore/QByteArray>

#include <memory>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TKeptChannels;

class MulInterface;

// The tree work of a multiplexer page: an input and an output tree, each with a root and one node
// per channel ("CH1" ...), program nodes under the channel nodes and their information rows
// below. The helper owns one program list per channel and tree; everything that talks to the
// device goes through the owner's MulInterface. The helper is a member of its panel.
class MulHelper
{
public:
    // Images of the tree nodes.
    static constexpr int kChannelImage = 3;
    static constexpr int kProgramOnImage = 4;
    static constexpr int kProgramOffImage = 6;
    // The bytes an input channel's table reply may hold.
    static constexpr int kInputTableCapacity = 65536;
    // The bytes an output channel's table reply may hold.
    static constexpr int kOutputTableCapacity = 2048;

    MulHelper();
    ~MulHelper();
    MulHelper(const MulHelper &) = delete;
    MulHelper &operator=(const MulHelper &) = delete;

    // Empties both trees and gives each a root and `channelCount` channel nodes with empty lists.
    void Init(QTreeWidget *inputTree, QTreeWidget *outputTree, int channelCount);
    void SetOwner(MulInterface *owner) { m_owner = owner; }
    MulInterface *Owner() const { return m_owner; }
    int ChannelCount() const { return m_channelCount; }

    // Adds the list's programs under the channel node (every program when filter is -1, else those
    // whose routing byte equals it) and captions the node with the count.
    void FillChannelNode(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int filter);
    // Reads one input channel afresh; a failed read, or a table that does not parse whole, leaves
    // the channel's programs as they were (binding another unit empties them, see Init).
    void RefreshInputChannel(QTreeWidgetItem *node);
    // The same with the table read elsewhere (by a job's work): nothing when that read failed.
    void TakeInputChannel(QTreeWidgetItem *node, const std::optional<QByteArray> &table);
    // Reads one output channel; after a failed read it shows the programs of its last good read.
    void RefreshOutputChannel(QTreeWidgetItem *node, int filter);
    // The same with the table read elsewhere (by a job's work): nothing when that read failed.
    void TakeOutputChannel(QTreeWidgetItem *node, int filter, const std::optional<QByteArray> &table);
    // Switches a program on (value 1, a select from the input tree) or off (0, a cancel from the
    // output tree) in the device's on/off table, then refreshes the output. A table that cannot be
    // read stops it: nothing is written, one report row is made.
    void SetPrgOnOff(QTreeWidgetItem *node, int programsPerChannel, int value);
    // Edits an output program and sends it; a node that is not a program shows a warning.
    void ModifyPrg(QTreeWidgetItem *node);
    // Shows the program in the program-information dialog; true with the edits taken back after OK.
    bool EditPrgDialog(TPrgInfo &program);

    // The program list of a channel node of either tree; null for any other node.
    TPrgInfoList *ChannelList(const QTreeWidgetItem *node) const;
    // An output channel's table was read (a panel that reads its outputs itself tells it here): the
    // channel counts as read from the bound unit when it came whole; otherwise it counts as not read
    // (Modify refuses it) and the operator is told.
    void TakeOutputRead(int channel, PrgTableFault fault);

private:
    TUnitPart outputUnit() const;

    int m_channelCount = 0;
    MulInterface *m_owner = nullptr;
    QTreeWidget *m_input = nullptr;
    QTreeWidget *m_output = nullptr;
    // Input channels 1..n, then output channels 1..n.
    std::vector<std::unique_ptr<TPrgInfoList>> m_lists;
    // Which output channels came whole from the bound unit.
    std::unique_ptr<TKeptChannels> m_outputReads;
    QTreeWidget *m_outputReadsOwner = nullptr;
};

} // namespace orvik
