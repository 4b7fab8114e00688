#pragma once

#include "panels/mul/isdb_layer_mul_page.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/transport/table_datagrams.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTreeWidgetItem;

namespace orvik {

class TKeptChannels;

// The decoder's ISDB-T layer page: the input tree lists the programs of the input channel, the
// output tree the programs the device carries in layers A, B and C. Programs are parsed, moved to a
// layer, removed from it or edited. Every request goes to the owner panel's bound address and port.
class TfmD78IsdbMul : public TIsdbLayerMulPage
{
public:
    using Report = std::function<void(const QString &)>;

    explicit TfmD78IsdbMul(QWidget *parent = nullptr);
    ~TfmD78IsdbMul() override;

    // Builds the input tree and sets the captions.
    void Init();

    void setReport(Report report) { m_report = std::move(report); }

    void btnParseInClick() override;
    void btnRefreshInputClick() override;
    void btnToAClick(int layer) override;
    void btnRefreshOutClick() override;
    void btnUnSelectClick() override;
    void btnModifPrgClick() override;
    // Reads the channel of the channel node again (parsing once when it comes back empty) as a job;
    // false when it was not Done (its ending told by the job runner; the tree keeps what it showed).
    bool RefreshInputNode(QTreeWidgetItem *channelNode, int timeoutMs);

private:
    void report(const QString &message) const;
    // The parse of an input channel, holding only copies: whether the unit answered it.
    static bool parseChannel(const QString &ip, int port, int channel, int timeoutMs);
    void reportParseUnanswered(int channel) const;
    // The read of an input channel's programs, holding only copies (a job's work runs it).
    static std::optional<TGatheredTable> fetchChannel(const QString &ip, int port, int channel);
    // Whether a read of fetchChannel is a whole table without programs (the channel to parse).
    static bool emptyWhole(const std::optional<TGatheredTable> &table);
    // A channel's read taken whole; nothing when no complete reply came or it was not whole (told).
    std::unique_ptr<TPrgInfoList> takeChannel(int channel, const std::optional<TGatheredTable> &table);
    std::unique_ptr<TPrgInfoList> readLayer(int layer);
    // The read of a layer's table alone, holding only copies (a job's work runs it).
    static std::optional<TGatheredTable> fetchLayer(const QString &ip, int port, int layer);
    // A layer's gathered table taken whole (nothing: told, and the layer keeps its programs).
    std::unique_ptr<TPrgInfoList> takeLayer(int layer, const std::optional<TGatheredTable> &table);
    void showInputList(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel);
    int showLayerList(const TPrgInfoList &list, QTreeWidgetItem *channelNode);
    // The program node current in the output tree picked last, and its output (0 or 1); null when none.
    QTreeWidgetItem *pickedOutputProgram(int &output) const;

    TPrgTablesNotTaken tablesNotTaken(const QString &what) const;
    // Whether the layer of an output program node came whole from the bound unit; refused (told
    // over `control`) otherwise.
    bool layerReadWhole(QTreeWidgetItem *programNode, QWidget *control);

    Report m_report;
    // Layers A, B and C (1..3): read whole from the bound unit.
    std::unique_ptr<TKeptChannels> m_layerReads;
};

} // namespace orvik
