#pragma once

#include "toolbox/transport/address_getters.h"
#include "toolbox/transport/program_order.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvik {

// Renumbers and reorders the programs of a device's output: the list shows the device's present
// order, the operator gives programs a new number and a new position, and the edited block goes
// back, only to the unit (address, port and exchange) it was read from; otherwise Set sends nothing
// and says why. The frame's own Parse, Get and Set talk to the device ('G' 'D' 0x0A); owners of other
// device types use useDeviceType, which exchanges the block through the program-order functions.
class TfmProgram_order : public QWidget
{
    Q_OBJECT

public:
    // The reply buffer of the frame's own read: a unit may pad its reply past the block.
    static constexpr int kReplySize = 2048;
    static constexpr int kParseTimeoutMs = 30000;
    static constexpr int kGetTimeoutMs = 500;
    static constexpr int kOwnerTimeoutMs = 10000;

    explicit TfmProgram_order(QWidget *parent = nullptr);

    void InitTexts();
    // Fills the list from the block (at most 32 entries). Returns the entry count.
    int ShowOrder(const TProgramOrderBlock &block);
    // Writes the rows' new numbers and positions into the block that ShowOrder showed; byte 0 and
    // the positions and program numbers stay. Returns the row count, or -1 when a row text does not
    // convert or lies past its field: then `error` says why and the block is unchanged.
    int BuildOrder(TProgramOrderBlock &block, QString *error = nullptr);

    // The device the frame's own exchanges go to (at most 16 characters are kept), at the port of
    // the node selected in the device tree: the main window's built-in pages.
    void SetDeviceIp(const QString &ip) { DeviceIp = ip.left(16); }
    QString DeviceIp;
    // A panel binds the frame to its own address and port instead; every exchange then asks them.
    void bindAddress(TAddressGetters address) { m_address = std::move(address); }

    // Binds Parse, Get and Set to ParseProgramOrder, GetProgramOrder and SetProgramOrder of the
    // device type (10000 ms) instead of the frame's own exchanges.
    void useDeviceType(std::uint8_t type);

    const std::optional<TProgramOrderBlock> &LastBlock() const { return m_lastBlock; }

    QTreeWidget *lvProgram = nullptr;
    QLabel *lblNewPrgNum = nullptr;
    QLabel *lblNewOrder = nullptr;
    QLineEdit *edtNewPrgNum = nullptr;
    QLineEdit *edtOrder = nullptr;
    QPushButton *btnParse = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

signals:
    // After a read: whether a block was taken; after a Set: whether it was sent and (for the
    // device-type functions) echoed.
    void read(bool ok);
    void sent(bool ok);

private:
    void lvProgramClick();
    void edtNewPrgNumChange();
    void edtOrderChange();
    void btnParseClick();
    void btnGetClick();
    void btnSetClick();
    void readOwn(std::uint8_t subCommand, int timeoutMs);
    void readType(bool parse);
    // Takes what a read job gave once it was Done for the unit it began with (`from`).
    void takeRead(const TUnitPart &from, const std::optional<TProgramOrderBlock> &block);
    void setType();
    bool buildForSend(TProgramOrderBlock &block);

    QString deviceIp() const;
    int devicePort() const;
    // The unit and exchange a read fills the order from and a Set writes it to.
    TUnitPart target() const;

    TAddressGetters m_address;
    std::optional<TProgramOrderBlock> m_lastBlock;
    TKeptItem *m_order = nullptr; // where the list and m_lastBlock were read from
    std::optional<std::uint8_t> m_type;
};

} // namespace orvik
