/*
 * Edits one country record in a modal dialog. Execute loads the record into the controls, runs the
 * dialog and copies the country code and regions back only on OK, so every other way out leaves
 * the record as it was. Each list row carries a whole TRegionOffsetEntry in its item data; Add and
 * Modify build that entry through typedEntry from the region id edit and the time zone box. The
 * list is the working copy: its rows, in order, become the record's regions.
 */
#include "editors/nit/tfrm_country_region.h"

#include "toolbox/texts/language.h"
#include "editors/core/nit_text.h"
#include "editors/core/nit_time_offset.h"
#include "toolbox/psi/country_tables.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <cstring>

namespace orvik {

namespace {

// The role under which column 0 of a row keeps its entry, apart from the text it displays.
constexpr int kEntryRole = Qt::UserRole + 1;
constexpr int kOwnCode = -1; // the item of a code that matches no country

// Adds the rows in name order, each with its table index as item data, since the position in the
// box no longer matches the table after the sort. It appends without clearing, so the box must
// still be empty.
void fillSorted(QComboBox *combo, const QList<std::pair<QString, int>> &rows)
{
    QList<std::pair<QString, int>> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[text, index] : sorted)
        combo->addItem(text, index);
    combo->setCurrentIndex(0);
}

// Gives back what showEntry stored; a row without an entry would yield a default-constructed one.
TRegionOffsetEntry entryOf(const QTreeWidgetItem *item)
{
    return item->data(0, kEntryRole).value<TRegionOffsetEntry>();
}

// A row shows its entry's time zone and carries the entry.
void showEntry(QTreeWidgetItem *item, const TRegionOffsetEntry &e)
{
    item->setText(0, QString::fromLatin1(TimeZoneAt(static_cast<int>(e.time_zone_index)).text));
    item->setData(0, kEntryRole, QVariant::fromValue(e));
}

} // namespace

