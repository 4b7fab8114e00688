#include "panels/ipgw/ip_gateway_panel.h"

#include "panels/ipgw/ip_gateway_pages.h"

#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TIpGatewayPanel::TIpGatewayPanel(const panels::TIpGatewayProfile &profile, bool ownTimer, QWidget *owner)
    : TfmDev(owner), m_profile(profile), m_ownTimer(ownTimer)
{
    FDevType = profile.type;
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcMain, 1);
}

TIpSettingsPage *TIpGatewayPanel::makeIpSettingsPage()
{
    ipSettings = new TIpSettingsPage(m_profile, pgcMain);
    ipSettings->setAddress({[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    return ipSettings;
}

TIpGatewayMonitor *TIpGatewayPanel::makeMonitorPage()
{
    monitor = new TIpGatewayMonitor(m_profile, pgcMain);
    monitor->setObjectName(QStringLiteral("tabMonitor"));
    monitor->setAddress({[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    return monitor;
}

void TIpGatewayPanel::PollStatus()
{
    if (monitor && pgcMain->currentWidget() == monitor)
        monitor->Poll();
}

void TIpGatewayPanel::AddressChanged(bool)
{
    // What was read belongs to the device the panel was bound to before: the service address
    // group's record forgets it with the rest of the panel's kept items.
}

void TIpGatewayPanel::Timer1Timer()
{
    if (!m_ownTimer) {
        TfmDev::Timer1Timer();
        return;
    }
    if (IsDeviceOnline())
        PollStatus();
}

} // namespace orvik
