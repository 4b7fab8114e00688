#pragma once

#include "panels/ipgw/ip_gateway_panel.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvik {

class TBlockBinding;
class TIPEdit;
class TKeptItem;

// Panel of the ASI-to-IP gateway (device type 0x72): twelve IP destinations (address, port,
// enabled) and the service address, read with one Get and written with one Set, and the bit-rate
// monitor on the base timer. Set stays disabled until a Get brought the service address of the
// bound device.
class TfmD72 : public TIpGatewayPanel {
    Q_OBJECT

public:
    explicit TfmD72(QWidget *owner = nullptr);

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;

    void btnGetClick();
    // Sends nothing, and says why, unless the service address, every output and the enable flags
    // were read from the bound unit, and every port is a whole number from 0 to 65535.
    void btnSetClick();
    // Enables each row's controls as its check box says.
    void cbIpEnableClick();

    struct Row {
        TIPEdit *ipEdit = nullptr;
        QLineEdit *edtPort = nullptr;
        QCheckBox *cbIpEnable = nullptr;
        QLabel *lblIp = nullptr;
        QLabel *lblPort = nullptr;
    };
    std::array<Row, 12> rows;
    QWidget *tabIpSetting = nullptr;
    QGroupBox *gbUnicastSetting = nullptr;
    TIPEdit *pnlUnicastIp = nullptr;
    TIPEdit *pnlUnicastMark = nullptr;
    QLabel *lblUnicastIp = nullptr;
    QLabel *lblUnicastMask = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

private:
    // One exchange on a job's worker (it holds only copies): the reply, nothing without one.
    static std::optional<QByteArray> exchange(const QString &ip, int port, const QByteArray &request);

    TBlockBinding *m_outputs = nullptr;
    TKeptItem *m_outputsRead = nullptr;
    TKeptItem *m_enablesRead = nullptr;
    bool m_uiReady = false;
    TKeptItem *m_serviceRead = nullptr;
};

TfmDev *CreateTfmD72(QWidget *owner);

} // namespace orvik
