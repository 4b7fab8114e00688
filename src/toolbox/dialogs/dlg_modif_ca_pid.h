#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace orvik {

// "Modify": shows an old CA PID and asks for the new one (hexadecimal).
class TdlgModifCa_PID : public QDialog {
    Q_OBJECT

public:
    explicit TdlgModifCa_PID(QWidget *parent = nullptr);

    // Places the dialog at `at` (global), shows `oldPid` as four upper-case hex digits in both
    // edits and runs it. After OK the new PID; a text that is not a PID (0 to 1FFF) is shown as a
    // conversion error and the dialog stays open. Nothing after Cancel.
    static std::optional<quint16> Execute(QWidget *parent, const QPoint &at, quint16 oldPid);

    // The typed new PID as a hexadecimal number; raises ConversionError for a text that is not
    // one or a value above 0x1FFF.
    quint16 newPid() const;

    QLineEdit *edtOldPid = nullptr;
    QLineEdit *edtNewPid = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace orvik
