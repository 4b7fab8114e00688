#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TfmDev;
struct TPrgInfoList;

// The decoder's ISDB-T layer page: the input tree lists the programs of the input channel, the
// output tree the programs the device carries in layers A, B and C. Programs are parsed, moved to a
// layer, removed from it or edited. Every request goes to the owner panel's bound address and port.
class TfmD78IsdbMul : public QWidget
{
public:
    using Report = std::function<void(const QString &)>;
    // Edits a program record in the decoder's 470-byte layout; true when confirmed.
    using EditRecord = std::function<bool(QByteArray &)>;

    explicit TfmD78IsdbMul(QWidget *parent = nullptr);
    ~TfmD78IsdbMul() override;

    void SetOwner(TfmDev *owner) { m_owner = owner; }
    // Builds the input tree and sets the captions.
    void Init();

    void setReport(Report report) { m_report = std::move(report); }
    void setEditRecord(EditRecord edit) { m_edit = std::move(edit); }

    void btnParseInClick();
    void btnRefreshInputClick();
    void btnToAClick(int layer);
    void btnRefreshOutClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    // Reads the channel of the channel node again (parsing once when it comes back empty).
    void RefreshInputNode(QTreeWidgetItem *channelNode, int timeoutMs);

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
    QLabel *lblTimeout = nullptr;
    QLabel *lblSecond = nullptr;

private:
    QString ip() const;
    int port() const;
    void report(const QString &message) const;
    // edtTimeout in milliseconds; a message and nothing when it is not a number of seconds.
    std::optional<int> timeoutMs();
    bool parseChannel(int channel, int timeoutMs);
    // The channel's programs from 0x52; nothing when no complete reply came.
    std::unique_ptr<TPrgInfoList> readChannel(int channel);
    std::unique_ptr<TPrgInfoList> readLayer(int layer);
    void showInputList(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel);
    int showLayerList(const TPrgInfoList &list, QTreeWidgetItem *channelNode);
    // The focused output tree's selected program node and its output (0 or 1); null when none.
    QTreeWidgetItem *focusedOutputProgram(int &output) const;

    TfmDev *m_owner = nullptr;
    Report m_report;
    EditRecord m_edit;
};

} // namespace orvik
