#pragma once

#include "panels/core/ip_gateway_blocks.h"
#include "toolbox/psi/prg_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QWidget;
class QTreeWidgetItem;

namespace orvik {

// The program model of the IP gateway panels: per input and output channel the program table and
// the CA list last read, drawn into the panel's input and output trees (root, channel nodes,
// program nodes whose data is the program's index). Every request goes to the address the panel
// handed over with SetAddress. A table read whose reply does not arrive, or does not parse, leaves
// that channel as it was.
class TIpGatewayMulBase
{
public:
    TIpGatewayMulBase(int type, int channels, QTreeWidget *inputTree, QTreeWidget *outputTree);
    virtual ~TIpGatewayMulBase();
    TIpGatewayMulBase(const TIpGatewayMulBase &) = delete;
    TIpGatewayMulBase &operator=(const TIpGatewayMulBase &) = delete;

    void SetAddress(const QString &ip, int port);
    // The lists, CA lists and mapping table back to how they were before any read (the panel
    // redraws its trees); for a panel bound to another device.
    void Forget();
    bool HasAddress() const { return m_port > 0 && !m_ip.isEmpty(); }

    // The arrays by channel number 1 .. GetChCount(); nullptr for any other number.
    virtual TPrgInfoList *GetOutCh(int chId);
    virtual TCaList *GetInCas(int chId);
    virtual TCaList *GetOutCas(int chId);
    virtual int GetChCount() const { return m_channels; }
    TPrgInfoList *GetInCh(int chId);

    // The program mapping table as last read (12 entries).
    const std::array<panels::TProgramMapEntry, panels::kProgramMapEntries> &map() const { return m_map; }

protected:
    // Reads one channel's program table with `request` (fragments echo all but its last byte) as a
    // device job of `owner` named `caption`, and parses it into the list and CA list; false, leaving
    // both as they were, when no usable reply came or the job did not end Done (told by the runner).
    bool readTable(QWidget *owner, const QString &caption, const QByteArray &request, int timeoutMs,
                   TPrgInfoList &list, TCaList &cas) const;
    // Re-reads input channel n with 'G' t 0x03 n (refresh) or 0x04 n and draws it under its node.
    void refreshInputChannel(QTreeWidgetItem *channelNode, int n, bool refresh);
    // The program-table time-out (ms) from the shared setting.
    static int tableTimeoutMs();

    const int m_type;
    const int m_channels;
    QString m_ip;
    int m_port = 0;
    std::vector<TCaList> m_inCas;
    std::vector<TCaList> m_outCas;
    std::vector<std::unique_ptr<TPrgInfoList>> m_inCh;
    std::vector<std::unique_ptr<TPrgInfoList>> m_outCh;
    std::array<panels::TProgramMapEntry, panels::kProgramMapEntries> m_map{};
    QTreeWidget *m_inputTree;
    QTreeWidget *m_outputTree; // may be null (the receiver)
};

// The mapping design: one table entry per output channel names the single program it carries.
class TIpDecoderMul : public TIpGatewayMulBase
{
public:
    TIpDecoderMul(QTreeWidget *inputTree, QTreeWidget *outputTree, int type = panels::kD59DeviceType);

    // Re-reads the input channel that holds the input tree's selection.
    void RefreshInput(bool refresh);
    // Re-reads every output channel in order as a job; stops at the first one that does not answer.
    // False when the job did not end Done (a Cancel: every node kept).
    bool RefreshOutputs();
    // Puts the input tree's selected program on the output tree's selected channel.
    void SelectProgram();
    // Clears the output channel of the output tree's selected program.
    void UnselectProgram();
    // Both read the unit's whole program map first and write back the one entry they change over
    // it; when the map does not come back whole they send nothing more and say so.

private:
    // Reads the whole program map of the bound unit and writes back the entry of `outputChannel`
    // with `change` made, as one job named `caption` (progress form, Cancel); the map is kept once
    // the job is Done. False when no whole, echoed map came back (told: `action` wrote nothing) or
    // the job did not end Done (told by the runner).
    bool changeMapEntry(const QString &action, const QString &caption, int outputChannel,
                        const std::function<void(panels::TProgramMapEntry &entry)> &change);
};

// The receiver's helper: the mapping design with type 0x67 (it has no output tree).
class TD67Mul : public TIpDecoderMul
{
public:
    explicit TD67Mul(QTreeWidget *inputTree, QTreeWidget *outputTree = nullptr)
        : TIpDecoderMul(inputTree, outputTree, panels::kD67DeviceType)
    {
    }
};

// The multiplexer's helper: programs are selected with per-input on/off flags, and one output
// program's record can be edited and sent. 13 channels (12 IP inputs and the ASI input).
class TD69Mul : public TIpGatewayMulBase
{
public:
    TD69Mul(QTreeWidget *inputTree, QTreeWidget *outputTree);

    void RefreshInput(bool refresh, int channel);
    // Re-reads every output channel as a job; a silent one keeps its node. False when the job did
    // not end Done (a Cancel: every node kept).
    bool RefreshOutputs();
    void SelectProgram();
    void UnselectProgram();
    void ModifyProgram();

    // Edits a program record in place; true on OK. A program-information dialog by default.
    std::function<bool(TPrgInfo &program)> editProgram;

private:
    void refreshOutputChannel(QTreeWidgetItem *node, int n, bool rebuild);
    // Lists output channel n's routed programs under its node.
    void showRoutedOutputs(QTreeWidgetItem *node, int n);
};

} // namespace orvik
