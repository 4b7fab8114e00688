#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvik {

class TfmDev;
class TLastPicked;

// The page of the ISDB-T program multiplexers: an input tree of channels and their programs, output
// trees of layers A, B and C, and the buttons that parse a channel, place an input program into a
// layer, remove an output program or edit one. Each device writes its own requests in the handlers;
// this page holds the controls, their layout, the time-out edit and the owner's bound address.
// A channel whose read did not complete keeps the programs it showed (its rows are not rewritten
// until read); bound to another device, the page forgets every program it showed.
class TIsdbLayerMulPage : public QWidget
{
public:
    // Edits a program record in the 470/471-byte layout; true when confirmed.
    using EditRecord = std::function<bool(QByteArray &)>;

    // The captions that differ between the devices.
    struct Captions
    {
        QString parse;
        QString toLayer[3];
        QString unselect;
        QString second;
    };

    TIsdbLayerMulPage(QWidget *parent, const QString &objectName, const Captions &captions);
    ~TIsdbLayerMulPage() override;

    void SetOwner(TfmDev *owner) { m_owner = owner; }
    void setEditRecord(EditRecord edit) { m_edit = std::move(edit); }

    virtual void btnParseInClick() = 0;
    virtual void btnRefreshInputClick() = 0;
    virtual void btnRefreshOutClick() = 0;
    virtual void btnToAClick(int layer) = 0;
    virtual void btnUnSelectClick() = 0;
    virtual void btnModifPrgClick() = 0;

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

protected:
    QString ip() const;
    int port() const;
    // edtTimeout in milliseconds; a message and nothing when it is not a number of seconds.
    std::optional<int> timeoutMs();
    // The output tree the operator picked in last and its output (0 or 1); null when the input tree
    // was picked after it, or none was.
    QTreeWidget *pickedOutputTree(int &output) const;
    // After a program went to a layer: the input program after the current one, when there is one.
    void selectNextInputProgram();
    // The output tree's frame: its title node, layers A, B and C and `channels` channel nodes in each.
    // Made when the tree does not hold it yet; a frame already there keeps its programs. The title.
    static QTreeWidgetItem *OutputFrame(QTreeWidget *tree, int channels);
    // Empties a channel node before it lists a read that completed, and tells the panel it read.
    void ClearForRelist(QTreeWidgetItem *channelNode);

    TfmDev *m_owner = nullptr;
    EditRecord m_edit;
    TLastPicked *m_picked = nullptr;
};

} // namespace orvik
