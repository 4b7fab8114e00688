#pragma once

#include "panels/core/da0_mux.h"
#include "toolbox/transport/address_getters.h"
#include "toolbox/widgets/kept_item.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

// What tells the PID pass-through pages of the transcoder 0xA0 and the decoder 0x78 apart.
struct TPidPassProfile {
    int channels = 4;       // input channels 1 .. channels
    QString inputRange;     // the entry dialog's caption of the input channel range
    bool chooseOutput = false; // the entry dialog offers the output (else it keeps the entry's)
    std::function<QByteArray(int channel)> readRequest;
    std::function<QByteArray(int channel, const std::vector<panels::PidPassEntry> &entries)> writeRequest;
    // The channel's table from its reply; nothing when the reply is not the device's answer.
    std::function<std::optional<panels::DA0PidPassChannel>(QByteArrayView reply, const QByteArray &request,
                                                           int channel)>
        decode;
};

// A "PID Pass" page: PIDs of the input channels passed to output A, B or both, optionally under a
// new PID, at most kDA0PidPassRoom per channel. Get reads every channel's table and changes the
// rows only when every channel answered; Set sends each channel's table, once they were read from
// the bound device (bound to another, the page forgets its rows).
class TPidPassPage : public QWidget
{
public:
    using Report = std::function<void(const QString &)>;
    // Edits an entry (null: a new one); the edited entry, or nothing when cancelled.
    using EditEntry = std::function<std::optional<panels::PidPassEntry>(const panels::PidPassEntry *current)>;

    TPidPassPage(TPidPassProfile profile, QWidget *parent = nullptr);

    void setAddress(TAddressGetters getters) { m_address = std::move(getters); }
    void setReport(Report report) { m_report = std::move(report); }
    void setEditEntry(EditEntry edit) { m_edit = std::move(edit); }
    void InitTexts();

    std::vector<panels::PidPassEntry> Entries() const;
    // The entry dialog (input channels 1 .. channels, PIDs up to 0x1FFF, the output fixed).
    std::optional<panels::PidPassEntry> EditDialog(const panels::PidPassEntry *current);

    void btnAddClick();
    void btnModify_TT_TableClick();
    void btnDeleteClick();
    void btnClearClick();
    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();

    QTreeWidget *lvTransparentTransmit = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModify_TT_Table = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnGetTransparentTransmitTable = nullptr;
    QPushButton *btnSetTransparentTransmitTable = nullptr;

private:
    void addRow(const panels::PidPassEntry &entry);
    void showRow(QTreeWidgetItem *row, const panels::PidPassEntry &entry);
    // Whether the entry's channel has room for it (besides the row it replaces); a message if not.
    bool fits(const panels::PidPassEntry &entry, const QTreeWidgetItem *replacing);
    void report(const QString &message) const;

    TPidPassProfile m_profile;
    TUnitPart unit() const;

    TAddressGetters m_address;
    Report m_report;
    EditEntry m_edit;
    TKeptItem *m_read = nullptr; // the list as read whole, and from which device
};

} // namespace orvik
