#pragma once

#include "panels/core/da0_mux.h"
#include "toolbox/transport/address_getters.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TfmIsdbTransparentTransmit;
struct TTransparentTransmitItem;

// The decoder's "PID Pass" page: PIDs of input channels 1 to 3 passed to output A, B or both,
// optionally under a new PID. Get reads the three channel tables (0x4B), Set sends them (0x4A).
class TfmD78PidPass : public QWidget
{
public:
    using Report = std::function<void(const QString &)>;
    // Edits an entry (null: a new one); the edited entry, or nothing when cancelled.
    using EditEntry = std::function<std::optional<panels::PidPassEntry>(const panels::PidPassEntry *current)>;

    static constexpr int kChannels = 3;

    explicit TfmD78PidPass(QWidget *parent = nullptr);

    void setAddress(TAddressGetters getters) { m_address = std::move(getters); }
    void setReport(Report report) { m_report = std::move(report); }
    void setEditEntry(EditEntry edit) { m_edit = std::move(edit); }
    void InitTexts();

    std::vector<panels::PidPassEntry> Entries() const;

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
    std::optional<panels::PidPassEntry> editDialog(const panels::PidPassEntry *current);
    void report(const QString &message) const;

    TAddressGetters m_address;
    Report m_report;
    EditEntry m_edit;
};

// The decoder's "Transparent" page: the ISDB pass-through list (input channel, output layer, output
// channel, old and new PID), moved entry by entry with 0x58.
class TfmD78IsdbPass : public QWidget
{
public:
    using Report = std::function<void(const QString &)>;

    static constexpr int kMaxEntries = 2340;

    explicit TfmD78IsdbPass(QWidget *parent = nullptr);

    void setAddress(TAddressGetters getters) { m_address = std::move(getters); }
    void setReport(Report report) { m_report = std::move(report); }
    // How long each 0x58 request waits for its reply (10 s unless set).
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    // Texts of the frame, then the edit callback.
    void InitTexts();

    // The edit callback the frame calls for Add and Modify.
    bool D78EditIsdbPassItem(TTransparentTransmitItem &item);
    void btnGetClick();
    void btnSetClick();

    TfmIsdbTransparentTransmit *fmIsdbTransparentTransmit1 = nullptr;

private:
    QString ip() const;
    int port() const;
    void report(const QString &message) const;

    TAddressGetters m_address;
    Report m_report;
    int m_timeoutMs = 10000;
};

} // namespace orvik
