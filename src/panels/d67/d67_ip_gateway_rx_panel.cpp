/*
 * Assembles a five-page gateway panel on a shared gateway base, most pages bringing their own
 * exchanges. The panel adds a Get that reads a 60-byte settings block in a device job and then the
 * address rows, a chain of reads on activation, and a poll that depends on the current page. The
 * program tree of the multiplexer page is served by m_mul, which has to be told the device
 * address: InitUI and AddressChanged do so.
 */
#include "panels/d67/d67_ip_gateway_rx_panel.h"

#include "editors/frames/d67_input_channels_frame.h"
#include "panels/ipgw/ip_gateway_mul.h"
#include "panels/ipgw/ip_gateway_pages.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>

namespace orvik {

namespace {

// Limit for the settings block query in btnGetClick, in milliseconds.
constexpr int kD67ReadTimeoutMs = 1000;

} // namespace

// The order of the five addTab calls fixes the page indices 0 to 4, by which InitUI later hands
// out the captions. A page inserted here needs its caption at the same place there.
TfmD67::TfmD67(QWidget *owner) : TIpGatewayPanel(panels::D67Profile(), true, owner)
{
    setObjectName(QStringLiteral("TfmD67"));
    tabIp = new QWidget(pgcMain);
    tabIp->setObjectName(QStringLiteral("tabIp"));
    fmD67Channel_cfg1 = new TfmD67Channel_cfg(tabIp);
    fmD67Channel_cfg1->setObjectName(QStringLiteral("fmD67Channel_cfg1"));
    auto *inputLayout = new QVBoxLayout(tabIp);
    inputLayout->addWidget(fmD67Channel_cfg1);
    pgcMain->addTab(tabIp, QString());

    tabMul = new TIpGatewayMuxPage({false, false, true, false}, pgcMain);
    pgcMain->addTab(tabMul, QString());
    pgcMain->addTab(makeIpSettingsPage(), QString());
    pgcMain->addTab(makeMonitorPage(), QString());

    TabParams = new QWidget(pgcMain);
    TabParams->setObjectName(QStringLiteral("TabParams"));
    gbServiceAddress = new TServiceAddressGroup(panels::kD67DeviceType, 1000, 32768,
                                                {"gbServiceAddress", "pnlServiceAddressIp", "pnlServiceAddressMask",
                                                 "btnServiceAddressGet", "btnServiceAddressSet"},
                                                TabParams);
    gbServiceAddress->setAddress({[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    btnServiceAddressPsiEdit = new QPushButton(TabParams);
    btnServiceAddressPsiEdit->setObjectName(QStringLiteral("btnServiceAddressPsiEdit"));
    auto *paramsLayout = new QVBoxLayout(TabParams);
    paramsLayout->addWidget(gbServiceAddress);
    paramsLayout->addWidget(btnServiceAddressPsiEdit);
    paramsLayout->addStretch();
    pgcMain->addTab(TabParams, QString());

    btnGet = new QPushButton(this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();
    // Relies on the base having installed a QVBoxLayout on the panel; with another layout type
    // this unchecked cast would be invalid.
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);
    connect(btnGet, &QPushButton::clicked, this, &TfmD67::btnGetClick);
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(fmD67Channel_cfg1->btnGet, DeviceButtonRole::Reads);
    DeclareControl(fmD67Channel_cfg1->btnSet, DeviceButtonRole::Writes);
    // The input page reads its inputs one by one: 47 67 03 <card> <input>.
    DeclareReadRequests(fmD67Channel_cfg1, {{QByteArray("\x47\x67\x03", 3), 5}});
    // The device takes its settings page by page: the panel's own Set has nothing to write.

    m_mul = std::make_unique<TD67Mul>(tabMul->tvInputProgram);
    connect(tabMul->btnRefreshInput, &QPushButton::clicked, this, [this] { m_mul->RefreshInput(true); });
    // The program lists shown belong to the unit they were read from.
    new TKeptState(this, [this] {
        // The stored lists are dropped first, then the tree is rebuilt with bare channel rows, so
        // no program of the former unit stays on show.
        m_mul->Forget();
        buildTrees();
    });
    // Connected after all pages are added, because adding the first one emits currentChanged while
    // the input page has no address getters yet. Later, turning to the input page of an online
    // device reads it at once.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int index) {
        if (pgcMain->widget(index) == tabIp && IsDeviceOnline())
            fmD67Channel_cfg1->btnGet->click();
    });
}

// Defined here because std::unique_ptr needs the complete type TD67Mul to delete it.
TfmD67::~TfmD67() = default;

void TfmD67::InitUI()
{
    const QString texts[] = {QStringLiteral("Input"), Text(TextId::Mux), QStringLiteral("IP Setting"),
                             Text(TextId::RealtimeMonitor), QStringLiteral("Params")};
    // Goes by index, so the texts must stand in the order in which the constructor added the
    // pages.
    for (int i = 0; i < 5; ++i)
        pgcMain->setTabText(i, texts[i]);
    tabMul->InitUI();
    ipSettings->InitUI(false);
    monitor->InitMonitorChart();
    gbServiceAddress->InitTexts(QStringLiteral("Service Address"), QStringLiteral("IP"), QStringLiteral("Mask"));
    btnServiceAddressPsiEdit->setText(QStringLiteral("PSI/SI Editor"));
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    // The getters are in place before the input page's own InitUI, and before a page change can
    // trigger its read.
    fmD67Channel_cfg1->SetAddressGetters({[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    fmD67Channel_cfg1->InitUI();
    buildTrees();
    m_mul->SetAddress(GetDeviceIp(), GetDevicePort());
    // Holds until the function returns. Without it, switching to the input page could run the
    // currentChanged handler and start a read in the middle of the set-up.
    const QSignalBlocker quiet(pgcMain);
    pgcMain->setCurrentWidget(tabIp);
}

void TfmD67::SetActive(bool active)
{
    TfmDev::SetActive(active);
    // Runs on deactivation as well, so the program tree is back to its bare channel rows after
    // either change.
    buildTrees();
    if (IsActive() && IsDeviceOnline()) {
        // The reads are handed over as one list in this order: settings block, IP settings,
        // service address.
        RunStepsAsOneRequest({[this] { btnGet->click(); }, [this] { ipSettings->btnGetIps->click(); },
                              [this] { ipSettings->service->btnGet->click(); }});
    }
}

// Fetches the texts anew on each call, so a rebuilt tree shows the current language.
void TfmD67::buildTrees()
{
    TIpGatewayMuxPage::BuildTree(tabMul->tvInputProgram, Text(TextId::InputProgramInformation),
                                 TIpGatewayMuxPage::ChannelTexts(Text(TextId::Ch), 1, 12));
}

void TfmD67::AddressChanged(bool changed)
{
    TIpGatewayPanel::AddressChanged(changed);
    // m_mul is created late in the constructor, so a call before that point finds it null. The
    // address is passed on whatever `changed` says.
    if (m_mul)
        m_mul->SetAddress(GetDeviceIp(), GetDevicePort());
}

// Reads the settings back from the device; nothing is written here.
void TfmD67::FactorySetting()
{
    btnGet->click();
}

// The input page has a status query of its own, which replaces the base poll while that page is in
// front.
void TfmD67::PollStatus()
{
    if (pgcMain->currentWidget() == tabIp)
        fmD67Channel_cfg1->RefreshStatus();
    else
        TIpGatewayPanel::PollStatus();
}

void TfmD67::btnGetClick()
{
    // The settings block waits up to its time-out, and the address rows after it as long: each a
    // job on copies of the address, the block taken only once its job is Done for the unit it began
    // with. A Cancel (told by the runner) reads nothing more.
    const TDeviceJobResult<std::optional<QByteArray>> read = RunDeviceJob<std::optional<QByteArray>>(
        this, QStringLiteral("Reading the settings"),
        [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &) -> std::optional<QByteArray> {
            std::array<std::uint8_t, 60> block{};
            const std::uint8_t request[] = {'G', 0x67, 0x07};
            // A query without a valid reply still ends the job normally, with an empty optional;
            // that keeps it apart from a job that was cancelled.
            if (!QueryPayloadEcho(ip, port, request, block, kD67ReadTimeoutMs))
                return std::nullopt;
            // Copies the bytes with an explicit length, since the local array ends with this
            // function and a zero byte may occur in the data.
            return QByteArray(reinterpret_cast<const char *>(block.data()), 60);
        });
    // Two results are told apart here. A job that did not finish ends the whole Get, address rows
    // included.
    if (!read)
        return;
    // A finished job without a reply keeps the former m_block60, and the address rows below are
    // still read.
    if (*read)
        m_block60 = **read;
    ipSettings->btnGetIps->click();
}

// The caller still has to run InitUI, which sets the captions and gives the input page its address
// getters.
TfmDev *CreateTfmD67(QWidget *owner)
{
    return new TfmD67(owner);
}

} // namespace orvik
