#pragma once

#include "toolbox/transport/address_getters.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvik {

// The BISS program selection page of the DVB-S2 modulator: Parse In has the device parse its input;
// Refresh Input and Refresh Output read the device's two program lists (program by program, three
// requests each) into two trees; "->" selects the chosen input program, "<-" unselects the chosen
// output program, each followed by a fresh output list. Every request goes to the owner's address.
//
// "->" and "<-" send a position in a list the unit gave: each tree is kept for the unit it was read
// from (`boundUnit`), emptied when the panel is bound to another, and a selection over a tree not
// read from the bound unit sends nothing and says so.
class TBissProgramPage : public QWidget
{
    Q_OBJECT

public:
    TBissProgramPage(QWidget *parent, TAddressGetters address);

    // Fixed and shared captions.
    void InitUI();

    // Called with a message when a command the device should answer got no reply.
    std::function<void(const QString &message)> report;

    QLineEdit *edtTimeout = nullptr;
    QPushButton *btnParseIn = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnRefreshOut = nullptr;
    QPushButton *btnTo = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;

private:
    int timeoutMs() const;
    void parseInput();
    void refreshInput();
    void refreshOutput();
    void sendSelection(QTreeWidget *tree, bool select);
    // Reads the list into the tree; the tree's kept item records the unit when it answered.
    void fill(QTreeWidget *tree, TKeptItem *kept, int command, bool onlySelected);
    TUnitPart boundUnit() const { return {m_address.ip(), m_address.port(), {}}; }

    TAddressGetters m_address;
    TKeptItem *m_inputList = nullptr;
    TKeptItem *m_outputList = nullptr;
};

} // namespace orvik
