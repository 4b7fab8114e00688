#pragma once

#include "toolbox/transport/address_getters.h"

#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TKeptItem;

// The decoder's single-program transport stream outputs over IP: one row per output with its
// program, destination, bit rate and source network settings. Modify edits one output with the SPTS
// dialog and sends it; the enable switch turns the SPTS outputs on or off, once Refresh has read
// its state from the unit the owner is bound to (before that a click is refused and undone).
// Requests go where the owner's address getters say.
class TfmSpts : public QWidget
{
public:
    using Report = std::function<void(const QString &)>;

    // Bytes of one output entry in the list reply, and the bytes a row keeps and sends back.
    static constexpr int kReplyEntrySize = 70;
    static constexpr int kRowEntrySize = 60;
    // What the 1024-byte reply holds after its 4-byte head.
    static constexpr int kMaxEntries = (1024 - 4) / kReplyEntrySize;

    explicit TfmSpts(QWidget *parent = nullptr);

    void setAddress(TAddressGetters getters) { m_address = std::move(getters); }
    void setReport(Report report) { m_report = std::move(report); }
    void InitTexts();

    // Fills one row from a 60-byte entry (the row keeps the entry).
    void ShowEntry(QTreeWidgetItem *row, const QByteArray &entry);
    // The entry a row keeps.
    static QByteArray RowEntry(const QTreeWidgetItem *row);

    void btnRefreashClick();
    void btnModifyClick();
    void chkEnableClick();

    QTreeWidget *lv = nullptr;
    QPushButton *btnRefreash = nullptr;
    QPushButton *btnModify = nullptr;
    QCheckBox *chkEnable = nullptr;

private:
    QString ip() const;
    int port() const;
    void report(const QString &message) const;
    void readEnable();

    TAddressGetters m_address;
    Report m_report;
    TKeptItem *m_enableRead = nullptr; // the switch's state, read from the bound unit or set on it by a click
};

} // namespace orvik
