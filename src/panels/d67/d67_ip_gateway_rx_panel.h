#pragma once

#include "panels/ipgw/ip_gateway_panel.h"

#include <QtCore/QByteArray>

#include <memory>

class QPushButton;

namespace orvik {

class TD67Mul;
class TfmD67Channel_cfg;
class TIpGatewayMuxPage;
class TServiceAddressGroup;

// Panel of the IP-to-ASI gateway (device type 0x67): the input channel frame, the input program
// tables, the input addresses with their IGMP versions, the service address (on the IP settings
// page and again on the Params page) and the bit-rate monitor. No program selection.
class TfmD67 : public TIpGatewayPanel {
    Q_OBJECT

public:
    explicit TfmD67(QWidget *owner = nullptr);
    ~TfmD67() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void AddressChanged(bool changed) override;
    void FactorySetting() override;
    void PollStatus() override;

    void btnGetClick();

    TD67Mul *mul() const { return m_mul.get(); }
    // The 60-byte block the Get button reads (not shown).
    const QByteArray &block60() const { return m_block60; }

    QWidget *tabIp = nullptr;
    TfmD67Channel_cfg *fmD67Channel_cfg1 = nullptr;
    TIpGatewayMuxPage *tabMul = nullptr;
    QWidget *TabParams = nullptr;
    TServiceAddressGroup *gbServiceAddress = nullptr;
    QPushButton *btnServiceAddressPsiEdit = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

private:
    void buildTrees();

    std::unique_ptr<TD67Mul> m_mul;
    QByteArray m_block60 = QByteArray(60, '\0');
};

TfmDev *CreateTfmD67(QWidget *owner);

} // namespace orvik
