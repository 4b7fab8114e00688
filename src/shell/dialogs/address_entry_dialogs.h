#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orvik {

class TIPEdit;

// The plain address entry dialogs that panels create on demand: they talk to no device. Each is
// created, loaded, shown modally, read back after OK and freed. Port edits are clamped to 0..65535
// when left.

// "IP address": one IP edit.
class TfrmModifyOnlyIp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModifyOnlyIp(QWidget *parent = nullptr);
    TIPEdit *edtIp = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

// "IP address", "Port" and "Multicast"; the IP edit is enabled only while Multicast is checked.
class TfrmModifyIpAndPort : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModifyIpAndPort(QWidget *parent = nullptr);
    void chkMulticastClick();
    TIPEdit *edtIp = nullptr;
    QLineEdit *edtIpPort = nullptr;
    QCheckBox *chkMulticast = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

// "Port".
class TfrmSetIpPort : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetIpPort(QWidget *parent = nullptr);
    QLineEdit *edtIpPort = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Shows a TfrmModifyIpAndPort loaded with the three values; after OK writes back the edit's
// address (also when the edit is disabled), the port and the check box and returns true; after
// Cancel changes nothing and returns false. The dialog is freed in both cases.
bool ExecuteModifyIpAndPort(std::uint32_t &address, std::uint16_t &port, bool &multicast, QWidget *parent = nullptr);

} // namespace orvik
