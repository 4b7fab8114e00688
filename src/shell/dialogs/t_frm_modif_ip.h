#pragma once

#include <QtWidgets/QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace orvik {

class TIPEdit;
class TYesNoShape;

// "Modif Ip": changes a device's own management address ('G' 0x16/0x17) and data address
// ('G' 0xAB). Every request goes to the management page's Old Ip and the port in edtOrvikPort. The
// lamp shows whether the device at Old Ip answered the last presence check (every 10 seconds while
// the dialog shows, and when Old Ip is left).
class TfrmModifIp : public QDialog {
    Q_OBJECT

public:
    explicit TfrmModifIp(QWidget *parent = nullptr);

    void Timer1Timer();
    void OldIpExit();
    void btnOrvikGetClick();
    void btnOrvikModifyClick();
    void btnDataGetClick();
    void btnDataModifyClick();

    bool DeviceAnswered() const { return m_answered; }

    QTabWidget *PageControl1 = nullptr;
    TIPEdit *edtOldIp = nullptr;
    QLineEdit *edtOrvikPort = nullptr;
    TIPEdit *edtOrvikNewIp = nullptr;
    TIPEdit *edtOrvikMask = nullptr;
    TIPEdit *edtOrvikGateway = nullptr;
    QPushButton *btnOrvikGet = nullptr;
    QPushButton *btnOrvikModify = nullptr;
    TIPEdit *edtDataIp = nullptr;
    TIPEdit *edtDataMask = nullptr;
    TIPEdit *edtDataGateway = nullptr;
    QPushButton *btnDataGet = nullptr;
    QPushButton *btnDataModify = nullptr;
    TYesNoShape *Shape1 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override; // FormShow: Timer1 on
    void hideEvent(QHideEvent *event) override; // FormHide: Timer1 off

private:
    QString oldIpText() const;
    // The port typed in edtOrvikPort; nothing (after telling the operator) when it is no port.
    std::optional<int> port();
    void showUnreadable();

    bool m_answered = false;
};

} // namespace orvik
