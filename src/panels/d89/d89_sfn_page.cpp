// The "SFN" page of the ISDB-T remultiplexer panel: per output the SFN enable flag, the maximum
// delay and the list of transmitter sites, one tab per site.

#include "panels/core/d89_exchange.h"
#include "panels/d89/d89_isdbt_remux_panel.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {

using namespace panels;

namespace {

void D89SfnMessage(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QStringLiteral("SFN"), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

void TfmD89::buildSfnPage(QWidget *page)
{
    auto *outputs = new QTabWidget(page);
    outputs->setObjectName(QStringLiteral("pgSfn"));
    for (int out = 0; out < kD89Outputs; ++out)
        outputs->addTab(buildSfnOutput(out), QStringLiteral("SFN Out %1").arg(out + 1));
    sfnGet = new QPushButton(QStringLiteral("Get"), page);
    sfnGet->setObjectName(QStringLiteral("sfnGet"));
    sfnSet = new QPushButton(QStringLiteral("Set"), page);
    sfnSet->setObjectName(QStringLiteral("sfnSet"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(sfnGet);
    buttons->addWidget(sfnSet);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(outputs);
    layout->addLayout(buttons);
    DeclareControl(sfnGet, DeviceButtonRole::Reads);
    DeclareControl(sfnSet, DeviceButtonRole::Writes);
    connect(sfnGet, &QPushButton::clicked, this, &TfmD89::sfnGetClick);
    connect(sfnSet, &QPushButton::clicked, this, &TfmD89::sfnSetClick);
}

QWidget *TfmD89::buildSfnOutput(int output)
{
    auto *pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("pgSfnOut%1").arg(output + 1));

    auto *common = new QWidget;
    auto *commonGrid = new QGridLayout;
    m_sfnCommonBinders[output] = std::make_unique<TBlockBinder>(common, kD89SfnCommonLayout[output]);
    m_sfnCommonBinders[output]->LayOut(commonGrid);
    auto *commonLayout = new QVBoxLayout(common);
    commonLayout->addLayout(commonGrid);
    commonLayout->addStretch();
    pages->addTab(common, QStringLiteral("Common"));

    auto *site = new QWidget;
    sitePanels[output] = new QWidget(site);
    sitePanels[output]->setObjectName(QStringLiteral("Panel%1").arg(output + 4));
    auto *siteGrid = new QGridLayout(sitePanels[output]);
    m_sfnSiteBinders[output] = std::make_unique<TBlockBinder>(sitePanels[output], kD89SfnSiteLayout[output]);
    m_sfnSiteBinders[output]->LayOut(siteGrid);
    siteAdd[output] = new QPushButton(QStringLiteral("+"), sitePanels[output]);
    siteAdd[output]->setObjectName(QStringLiteral("btnSfn_add_out%1").arg(output + 1));
    siteDelete[output] = new QPushButton(QStringLiteral("-"), sitePanels[output]);
    siteDelete[output]->setObjectName(QStringLiteral("btnSfn_del_out%1").arg(output + 1));
    siteGrid->addWidget(siteAdd[output], 0, 3);
    siteGrid->addWidget(siteDelete[output], 1, 3);
    siteTabs[output] = new QTabBar(site);
    siteTabs[output]->setObjectName(QStringLiteral("TabSet_sfn_out%1").arg(output + 1));
    siteTabs[output]->setShape(QTabBar::RoundedSouth);
    auto *siteLayout = new QVBoxLayout(site);
    siteLayout->addWidget(sitePanels[output]);
    siteLayout->addWidget(siteTabs[output]);
    siteLayout->addStretch();
    pages->addTab(site, QStringLiteral("Site"));

    connect(siteAdd[output], &QPushButton::clicked, this, [this, output] { siteAddClick(output); });
    connect(siteDelete[output], &QPushButton::clicked, this, [this, output] { siteDeleteClick(output); });
    connect(siteTabs[output], &QTabBar::currentChanged, this,
            [this, output](int index) { siteTabChange(output, index); });
    return pages;
}

TWriteSteps TfmD89::SfnOutputWrites(int output) const
{
    return D89SfnOutputWrites(GetDeviceIp(), GetDevicePort(), output, m_sfn[output]);
}

// An output whose SFN data did not come whole keeps what it shows.
void TfmD89::sfnGetClick()
{
    // The common block and then site after site of each output, each waiting for its answer: a job
    // with a step an output, whose work holds only the address. The outputs are taken once the job
    // is Done (a Cancel keeps both as they were).
    using SfnReads = std::array<std::optional<TD89SfnOutput>, kD89Outputs>;
    const TDeviceJobResult<SfnReads> reads = RunDeviceJob<SfnReads>(
        this, QStringLiteral("Reading the SFN settings"),
        [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &job) {
            SfnReads got;
            for (int out = 0; out < kD89Outputs && !job.Cancelled(); ++out) {
                job.Step(out, kD89Outputs);
                TD89SfnOutput sfn;
                if (ReadD89SfnOutput(ip, port, out, sfn))
                    got[std::size_t(out)] = sfn;
            }
            return got;
        });
    if (!reads)
        return;
    for (int out = 0; out < kD89Outputs; ++out) {
        if (!(*reads)[std::size_t(out)])
            continue;
        m_sfn[out] = *(*reads)[std::size_t(out)];
        m_sfnRead[out]->Filled(BoundUnit());
        NoteDeviceRead();
        m_sfnCommonBinders[out]->Show(m_sfn[out].common);
        fillSiteTabs(out);
    }
}

void TfmD89::sfnSetClick()
{
    // Every edit of both outputs is taken (and checked) before the first request. Only an output read
    // from the bound device goes back; neither read, nothing is sent.
    std::array<QByteArray, kD89Outputs> commons, shownSites;
    const bool collected = GuardConversion(
        [&] {
            // Neither output read: nothing is sent.
            const std::vector<const TKeptItem *> outputs(m_sfnRead.begin(), m_sfnRead.end());
            if (NotFilledFor(outputs, BoundUnit()).size() == outputs.size())
                RequireFilled(outputs, BoundUnit(), sfnSet, QStringLiteral("SFN"));
            for (int out = 0; out < kD89Outputs; ++out) {
                if (!IsFilledForBound(m_sfnRead[out]))
                    continue;
                commons[out] = m_sfnCommonBinders[out]->Collect(m_sfn[out].common, m_sfn[out].common);
                if (m_shownSite[out] >= 0)
                    shownSites[out] = m_sfnSiteBinders[out]->Collect(m_sfn[out].sites[size_t(m_shownSite[out])], m_sfn[out].sites[size_t(m_shownSite[out])]);
            }
        },
        this);
    if (!collected)
        return;
    for (int out = 0; out < kD89Outputs; ++out) {
        if (!IsFilledForBound(m_sfnRead[out]))
            continue;
        m_sfn[out].common = commons[out];
        if (m_shownSite[out] >= 0)
            m_sfn[out].sites[size_t(m_shownSite[out])] = shownSites[out];
    }
    // Both outputs are one write: it stops at the first request the unit does not answer.
    TWriteSteps steps;
    for (int out = 0; out < kD89Outputs; ++out)
        if (IsFilledForBound(m_sfnRead[out]))
            for (TWriteStep &step : SfnOutputWrites(out))
                steps.push_back(std::move(step));
    // A site a datagram, each waiting for its answer: a job with the progress form and Cancel.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the SFN settings"),
                              {GetDeviceIp(), GetDevicePort(), QString(), QStringLiteral("part of the SFN settings")}, steps,
                              QStringLiteral("SFN"));
}

void TfmD89::fillSiteTabs(int output)
{
    QTabBar *tabs = siteTabs[output];
    {
        const QSignalBlocker quiet(tabs);
        while (tabs->count() > 0)
            tabs->removeTab(0);
        // An output without sites still shows one tab: site 0, which a Set sends alone.
        const int shown = std::max(m_sfn[output].count, 1);
        for (int i = 0; i < shown; ++i) {
            tabs->addTab(QString::number(i + 1));
            tabs->setTabData(i, i);
        }
        tabs->setCurrentIndex(0);
    }
    m_shownSite[output] = 0;
    ShowSfnSite(output, 0);
}

void TfmD89::StoreSfnSite(int output)
{
    const int site = m_shownSite[output];
    if (site < 0)
        return;
    m_sfn[output].sites[size_t(site)] = m_sfnSiteBinders[output]->Collect(m_sfn[output].sites[size_t(site)], m_sfn[output].sites[size_t(site)]);
}

void TfmD89::ShowSfnSite(int output, int site)
{
    m_sfnSiteBinders[output]->Show(m_sfn[output].sites[size_t(site)]);
}

void TfmD89::siteTabChange(int output, int index)
{
    QTabBar *tabs = siteTabs[output];
    if (index < 0)
        return;
    if (!GuardConversion([&] { StoreSfnSite(output); }, this)) {
        // The edits of the site shown do not convert: it stays shown.
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(std::max(m_shownSite[output], 0));
        return;
    }
    m_shownSite[output] = tabs->tabData(index).toInt();
    ShowSfnSite(output, m_shownSite[output]);
}

void TfmD89::siteAddClick(int output)
{
    QTabBar *tabs = siteTabs[output];
    const int tabCount = tabs->count();
    if (tabCount >= kD89MaxSfnSites) {
        D89SfnMessage(this, QStringLiteral("An output holds at most %1 SFN sites.").arg(kD89MaxSfnSites));
        return;
    }
    if (!GuardConversion([&] { StoreSfnSite(output); }, this))
        return;
    // Every tab is a site: the single tab of an output without sites was site 0 and stays one.
    TD89SfnOutput &sfn = m_sfn[output];
    sfn.sites[size_t(tabCount)] = QByteArray(kD89SfnSiteSize, '\0');
    sfn.count = tabCount + 1;
    {
        const QSignalBlocker quiet(tabs);
        tabs->addTab(QString::number(tabCount + 1));
        tabs->setTabData(tabCount, tabCount);
        tabs->setCurrentIndex(tabCount);
    }
    m_shownSite[output] = tabCount;
    ShowSfnSite(output, tabCount);
}

void TfmD89::siteDeleteClick(int output)
{
    QTabBar *tabs = siteTabs[output];
    const int tabCount = tabs->count();
    if (tabCount < 2)
        return;
    // The shown site goes with its edits; the later sites move down by one and the last tab goes,
    // so the captions stay 1..n.
    const int removed = std::clamp(m_shownSite[output], 0, tabCount - 1);
    TD89SfnOutput &sfn = m_sfn[output];
    for (int i = removed; i + 1 < kD89MaxSfnSites; ++i)
        sfn.sites[size_t(i)] = sfn.sites[size_t(i + 1)];
    sfn.sites[kD89MaxSfnSites - 1] = QByteArray(kD89SfnSiteSize, '\0');
    sfn.count = tabCount - 1;
    const int shown = std::min(removed, tabCount - 2);
    {
        const QSignalBlocker quiet(tabs);
        tabs->removeTab(tabCount - 1);
        tabs->setCurrentIndex(shown);
    }
    m_shownSite[output] = shown;
    ShowSfnSite(output, shown);
}

} // namespace orvik
