#include "panels/d72/d72_ip_gateway_tx_panel.h"

#include "panels/ipgw/ip_gateway_pages.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/block_set.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace {

constexpr int kD72TimeoutMs = 1000;

QString d72Name(const char *stem, int n)
{
    return QString::fromLatin1(stem) + QString::number(n);
}

} // namespace

TfmD72::TfmD72(QWidget *owner) : TIpGatewayPanel(panels::D72Profile(), false, owner)
{
    setObjectName(QStringLiteral("TfmD72"));
    tabIpSetting = new QWidget(pgcMain);
    tabIpSetting->setObjectName(QStringLiteral("tabIpSetting"));
    auto *grid = new QGridLayout;
    for (int i = 0; i < panels::kD72Outputs; ++i) {
        const int n = i + 1;
        Row &row = rows[std::size_t(i)];
        row.cbIpEnable = new QCheckBox(tabIpSetting);
        row.cbIpEnable->setObjectName(d72Name("cbIpEnable", n));
        row.lblIp = new QLabel(tabIpSetting);
        row.lblIp->setObjectName(d72Name("lblIp", n));
        row.ipEdit = new TIPEdit(tabIpSetting);
        row.ipEdit->setObjectName(d72Name("pnlIp", n));
        row.lblPort = new QLabel(tabIpSetting);
        row.lblPort->setObjectName(d72Name("lblPort", n));
        row.edtPort = new QLineEdit(tabIpSetting);
        row.edtPort->setObjectName(d72Name("edtPort", n));
        grid->addWidget(row.cbIpEnable, i, 0);
        grid->addWidget(row.lblIp, i, 1);
        grid->addWidget(row.ipEdit, i, 2);
        grid->addWidget(row.lblPort, i, 3);
        grid->addWidget(row.edtPort, i, 4);
        connect(row.cbIpEnable, &QCheckBox::toggled, this, &TfmD72::cbIpEnableClick);
    }
    gbUnicastSetting = new QGroupBox(tabIpSetting);
    gbUnicastSetting->setObjectName(QStringLiteral("gbUnicastSetting"));
    auto *service = new QGridLayout(gbUnicastSetting);
    lblUnicastIp = new QLabel(gbUnicastSetting);
    lblUnicastMask = new QLabel(gbUnicastSetting);
    pnlUnicastIp = new TIPEdit(gbUnicastSetting);
    pnlUnicastIp->setObjectName(QStringLiteral("pnlUnicastIp"));
    pnlUnicastMark = new TIPEdit(gbUnicastSetting);
    pnlUnicastMark->setObjectName(QStringLiteral("pnlUnicastMark"));
    service->addWidget(lblUnicastIp, 0, 0);
    service->addWidget(pnlUnicastIp, 0, 1);
    service->addWidget(lblUnicastMask, 1, 0);
    service->addWidget(pnlUnicastMark, 1, 1);
    auto *page = new QVBoxLayout(tabIpSetting);
    page->addLayout(grid);
    page->addWidget(gbUnicastSetting);
    page->addStretch();
    pgcMain->addTab(tabIpSetting, QString());
    pgcMain->addTab(makeMonitorPage(), QString());

    btnGet = new QPushButton(this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnSet->setEnabled(false);
    // Set waits for the service address of the bound device; the button shows it.
    m_serviceRead = new TKeptItem(this, QStringLiteral("service address"), [this] { btnSet->setEnabled(false); });
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);
    connect(btnGet, &QPushButton::clicked, this, &TfmD72::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmD72::btnSetClick);

    // The rows are declared once; each part of them travels in requests of its own.
    m_outputs = new TBlockBinding(this, panels::kD72PanelLayout, {},
                                  {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    // The outputs go back only when every one of them was read from the bound unit.
    m_outputsRead = new TKeptItem(this, QStringLiteral("Outputs"));
    // So do the enable flags, read apart (47 72 0C); rebinding shows the start state again.
    m_enablesRead = new TKeptItem(this, QStringLiteral("output enable flags"), [this] {
        for (Row &row : rows)
            row.cbIpEnable->setChecked(true);
    });
    // Get reads the outputs one by one: 47 72 01 <output>.
    DeclareReadRequests(this, {{QByteArray("\x47\x72\x01", 3), 4}});
}

void TfmD72::InitUI()
{
    m_uiReady = false;
    pgcMain->setTabText(0, QStringLiteral("IP Setting"));
    pgcMain->setTabText(1, Text(TextId::RealtimeMonitor));
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    for (int i = 0; i < panels::kD72Outputs; ++i) {
        const int n = i + 1;
        Row &row = rows[std::size_t(i)];
        row.lblPort->setText(d72Name("Port", n) + QStringLiteral(":  "));
        row.lblIp->setText(d72Name("IP", n) + QLatin1Char(':'));
        row.cbIpEnable->setText(Text(TextId::Enable));
        row.cbIpEnable->setChecked(true);
    }
    monitor->InitMonitorChart();
    gbUnicastSetting->setTitle(QStringLiteral("Service Address"));
    lblUnicastIp->setText(QStringLiteral("IP Address"));
    lblUnicastMask->setText(QStringLiteral("Subnet Mask"));
    m_outputs->binder().Bind(); // the port exit checks
    pgcMain->setCurrentIndex(0);
    m_uiReady = true;
    cbIpEnableClick();
}

void TfmD72::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

void TfmD72::FactorySetting()
{
    btnGet->click();
}

std::optional<QByteArray> TfmD72::exchange(const QString &ip, int port, const QByteArray &request)
{
    std::array<std::uint8_t, 1024> buffer{};
    std::copy(request.begin(), request.end(), buffer.begin());
    const int length = SendRequest(ip, port, buffer, int(request.size()), kD72TimeoutMs);
    if (length <= 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), length);
}

void TfmD72::btnGetClick()
{
    // The service address, the outputs one by one and the enable flags, each waiting for its
    // answer whatever the one before gave: a job with a step a read, whose work holds only the
    // address. The replies are taken on this thread once the job is Done; a Cancel (told by the
    // runner) leaves every control as it was.
    std::vector<QByteArray> requests{QByteArray("\x47\x72\x0A", 3)};
    for (int n = 1; n <= panels::kD72Outputs; ++n)
        requests.push_back(QByteArray("\x47\x72\x01", 3) + char(n));
    requests.push_back(QByteArray("\x47\x72\x0C", 3));
    const TDeviceJobResult<std::vector<std::optional<QByteArray>>> replies = RunDeviceReadsEach(
        this, QStringLiteral("Reading the IP settings"), int(requests.size()),
        [ip = GetDeviceIp(), port = GetDevicePort(), requests](int index) {
            return exchange(ip, port, requests[std::size_t(index)]);
        });
    if (!replies || replies->size() != requests.size())
        return;
    const auto reply = [&replies](std::size_t index) {
        const std::optional<QByteArray> &got = (*replies)[index];
        return got ? QByteArrayView(*got) : QByteArrayView();
    };
    // Each part shows only what its own reply brought; a silent part keeps its controls.
    if (const auto service = panels::ParseServiceAddressReply(reply(0))) {
        pnlUnicastIp->SetIP(service->address);
        pnlUnicastMark->SetIP(service->mask);
        m_serviceRead->Filled(BoundUnit());
        btnSet->setEnabled(true);
    }
    int outputsRead = 0;
    for (int n = 1; n <= panels::kD72Outputs; ++n) {
        if (const auto entry = panels::ParseD72OutputReply(reply(std::size_t(n)))) {
            rows[std::size_t(n - 1)].ipEdit->SetIP(entry->address);
            rows[std::size_t(n - 1)].edtPort->setText(QString::number(entry->port));
            ++outputsRead;
        }
    }
    if (outputsRead == panels::kD72Outputs)
        m_outputsRead->Filled({GetDeviceIp(), GetDevicePort(), {}});
    if (const auto enabled = panels::ParseD72EnableReply(reply(requests.size() - 1))) {
        for (int i = 0; i < panels::kD72Outputs; ++i)
            rows[std::size_t(i)].cbIpEnable->setChecked((*enabled)[std::size_t(i)]);
        m_enablesRead->Filled(BoundUnit());
    }
    // The panel's line follows the reads: a part whose read failed stays named in it.
    for (const TKeptItem *part : {m_serviceRead, m_outputsRead, m_enablesRead})
        NotePartRead(part->what(), IsFilledForBound(part));
}

void TfmD72::btnSetClick()
{
    // The service address, every output and the enable flags go back only as read from the bound
    // unit: a row whose read failed shows zeros or what the operator typed, and the flags of
    // another unit (or the start state, all on) would switch this unit's outputs.
    const TUnitPart to = BoundUnit();
    SetBlocks({{m_outputs}, {{m_serviceRead, to}, {m_outputsRead, to}, {m_enablesRead, to}}}, btnSet,
              QStringLiteral("IP Setting"),
              [this](TCollectedBlocks &) {
                  // Every port is checked before anything is sent.
                  for (const Row &row : rows)
                      RequirePortText(row.edtPort);
              },
              [this](const TCollectedBlocks &blocks) {
                  // The service address, then output by output, then the flags; each only once the
                  // one before was echoed.
                  const QByteArray &block = blocks[0];
                  // Each send runs on the job's worker: it holds the address and its datagram only.
                  const auto write = [ip = GetDeviceIp(), port = GetDevicePort()](const QByteArray &request) {
                      return [ip, port, request] { return exchange(ip, port, request).has_value(); };
                  };
                  TWriteSteps steps{{QStringLiteral("service address"),
                                     write(QByteArray("\x47\x72\x0B", 3) + block.mid(96, 8)), {}, 0, 96, 8}};
                  std::array<bool, panels::kD72Outputs> enabled{};
                  for (int i = 0; i < panels::kD72Outputs; ++i) {
                      panels::TIpChannelEntry entry;
                      entry.decode(block.mid(8 * i, 8));
                      steps.push_back({QStringLiteral("IP %1").arg(i + 1), write(panels::D72OutputWrite(i + 1, entry)),
                                       {}, 0, 8 * i, 8});
                      enabled[std::size_t(i)] = entry.multicast != 0;
                  }
                  steps.push_back({QStringLiteral("enable flags"), write(panels::D72EnableWrite(enabled))});
                  return steps;
              });
}

void TfmD72::cbIpEnableClick()
{
    if (!m_uiReady)
        return;
    for (Row &row : rows) {
        const bool on = row.cbIpEnable->isChecked();
        for (QWidget *w : std::initializer_list<QWidget *>{row.ipEdit, row.edtPort, row.lblIp, row.lblPort})
            w->setEnabled(on);
    }
}

TfmDev *CreateTfmD72(QWidget *owner)
{
    return new TfmD72(owner);
}

} // namespace orvik