TfrmCountry_region::TfrmCountry_region(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCountry_region"));
    auto *grid = new QGridLayout(this);
    cbCountryCode = new QComboBox(this);
    cbTimeZone = new QComboBox(this);
    edtCountry_region_id = new QLineEdit(QStringLiteral("1"), this);
    lvNit = new QTreeWidget(this);
    lvNit->setRootIsDecorated(false);
    grid->addWidget(new QLabel(QStringLiteral("Country Code"), this), 0, 0);
    grid->addWidget(cbCountryCode, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Country Region ID"), this), 1, 0);
    grid->addWidget(edtCountry_region_id, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time Zone"), this), 2, 0);
    grid->addWidget(cbTimeZone, 2, 1, 1, 3);
    grid->addWidget(lvNit, 3, 0, 1, 4);
    btnModify = new QPushButton(this);
    btnAdd = new QPushButton(this);
    btnClear = new QPushButton(this);
    btnDelete = new QPushButton(this);
    OKBtn = new QPushButton(this);
    CancelBtn = new QPushButton(this);
    int column = 0;
    for (QPushButton *b : {btnModify, btnAdd, btnClear, btnDelete})
        grid->addWidget(b, 4, column++);
    grid->addWidget(OKBtn, 5, 2);
    grid->addWidget(CancelBtn, 5, 3);

    QList<std::pair<QString, int>> countries;
    for (int i = 0; i < CountryCount(); ++i)
        countries.append({QString::fromLatin1(CountryAt(i).name), i});
    fillSorted(cbCountryCode, countries);
    QList<std::pair<QString, int>> zones;
    // Zones carry their table index, because typedEntry needs both the index and the offset found
    // through it.
    for (int i = 0; i < TimeZoneCount(); ++i)
        zones.append({QString::fromLatin1(TimeZoneAt(i).text), i});
    fillSorted(cbTimeZone, zones);
    setCaptions();

    connect(btnAdd, &QPushButton::clicked, this, &TfrmCountry_region::btnAddClick);
    connect(btnModify, &QPushButton::clicked, this, &TfrmCountry_region::btnModifyClick);
    DeclareControl(btnModify, DeviceButtonRole::None); // edits a row of the list
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCountry_region::btnDeleteClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmCountry_region::btnClearClick);
    // Execute takes 1 alone as OK; Cancel gives 2, and closing the window gives QDialog's 0.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

void TfrmCountry_region::setCaptions()
{
    btnModify->setText(Text(TextId::Modify));
    btnAdd->setText(Text(TextId::Add));
    btnClear->setText(Text(TextId::Clear));
    btnDelete->setText(Text(TextId::Delete));
    OKBtn->setText(Text(TextId::Ok));
    CancelBtn->setText(Text(TextId::Cancel));
    setWindowTitle(QStringLiteral("Country Region"));
    lvNit->setHeaderLabels({Text(TextId::TimeZone)});
}

bool TfrmCountry_region::Execute(TCountryOffsetRecord &record)
{
    setCaptions();
    // A code of no country is kept: it shows as an item of its own until another is chosen.
    const int own = cbCountryCode->findData(kOwnCode);
    // The item can be left over from an earlier run and would show that record's code.
    if (own >= 0)
        cbCountryCode->removeItem(own);
    const QByteArray code(record.country_code.data(), 3);
    // Holds a row of the country table, not a position in the sorted box; findData translates it
    // below. Should several rows share a code, the last one is used.
    int match = -1;
    for (int i = 0; i < CountryCount(); ++i)
        if (code == QByteArray(CountryAt(i).alpha3))
            match = i;
    if (match >= 0) {
        cbCountryCode->setCurrentIndex(cbCountryCode->findData(match));
    } else if (code != QByteArray(3, '\0')) {
        QByteArray shown = code;
        // Cuts the shown text at the first zero byte: a code of A, B, 0 shows as AB, while the
        // record keeps all three bytes.
        shown.truncate(static_cast<qsizetype>(std::strlen(shown.constData())));
        cbCountryCode->insertItem(0, QString::fromLatin1(shown), kOwnCode);
        cbCountryCode->setCurrentIndex(0);
    } else {
        // No code at all: no country shows (not the one of the record before), and OK without a
        // pick keeps the record's code.
        ShowNoRow(cbCountryCode);
    }
    lvNit->clear();
    for (int j = 0; j < record.usedRegions(); ++j)
        showEntry(new QTreeWidgetItem(lvNit), record.regions[static_cast<size_t>(j)]);
    if (exec() != 1)
        return false;
    // With no row showing the index is -1, which takes the same path as the own-code item:
    // country_code is not written.
    const int shownCountry = cbCountryCode->currentIndex();
    const int country = shownCountry >= 0 ? cbCountryCode->itemData(shownCountry).toInt() : kOwnCode;
    if (country != kOwnCode) {
        const char *alpha3 = CountryAt(country).alpha3;
        std::memcpy(record.country_code.data(), alpha3, 3);
    }
    // The row count stays within kMaxRegions: loading adds only the record's used regions,
    // btnAddClick refuses at the limit and Modify adds no row. A new way to add rows needs the
    // same check.
    record.region_count = static_cast<quint8>(lvNit->topLevelItemCount());
    for (int j = 0; j < lvNit->topLevelItemCount(); ++j)
        record.regions[static_cast<size_t>(j)] = entryOf(lvNit->topLevelItem(j));
    return true;
}

std::optional<TRegionOffsetEntry> TfrmCountry_region::typedEntry()
{
    const auto id = nit_text::ParseInt(edtCountry_region_id->text());
    if (!id) {
        ShowMessageBox(this, QStringLiteral("'%1' is not a valid integer value").arg(edtCountry_region_id->text()),
                       windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return std::nullopt;
    }
    const int zone = cbTimeZone->currentData().toInt();
    // The id is cut to 8 bits, so 257 is stored as 1. The zone goes in twice, as its table index,
    // which showEntry uses for the row's text, and as that row's offset.
    return TRegionOffsetEntry::make(static_cast<quint8>(*id), static_cast<quint32>(zone), TimeZoneAt(zone).offset);
}

void TfrmCountry_region::btnAddClick()
{
    if (lvNit->topLevelItemCount() >= TCountryOffsetRecord::kMaxRegions) {
        ShowMessageBox(this, QStringLiteral("A country holds at most %1 regions.").arg(TCountryOffsetRecord::kMaxRegions),
                       windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    if (const auto e = typedEntry())
        showEntry(new QTreeWidgetItem(lvNit), *e);
}

void TfrmCountry_region::btnModifyClick()
{
    QTreeWidgetItem *item = lvNit->currentItem();
    // An item can stay current after its selection is gone, so both are checked; otherwise a row
    // that is not highlighted would change.
    if (!item || !item->isSelected())
        return;
    if (const auto e = typedEntry())
        showEntry(item, *e);
}

void TfrmCountry_region::btnDeleteClick()
{
    QTreeWidgetItem *item = lvNit->currentItem();
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
    if (item && item->isSelected())
        delete item;
}

void TfrmCountry_region::btnClearClick()
{
    lvNit->clear();
}

} // namespace orvik
