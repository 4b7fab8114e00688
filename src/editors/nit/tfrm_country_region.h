#pragma once

#include <QtWidgets/QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvik {

struct TCountryOffsetRecord;
struct TRegionOffsetEntry;

// The dialog that edits one country of a local-time-offset table: its country code and its
// regions, each with its id and time zone.
class TfrmCountry_region : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCountry_region(QWidget *parent = nullptr);

    // Shows the record and, on OK, writes the dialog back into it and returns true.
    bool Execute(TCountryOffsetRecord &record);

    QComboBox *cbCountryCode;
    QComboBox *cbTimeZone;
    QLineEdit *edtCountry_region_id;
    QTreeWidget *lvNit;
    QPushButton *btnModify;
    QPushButton *btnAdd;
    QPushButton *btnClear;
    QPushButton *btnDelete;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

public slots:
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();
    void btnClearClick();

private:
    void setCaptions();
    // The entry the region id and time zone describe; nothing, after a warning, when the id is not
    // a whole number.
    std::optional<TRegionOffsetEntry> typedEntry();
};

} // namespace orvik
