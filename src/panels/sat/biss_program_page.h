#pragma once

#include "toolbox/transport/address_getters.h"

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
    void fill(QTreeWidget *tree, int command, bool onlySelected);

    TAddressGetters m_address;
};

} // namespace orvik
