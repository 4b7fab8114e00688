#pragma once

#include <QtWidgets/QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QTimeEdit;

namespace orvik {

// Date, time, country and time zone of a device's TOT page. The owner writes the device's date
// and time into the pickers on its Get and reads them on its Set.
class TfmRegionAndDateTime : public QWidget {
    Q_OBJECT
public:
    explicit TfmRegionAndDateTime(QWidget *parent = nullptr);

    void InitUI();

    QDateEdit *dtpDate;
    QTimeEdit *dtpTime;
    QComboBox *cbCountryCode; // items carry their row of the country table
    QComboBox *cbTimeZone;    // items carry the zone's offset in minutes
    QLabel *lblTimeZone;
    QLabel *lblCountryCode;
    QLabel *lblTime;
    QLabel *lblDate;
};

} // namespace orvik
