#pragma once

#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_table_take.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TKeptChannels;

// The decoder's multiplexing trees: the input tree with the channels Tuner, ASI and IP and their
// programs, output A with its three channels and the hidden output B. Each channel's programs are
// kept in a program table (inputs 0..2, output A 8..10, output B 16..18) read from the device's
// program information blocks; the trees list them. Requests go to the address and port the owner
// gives.
class D78MuxTrees
{
public:
    using Address = std::function<QString()>;
    using Port = std::function<int()>;
    using Report = std::function<void(const QString &)>;
    using EditProgram = std::function<bool(TPrgInfo &)>;

    static constexpr int kTables = 24;
    static constexpr int kInputTable = 0;
    static constexpr int kOutputATable = 8;
    static constexpr int kOutputBTable = 16;

    D78MuxTrees(Address ip, Port port, QTreeWidget *input, QTreeWidget *outputA, QTreeWidget *outputB);
    ~D78MuxTrees();

    // Builds the three trees' roots and channel nodes.
    void BuildTrees();
    // Bound to another device: the program tables go and the trees show their bare channels.
    void Forget();

    // Reads the channel of the input tree's selected node (0x23 parses first, 0x28 reads the last
    // result) as a job and lists its programs with their routing. Nothing happens without a channel.
    // False when the job was not Done (its ending told by the job runner; the tree keeps what it
    // showed).
    bool RefreshInputChannel(bool parse, int timeoutMs);
    // Reads every input channel (0x28) as a job; false when it was not Done (its ending told by the
    // job runner; the trees keep what they showed).
    bool RefreshAllInputs();
    // Lists output A's channels "CH1".."CH3" from the device, read as a job; a channel that did not
    // answer keeps what it showed. False when the job was not Done (its ending told by the job
    // runner; the tree keeps what it showed).
    bool RefreshOutputA();
    // Selects the input tree's selected program into the output (0x25) and moves the selection to
    // the next program. False when no program node is selected.
    bool SelectIntoOutput(int output);
    // Removes the selected program of the output's tree from that output (0x26). False when no
    // program node is selected there.
    bool Unselect(int output);
    // Edits the selected program of the output's tree and sends its record (0x22), then reads that
    // channel again. False when no program node is selected there.
    bool ModifyProgram(int output);

    const TPrgInfoList &table(int index) const;
    QTreeWidget *outputTree(int output) const { return output == 2 ? m_outputB : m_outputA; }

    void setReport(Report report) { m_report = std::move(report); }
    void setEditProgram(EditProgram edit) { m_edit = std::move(edit); }

private:
    TPrgInfoList &mutableTable(int index);
    bool sendSelection(int command, int channel, int program, int output);
    // Lists a channel's reply (empty: none came) in its node; a table not read whole is told.
    void takeInputChannel(QTreeWidgetItem *channelNode, const QByteArray &reply);
    void report(const QString &message) const;
    TPrgTablesNotTaken tablesNotTaken(const QString &what) const;
    // The read itself, holding only copies (a job's work may run it): the reply, nothing without one.
    static std::optional<QByteArray> fetchOutputTable(const QString &ip, int port, int channel, int output);
    // Takes a reply of fetchOutputTable into the channel's table: nothing without a reply, else the
    // table's fault (told).
    std::optional<PrgTableFault> takeOutputTable(int channel, int output, const std::optional<QByteArray> &reply);
    // The read mark of output channel `channel` of output 1 or 2 (1..6).
    static int outputRead(int channel, int output);

    Address m_ip;
    Port m_port;
    QTreeWidget *m_input;
    QTreeWidget *m_outputA;
    QTreeWidget *m_outputB;
    Report m_report;
    EditProgram m_edit;
    // Made on first use: 24 tables of 128 records are large for a panel made at start-up.
    std::array<std::unique_ptr<TPrgInfoList>, kTables> m_tables;
    // Which output channels' tables came whole from the bound unit (what Modify Program starts from).
    std::unique_ptr<TKeptChannels> m_outputReads;
};

} // namespace orvik
