#pragma once

#include "editors/core/programs_ca_descriptor.h"

#include <QtWidgets/QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace orvik {

// The CA descriptor dialog shared by the PMT and CAT editors. The editor fills the edits before and
// takes values() after result 1. OK pads an odd private text with "0" and reads every field; a
// field that does not convert or lies past its range is refused with a message and the dialog
// stays open.
class TfrmEditDesc : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditDesc(QWidget *parent = nullptr);

    void setTexts(const CaDescriptorTexts &texts);
    CaDescriptorTexts texts() const;
    // The values read by the last OK.
    const CaDescriptorValues &values() const { return m_values; }

    QLineEdit *edtDescriptor_tag = nullptr;
    QLineEdit *edtDescriptor_length = nullptr;
    QLineEdit *edtCA_system_ID = nullptr;
    QLineEdit *edtCA_PID = nullptr;
    QLineEdit *edtPrivateDataByte = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnOkClick();
    void edtPrivateDataByteKeyUp();

    CaDescriptorValues m_values;
};

} // namespace orvik
