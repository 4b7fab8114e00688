#pragma once

#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TKeptItem;
struct TCountryOffsetRecord;
struct TUnitPart;
class TfrmCountry_region;

// The local time offsets of one output channel: a list of countries with their regions, read
// from and written to the device one country per datagram ('G' <type> 0x2C and 0x2D).
class TfmLocal_time_offse_frame : public QWidget {
    Q_OBJECT
public:
    struct TargetChannel {
        quint32 channel = 0; // its low byte is sent
        quint8 type = 0;     // the device type byte
    };

    explicit TfmLocal_time_offse_frame(QWidget *parent = nullptr);

    void InitTexts();
    // The row's caption is the country of the record's code (the code itself when it matches
    // no country); the row keeps a copy of the record.
    void ShowCountryRow(QTreeWidgetItem *row, const TCountryOffsetRecord &record);
    TCountryOffsetRecord recordOf(const QTreeWidgetItem *row) const;
    // Where the list came from: read whole from a unit's channel. The operator's edits change the list
    // read, never where it came from: Set sends it only to that unit and channel, so a list the unit
    // never gave (typed or cleared on a list not read) is refused. Rebinding empties it.
    const TKeptItem *kept() const { return m_kept; }
    // The bound unit and this frame's channel.
    TUnitPart target() const;

    TargetChannel Target;
    std::function<QString()> OnGetIp;
    std::function<int()> OnGetPort;

    QTreeWidget *lvNit;
    QPushButton *btnAdd;
    QPushButton *btnModify;
    QPushButton *btnClear;
    QPushButton *btnDel;
    QPushButton *btnNit1Get;
    QPushButton *btnNit1Set;

    static constexpr int kMaxCountries = 255;
    static constexpr int kTimeoutMs = 1000;

public slots:
    void btnAddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();
    void btnNit1GetClick();
    void btnNit1SetClick();

public:
    // Set: the list to the target channel, country by country, stopping at the first the unit does
    // not echo (told once). False when refused or stopped.
    bool SetList();
    // The datagrams of SetList, one a country, built of copies of the rows (a job's steps), named
    // after `named` ("country 1 of 3" when empty, else "<named>: country 1 of 3"). Nothing is checked:
    // the caller sends them only once the list was read from the target (kept()).
    TWriteSteps CountrySteps(const QString &named = {}) const;
    // The datagrams of that Set, collected now for a write that carries the list after other
    // datagrams of its own (they hold copies only). Nothing when the list may not go (told).
    std::optional<TWriteSteps> ListWrites();

private:
    TfrmCountry_region *dialog();
    TfrmCountry_region *m_dialog = nullptr;
    TKeptItem *m_kept = nullptr;
};

} // namespace orvik
