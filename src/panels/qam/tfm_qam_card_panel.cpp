/*
 * Drives a device panel with three card pages whose look comes from a profile row. The constructor
 * builds the pages and the page control; InitUI then numbers the cards, applies the changes for
 * card 1 and fills the Parameters tab if the profile asks for it. Activating the panel with the
 * device online sends the variant query and passes its outcome to applyLayout, which sets group
 * captions, output tabs and visible card tabs. The current index of PageControl1 is shared state:
 * applyLayout puts it back on card 1, and PollStatus uses it to pick the page to refresh, even
 * while the page control is hidden.
 */
#include "panels/qam/tfm_qam_card_panel.h"

#include "panels/qam/qam_card_profiles.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::kQamServiceAddressLayout;
using panels::kQamVariantAnswerSize;
using panels::kQamVariantQuery;
using panels::QamGroupCaption;
using panels::QamServiceAddressRequests;
using panels::QamVariantOutcome;
using panels::QamVariantOutcomeOf;

namespace {

QWidget *qamPanelTab(QTabWidget *tabs, const char *name, const QString &text)
{
    auto *tab = new QWidget(tabs);
    tab->setObjectName(QLatin1String(name));
    tabs->addTab(tab, text);
    return tab;
}

// The host has no margins, so the edit fills its grid cell; each of the four fields takes the full
// range of an address byte.
QWidget *qamPanelIpHost(QWidget *parent, const char *hostName, const char *editName)
{
    auto *host = new QWidget(parent);
    host->setObjectName(QLatin1String(hostName));
    auto *fill = new QHBoxLayout(host);
    fill->setContentsMargins(0, 0, 0, 0);
    auto *edit = new TIPEdit(host);
    edit->setObjectName(QLatin1String(editName));
    for (int field = 0; field < 4; ++field)
        edit->SetFieldRange(field, FieldRange(0, 255));
    fill->addWidget(edit);
    return host;
}

} // namespace

TfmQamCardPanel::TfmQamCardPanel(QWidget *owner, const TQamCardPanelProfile &profile)
    : TfmDev(owner)
    , m_profile(profile)
{
    setObjectName(QLatin1String(profile.panelClass));
    FDevType = profile.type;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabCard1 = qamPanelTab(PageControl1, "tabCard1", QStringLiteral("Card1"));
    tabCard2 = qamPanelTab(PageControl1, "tabCard2", QStringLiteral("Card2"));
    tabCard3 = qamPanelTab(PageControl1, "tabCard3", QStringLiteral("Card3"));
    tabParams = qamPanelTab(PageControl1, "tabParams", QStringLiteral("Parameters"));

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    QWidget *hosts[] = {tabCard1, tabCard2, tabCard3};
    for (int k = 0; k < 3; ++k) {
        // Only card 1 can sit on the panel itself. With CardOneOverPanel its parent is the panel
        // and it goes into the outer layout, while cards 2 and 3 still fill tabCard2 and tabCard3;
        // with ThreeCardTabs all three go into their tabs.
        const bool overPanel = k == 0 && profile.layout == QamCardLayout::CardOneOverPanel;
        QWidget *host = overPanel ? static_cast<QWidget *>(this) : hosts[k];
        // A profile without its own makeCard gets the common page. Object names count from 1 while
        // k counts from 0, so k = 2 gives fmParam3.
        auto *card = profile.makeCard ? profile.makeCard(host, profile.card) : new TQamCardPage(host, profile.card);
        card->setObjectName(QStringLiteral("fmParam%1").arg(k + 1));
        if (overPanel) {
            page->addWidget(card);
        } else {
            auto *fill = new QVBoxLayout(host);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(card);
        }
        m_cards[std::size_t(k)] = card;
    }
    if (profile.layout == QamCardLayout::CardOneOverPanel) {
        // The page control lies under card 1's page; its card tabs 2 and 3 are hidden as designed.
        PageControl1->hide();
        PageControl1->setTabVisible(1, false);
        PageControl1->setTabVisible(2, false);
    } else {
        page->addWidget(PageControl1);
    }
}

