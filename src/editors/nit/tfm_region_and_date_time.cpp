/*
 * Lays out pickers for date, time, country and time zone, the first two starting at the computer's
 * current date and time. The constructor leaves both combo boxes empty and the labels blank;
 * InitUI fills them from the country tables and the program's texts. InitUI can run again, but it
 * puts both boxes back on their first row.
 */
#include "editors/nit/tfm_region_and_date_time.h"

#include "toolbox/texts/language.h"
#include "toolbox/psi/country_tables.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTimeEdit>

#include <algorithm>

namespace orvik {

TfmRegionAndDateTime::TfmRegionAndDateTime(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmRegionAndDateTime"));
    auto *grid = new QGridLayout(this);
    lblDate = new QLabel(this);
    lblTime = new QLabel(this);
    lblCountryCode = new QLabel(this);
    lblTimeZone = new QLabel(this);
    dtpDate = new QDateEdit(QDate::currentDate(), this);
    dtpTime = new QTimeEdit(QTime::currentTime(), this);
    cbCountryCode = new QComboBox(this);
    cbTimeZone = new QComboBox(this);
    grid->addWidget(lblDate, 0, 0);
    grid->addWidget(dtpDate, 0, 1);
    grid->addWidget(lblTime, 1, 0);
    grid->addWidget(dtpTime, 1, 1);
    grid->addWidget(lblCountryCode, 2, 0);
    grid->addWidget(cbCountryCode, 2, 1);
    grid->addWidget(lblTimeZone, 3, 0);
    grid->addWidget(cbTimeZone, 3, 1);
}

void TfmRegionAndDateTime::InitUI()
{
    // The rows come by value, so the sort works on a copy. Sorting breaks the link between
    // position and table row, so read an item's data and not its index.
    const auto fill = [](QComboBox *combo, QList<std::pair<QString, int>> rows) {
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        // Without this a second InitUI would double the rows.
        combo->clear();
        for (const auto &[text, value] : rows)
            combo->addItem(text, value);
        combo->setCurrentIndex(0);
    };
    QList<std::pair<QString, int>> countries;
    for (int i = 0; i < CountryCount(); ++i)
        countries.append({QString::fromLatin1(CountryAt(i).name), i});
    fill(cbCountryCode, countries);
    QList<std::pair<QString, int>> zones;
    for (int i = 0; i < TimeZoneCount(); ++i)
        zones.append({QString::fromLatin1(TimeZoneAt(i).text), TimeZoneAt(i).offset});
    fill(cbTimeZone, zones);
    lblTimeZone->setText(Text(TextId::TimeZone));
    lblCountryCode->setText(Text(TextId::CountryCode));
    lblTime->setText(Text(TextId::Time));
    lblDate->setText(Text(TextId::Date));
}

} // namespace orvik
