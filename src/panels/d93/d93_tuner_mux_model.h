#pragma once

#include "panels/core/d93_mux.h"
#include "panels/da0/pid_pass_page.h"
#include "toolbox/psi/prg_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace orvik {

// The program model of the tuner multiplexer's channel page: the lists of the eight inputs and of
// both outputs, and the three trees built from them (inputs, output A, output B; each a root with
// the channel nodes CH1 to CH8 and their programs). Lists 1 to 8 hold the inputs, 9 to 16 output A
// of channels 1 to 8, 17 to 24 output B. Every request goes to the address of GetIp and GetPort.
class TD93Mul
{
public:
    static constexpr int kLists = 3 * panels::kD93Channels;

    TD93Mul(QTreeWidget *inputTree, QTreeWidget *outputTreeA, QTreeWidget *outputTreeB);
    ~TD93Mul();

    std::function<QString()> GetIp;
    std::function<int()> GetPort;
    // The program editor (true after OK with the record changed); the panel's dialog by default.
    std::function<bool(TPrgInfo &program)> editProgram;
    // Told after a program list (1 to 24) was read: `whole` when it came whole and was taken. A list
    // that came otherwise kept what it held and was told to the operator.
    std::function<void(int list, bool whole)> listRead;
    // Asked before a routing or program command goes out; false sends nothing.
    std::function<bool()> mayWrite;
    // Asked before Modify Program sends a record of list n: false (the list was not read whole from
    // the bound unit) sends nothing.
    std::function<bool(int list)> mayModify;

    // Roots ("Input Program Information", "Output A", "Output B") with CH1 to CH8, no programs.
    void BuildTrees();
    // Every list emptied and the trees built again: nothing read is kept (another device is bound).
    void Forget();

    // Re-reads the input channel of the node selected in the input tree (0x03 with `parse`, else
    // 0x08); nothing without a selected channel or program node.
    void RefreshInput(bool parse);
    // Re-reads the eight input channels with 0x08, as a job. False when the job was not Done (its
    // ending told by the job runner; the tree keeps what it showed).
    bool RefreshAllInputs();
    // Reads the eight output lists of an output into its tree, as a job; a channel that does not
    // answer keeps its rows. False when the job was not Done (told by the runner; nothing changed).
    bool RefreshOutputA();
    bool RefreshOutputB();
    // Reads one output list into the model (no tree work) as a job: the kept list when it came whole
    // and the job was Done, null (the kept list unchanged) otherwise. A list not read whole is noted in `notTaken`, else told
    // at once.
    const TPrgInfoList *ReadOutputList(int channel, int output, TPrgTablesNotTaken *notTaken = nullptr);
    // Fills a channel node of one of the trees from the list; nothing for any other node.
    void ShowList(const TPrgInfoList &list, QTreeWidgetItem *node);

    // Routes the program selected in the input tree to output A or B and moves the selection to
    // the next program of its channel, when there is one. Nothing unless a program is selected.
    void SelectToA();
    void SelectToB();
    // Removes the selected program of `focused` (output tree A or B) from its output.
    void Unselect(QTreeWidget *focused);
    // Edits the selected program of `focused` (output tree A or B), sends it and re-reads its
    // channel; "Please Select Program Number" without one.
    void ModifyProgram(QTreeWidget *focused, QWidget *messageParent);

    // List 1 to 24.
    const TPrgInfoList &list(int n) const;
    // The output list of a channel: n + 8 (output 1) or n + 16.
    static int OutputListNumber(int channel, int output) { return channel + (output == 1 ? 8 : 16); }
    // Output 1 or 2 of an output tree; 0 for any other control.
    int OutputOfTree(const QWidget *tree) const;

    QTreeWidget *inputTree() const { return m_input; }
    QTreeWidget *outputTree(int output) const { return output == 1 ? m_outA : m_outB; }

private:
    panels::TIpMuxTarget target() const;
    TPrgInfoList &listRef(int n);
    void refreshInputNode(QTreeWidgetItem *channelNode, int command, TPrgTablesNotTaken &notTaken);
    // Takes an input channel's reply (nothing: none came) into its list and node.
    void takeInputNode(QTreeWidgetItem *channelNode, const std::optional<QByteArray> &reply,
                       TPrgTablesNotTaken &notTaken);
    // ReadOutputList's taking of a reply (nothing: none came).
    const TPrgInfoList *takeOutputList(int channel, int output, const std::optional<QByteArray> &reply,
                                       TPrgTablesNotTaken *notTaken);
    TPrgTablesNotTaken tablesNotTaken(const QString &what) const;
    bool refreshOutput(int output);
    void selectTo(int output);

    QTreeWidget *m_input;
    QTreeWidget *m_outA;
    QTreeWidget *m_outB;
    std::unique_ptr<std::array<TPrgInfoList, kLists>> m_lists;
};

// The "PID Pass" page of the tuner multiplexer: inputs 1 to 8, each passing up to 64 PIDs to
// output A, B or both, read and written on one socket.
TPidPassProfile D93PidPassProfile();

} // namespace orvik