// The getters ask the panel at each call, so they give the address of that moment and not the one
// at set-up. They hold the panel's pointer and must not be called after it is gone.
TAddressGetters TfmQamCardPanel::address()
{
    return {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
}

void TfmQamCardPanel::InitUI()
{
    // A second run would connect the signals twice and build the Parameters controls again.
    // SetActive also tests this flag before it resets the output variants.
    if (m_initialised)
        return;
    m_initialised = true;
    for (int k = 0; k < 3; ++k) {
        // Each page gets its number, 1 to 3, and its address before SetupPage runs.
        m_cards[std::size_t(k)]->SetCard(k + 1, address(), this);
        m_cards[std::size_t(k)]->SetupPage();
    }
    PageControl1->setCurrentWidget(tabCard1);

    TQamCardPage *one = m_cards[0];
    // Tabs are looked up with indexOf, so these changes do not depend on the order in which the
    // card page added its tabs.
    switch (m_profile.cardOneForm) {
    case QamCardOneForm::Type91:
        one->PageControl1->setTabText(one->PageControl1->indexOf(one->tabIp), QStringLiteral("Input"));
        one->PageControl1->setTabText(one->PageControl1->indexOf(one->tabMul), QStringLiteral("Output"));
        one->PageControl1->setTabText(one->PageControl1->indexOf(one->tabParams), QStringLiteral("System"));
        one->PageControl1->setTabVisible(one->PageControl1->indexOf(one->tabCh), false);
        // The "System" tab of card 1 reads the service address and the gateway, online or not.
        connect(one, &TQamCardPage::paramsShown, this, [one] { one->ReadParamBlocks(); });
        break;
    case QamCardOneForm::Type4C:
        if (one->Panel1)
            one->Panel1->hide();
        one->PageControl1->setTabVisible(one->PageControl1->indexOf(one->tabMul), false);
        one->PageControl1->setCurrentWidget(one->tabCh);
        break;
    case QamCardOneForm::Type90:
        if (one->Panel1)
            one->Panel1->hide();
        break;
    case QamCardOneForm::AsDesigned:
        break;
    }

    // Without the service tab, btnGet, btnSet, btnPsiEdit and m_service stay null, so code that
    // uses them must test for that first.
    if (!m_profile.serviceTab)
        return;
    auto *grid = new QGridLayout(tabParams);
    auto *lblIp = new QLabel(QStringLiteral("IP"), tabParams);
    lblIp->setObjectName(QStringLiteral("lblIp"));
    auto *lblMask = new QLabel(QStringLiteral("Mask"), tabParams);
    lblMask->setObjectName(QStringLiteral("lblMask"));
    btnGet = new QPushButton(QStringLiteral("Get"), tabParams);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(QStringLiteral("Set"), tabParams);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnPsiEdit = new QPushButton(QStringLiteral("PSI/SI Editor"), tabParams);
    btnPsiEdit->setObjectName(QStringLiteral("btnPsiEdit"));
    grid->addWidget(lblIp, 0, 0);
    grid->addWidget(qamPanelIpHost(tabParams, "pnlIp", "editServiceIp"), 0, 1);
    grid->addWidget(lblMask, 1, 0);
    grid->addWidget(qamPanelIpHost(tabParams, "pnlMask", "editServiceMask"), 1, 1);
    grid->addWidget(btnGet, 0, 2);
    grid->addWidget(btnSet, 1, 2);
    grid->addWidget(btnPsiEdit, 2, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    // The binding is made after the grid is filled, so both address edits are already children of
    // tabParams when Bind runs.
    m_service = new TBlockBinding(tabParams, kQamServiceAddressLayout, QamServiceAddressRequests(m_profile.type),
                                  address());
    m_service->binder().Bind();
    OwnQamServiceAddressButtons(m_service, btnGet, btnSet, this, address());
    connect(btnPsiEdit, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 3); });
    // Opening the tab clicks the Get button, so it takes the same path as the user's own click;
    // with the device offline the tab just opens. The connection is made after card 1 was selected
    // above, so that selection triggers no read.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == tabParams && IsDeviceOnline())
            btnGet->click();
    });
}

