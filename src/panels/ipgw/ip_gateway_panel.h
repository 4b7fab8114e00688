#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/ip_gateway_blocks.h"

class QTabWidget;

namespace orvik {

class TIpGatewayMonitor;
class TIpSettingsPage;

// What the four IP gateway panels share: the page control, the monitor page (polled only while it
// is the page shown), the optional IP settings page, and the timer. The multiplexer, the decoder and
// the receiver take over the whole timer tick: they poll while their device is online under their
// own type and never switch to an online or offline presentation. The transmitter keeps the base's.
class TIpGatewayPanel : public TfmDev {
    Q_OBJECT

public:
    TIpGatewayPanel(const panels::TIpGatewayProfile &profile, bool ownTimer, QWidget *owner = nullptr);

    void PollStatus() override;
    void AddressChanged(bool changed) override;
    const panels::TIpGatewayProfile &profile() const { return m_profile; }

    QTabWidget *pgcMain = nullptr;
    TIpSettingsPage *ipSettings = nullptr; // null on the transmitter
    TIpGatewayMonitor *monitor = nullptr;

protected:
    void Timer1Timer() override;
    // Makes the IP settings page (not yet added to the page control).
    TIpSettingsPage *makeIpSettingsPage();
    // Makes the monitor page (not yet added to the page control).
    TIpGatewayMonitor *makeMonitorPage();

private:
    panels::TIpGatewayProfile m_profile;
    bool m_ownTimer;
};

} // namespace orvik
