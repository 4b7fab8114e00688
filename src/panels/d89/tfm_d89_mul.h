#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TfmDev;
namespace panels {
struct TD89PrgRecord;
}

// The ISDB-T remultiplexer's "Mux" page: the programs of the twelve input channels, and for each
// output the programs each layer carries per channel. The operator has a channel parsed, places an
// input program into a layer, removes an output program or edits one. Programs are addressed by
// their positions in the trees, so every change refreshes the trees it touches. Every request goes
// to the owner panel's bound address and port.
class TfmD89Mul : public QWidget
{
public:
    // Edits a program record in the 471-byte layout; true when confirmed.
    using EditRecord = std::function<bool(QByteArray &)>;

    explicit TfmD89Mul(QWidget *parent = nullptr);
    ~TfmD89Mul() override;

    void SetOwner(TfmDev *owner) { m_owner = owner; }
    void InitUI();
    void setEditRecord(EditRecord edit) { m_edit = std::move(edit); }

    void btnParseInClick();
    void btnRefreshInputClick();
    void btnRefreshOutClick();
    void btnToAClick(int layer);
    void btnUnSelectClick();
    void btnModifPrgClick();
    void RefreshInputChannel(QTreeWidgetItem *channelNode, int timeoutMs);

    // The record an output program node owns; nothing for another node.
    static std::optional<QByteArray> NodeRecord(const QTreeWidgetItem *node);

    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QTreeWidget *tvOut2Program = nullptr;
    QPushButton *btnParseIn = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnRefreshOut = nullptr;
    QPushButton *btnToA = nullptr;
    QPushButton *btnToB = nullptr;
    QPushButton *btnToC = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QLineEdit *edtTimeout = nullptr;

private:
    QString ip() const;
    int port() const;
    // The time-out edit in milliseconds; a message and nothing when it is not a number of seconds.
    std::optional<int> timeoutMs();
    void fillInputChannelNode(const std::vector<panels::TD89PrgRecord> &programs, QTreeWidgetItem *channelNode,
                              int channel);
    void refreshOutputTree(QTreeWidget *tree, int output);
    // The output tree with the focus and its output (0 or 1); null when neither has it.
    QTreeWidget *focusedOutputTree(int &output) const;

    TfmDev *m_owner = nullptr;
    EditRecord m_edit;
};

} // namespace orvik