void TfmQamCardPanel::SetActive(bool active)
{
    TfmDev::SetActive(active);
    // The reset also runs on deactivation, and it is told whether the device is online. It waits
    // for InitUI, because the card pages are not set up before that.
    if (m_profile.resetsOutputVariants && m_initialised)
        for (TQamCardPage *card : m_cards)
            card->ResetOutputVariants(IsDeviceOnline());
    if (!active || !IsDeviceOnline())
        return;
    const std::array<std::uint8_t, 3> request{0x47, std::uint8_t(m_profile.type), kQamVariantQuery};
    std::array<std::uint8_t, kQamVariantAnswerSize> answer{};
    int carried = 0;
    QamVariantOutcome outcome = QamVariantOutcome::Default;
    const TExchangePartScope named(QStringLiteral("hardware variant"));
    // The query holds the calling thread until it is answered or the profile's time-out ends. A
    // failed exchange keeps the Default outcome, so a layout is applied either way. Only the bytes
    // that arrived are judged, and a negative count becomes an empty span.
    if (QueryPayloadEcho(GetDeviceIp(), GetDevicePort(), request, answer, m_profile.variantTimeoutMs, &carried))
        outcome = QamVariantOutcomeOf(std::span(answer).first(std::size_t(std::max(carried, 0))));
    applyLayout(outcome);
}

// Captions run on from card to card. In the Default outcome the cards start at caption 0, 3 and 6;
// with two groups they start at 0, 2 and 4. Cards whose tabs end up hidden are counted too.
void TfmQamCardPanel::applyLayout(QamVariantOutcome outcome)
{
    const bool twoGroups = outcome != QamVariantOutcome::Default;
    int caption = 0;
    for (TQamCardPage *card : m_cards) {
        TQamOutputPage *out = card->outputPage();
        const int groups = twoGroups ? 2 : 3;
        for (int g = 0; g < groups; ++g) {
            out->group(g)->setTitle(QamGroupCaption(caption + g));
            // A third group hidden by an earlier two-group outcome is shown again here. With
            // groupThreeKeepsVisibility it only gets its caption and stays shown or hidden as it
            // was.
            if (g < 2 || !m_profile.groupThreeKeepsVisibility)
                out->group(g)->setVisible(true);
        }
        if (twoGroups)
            out->group(2)->setVisible(false);
        caption += groups;
        card->SetOutputTabs(twoGroups ? 8 : m_profile.defaultOutTabs);
    }
    // OneCard also counts as a two-group outcome, so it differs from the three-card one only here.
    // The tabs are set both ways, so a later activation with another outcome brings cards 2 and 3
    // back.
    const bool moreCards = outcome != QamVariantOutcome::OneCard;
    PageControl1->setTabVisible(PageControl1->indexOf(tabCard1), true);
    PageControl1->setTabVisible(PageControl1->indexOf(tabCard2), moreCards);
    PageControl1->setTabVisible(PageControl1->indexOf(tabCard3), moreCards);
    PageControl1->setCurrentWidget(tabCard1);
}

void TfmQamCardPanel::FactorySetting()
{
    // The shell sends the factory setting itself; nothing is read again here.
}

TfmDev::DeviceProbe TfmQamCardPanel::IdentityProbe() const
{
    // Type and byte order are copied, so the probe does not touch the panel when it is called. For
    // type 0x91 in big-endian order typeCode reads 0x9100: the right shift gives 0x91, the left
    // shift moves the high byte past bit 15 where the cast drops it, and the word becomes 0x0091.
    return [type = m_profile.type, bigEndian = m_profile.typeWordBigEndian](const QString &ip, int port) {
        TDevStatusReply record;
        QueryDeviceStatus(ip, port, record);
        // typeCode holds bytes 4 and 5 of the record read low byte first.
        const std::uint16_t word = bigEndian ? std::uint16_t((record.typeCode >> 8) | (record.typeCode << 8))
                                             : record.typeCode;
        return word == type;
    };
}

void TfmQamCardPanel::PollStatus()
{
    const int index = PageControl1->currentIndex();
    // Indexes 0 to 2 are the card tabs. The Parameters tab at 3 is not polled, and -1, Qt's value
    // for no current tab, must not reach m_cards.
    if (index >= 0 && index < 3)
        m_cards[std::size_t(index)]->RefreshActiveTab();
}

void TfmQamCardPanel::SetImageList(TImageList *images)
{
    for (TQamCardPage *card : m_cards)
        card->SetImages(images);
}

} // namespace orvik
