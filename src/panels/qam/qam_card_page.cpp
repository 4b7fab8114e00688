/*
 * Builds and drives the page of one QAM card, with tabs for input, multiplex, output, monitor and,
 * depending on the profile, parameters. The constructor makes the tabs and all sub-pages except
 * the output page; SetCard then stores card, address getters and owner, and SetupPage makes the
 * output page and hands these values on, so the calls must come in that order. Afterwards a change
 * of tab or output channel starts the matching device reads, and RefreshActiveTab updates the
 * status of what is in front. m_channelRead notes which channel was read for which unit, which
 * spares a second read when the tabs are laid out again.
 */
#include "panels/qam/qam_card_page.h"

#include "panels/base/tfm_dev.h"
#include "panels/core/qam_card_blocks.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <optional>
#include <utility>

namespace orvik {

using panels::kQamGatewayLayout;
using panels::kQamServiceAddressLayout;
using panels::QamGatewayRequests;
using panels::QamServiceAddressRequests;

namespace {

QWidget *qamCardTab(QTabWidget *tabs, const char *name, const QString &text)
{
    auto *tab = new QWidget(tabs);
    tab->setObjectName(QLatin1String(name));
    tabs->addTab(tab, text);
    return tab;
}

QPushButton *qamCardButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A TIPEdit in its host panel, filling it, every field 0..255.
TIPEdit *qamCardIpEdit(QWidget *host, const char *name)
{
    auto *fill = new QHBoxLayout(host);
    fill->setContentsMargins(0, 0, 0, 0);
    auto *edit = new TIPEdit(host);
    edit->setObjectName(QLatin1String(name));
    for (int field = 0; field < 4; ++field)
        edit->SetFieldRange(field, FieldRange(0, 255));
    fill->addWidget(edit);
    return edit;
}

// An empty named widget, which qamCardIpEdit then fills with the address field.
QWidget *qamCardHost(QWidget *parent, const char *name)
{
    auto *host = new QWidget(parent);
    host->setObjectName(QLatin1String(name));
    return host;
}

} // namespace

// Ties Set to an earlier successful Get from the same device. Get notes the address it read from,
// and Set compares that note with the current address: after a read from one device and a switch
// to another, Set shows the warning and sends nothing until Get succeeds there. Both connections
// use service as their context, so they end with the binding; form must live as long, since it is
// captured as a bare pointer.
TKeptItem *OwnQamServiceAddressButtons(TBlockBinding *service, QAbstractButton *get, QAbstractButton *set,
                                       QWidget *form, TAddressGetters address)
{
    // Where the kept block was read; a failed read keeps what an earlier one of the same device gave.
    auto *readFrom = new TKeptItem(service, QStringLiteral("service address"));
    DeclareControl(get, DeviceButtonRole::Reads);
    DeclareControl(set, DeviceButtonRole::Writes);
    QObject::connect(get, &QAbstractButton::clicked, service, [service, readFrom, address] {
        if (!address.isSet())
            return;
        // Taken before Get, so the note names the device that was asked even if the getters answer
        // differently once the read is over.
        const TUnitPart from{address.ip(), address.port(), {}};
        if (service->Get() == BlockExchangeResult::Ok)
            readFrom->Filled(from);
    });
    QObject::connect(set, &QAbstractButton::clicked, service, [service, readFrom, address, form] {
        // Without a set address nothing can match, so this case ends in the same warning as a
        // block read from elsewhere.
        if (!address.isSet() || !readFrom->IsFilledFor({address.ip(), address.port(), {}})) {
            ShowMessageBox(form,
                           QStringLiteral("The service address was not read from this device: read the device "
                                          "first (Get). Nothing was sent."),
                           QString(), QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
        GuardConversion([service] { service->Set(); }, form);
    });
    return readFrom;
}

// Reads several blocks under one progress job in three stages: copy what the reads need, do them
// in the job, then give the results to the bindings. Result n belongs to blocks[n]. The answer is
// empty when the job gave no result or stopped early, and in that case no binding is given
// anything.
std::optional<std::vector<BlockExchangeResult>> ReadBlocksInOneJob(QWidget *owner, const QString &caption,
                                                                   const QString &ip, int port,
                                                                   const std::vector<TBlockBinding *> &blocks)
{
    // The job captures copies of these, the address and the port, so it touches no binding or
    // widget while it runs.
    struct Read
    {
        TBlockRequests requests;
        int size = 0;
    };
    std::vector<Read> reads;
    for (const TBlockBinding *block : blocks)
        reads.push_back({block->requests(), block->layout().size});
    using Got = std::vector<std::pair<BlockExchangeResult, QByteArray>>;
    const TDeviceJobResult<Got> job = RunDeviceJob<Got>(owner, caption, [ip, port, reads](TDeviceJobState &state) {
        Got got;
        // Cancel is looked at between blocks, so a read already under way is finished first.
        for (std::size_t n = 0; n < reads.size() && !state.Cancelled(); ++n) {
            state.Step(int(n), int(reads.size()));
            // Sized by the block's layout and zero-filled beforehand. It is stored together with
            // the result even when the read fails, which keeps the entries in step with the
            // requests.
            QByteArray block(reads[n].size, '\0');
            const BlockExchangeResult result = ReadDeviceBlock(ip, port, reads[n].requests, block);
            got.emplace_back(result, block);
        }
        return got;
    });
    // A cancelled job returns fewer entries than were asked for: with three blocks and a cancel
    // after the first, the size is 1 and not 3, and the one block read is dropped as well.
    if (!job || job->size() != blocks.size())
        return std::nullopt;
    std::vector<BlockExchangeResult> results;
    // Failed reads are passed on too, with their result, so the binding learns of both outcomes.
    for (std::size_t n = 0; n < blocks.size(); ++n)
        results.push_back(blocks[n]->TakeRead((*job)[n].first, (*job)[n].second));
    return results;
}

// Makes the widgets without contacting a device itself; card and address are not known yet. The
// output page is left to SetupPage, so m_output must not be used before that.
TQamCardPage::TQamCardPage(QWidget *parent, const TQamCardPageProfile &profile)
    : QFrame(parent)
    , m_profile(profile)
{
    setObjectName(QStringLiteral("fmParam"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(PageControl1);

    // The tabs stand in the order of these calls, and index 0, which SetupPage selects, is the
    // input tab.
    tabIp = qamCardTab(PageControl1, "tabIp", QStringLiteral("In"));
    tabMul = qamCardTab(PageControl1, "tabMul", QStringLiteral("Mux"));
    tabCh = qamCardTab(PageControl1, "tabCh", QStringLiteral("Out"));
    // The parameter tab stands before Monitor with ServiceOnly and after it with
    // GatewayAndService, under slightly different object names. With any other setting it is not
    // made and buildParams does not run.
    if (m_profile.params == QamCardParams::ServiceOnly)
        tabParams = qamCardTab(PageControl1, "tabParam", QStringLiteral("Parameters"));
    tabMonitor = qamCardTab(PageControl1, "tabMonitor", QStringLiteral("Monitor"));
    if (m_profile.params == QamCardParams::GatewayAndService)
        tabParams = qamCardTab(PageControl1, "tabParams", QStringLiteral("Params"));

    // In: the input page, and on 0x4C the device status lamp above it.
    auto *inLayout = new QVBoxLayout(tabIp);
    inLayout->setContentsMargins(0, 0, 0, 0);
    if (m_profile.statusLamp) {
        Panel1 = new QWidget(tabIp);
        Panel1->setObjectName(QStringLiteral("Panel1"));
        auto *lampRow = new QHBoxLayout(Panel1);
        ShaStatus = new TYesNoShape(Panel1);
        ShaStatus->setObjectName(QStringLiteral("ShaStatus"));
        // Red is the starting colour, kept until a status query returns one of the values that
        // refreshStatusLamp knows.
        ShaStatus->setLamp(LampColour::Red);
        auto *caption = new QLabel(QStringLiteral("dev status"), Panel1);
        caption->setObjectName(QStringLiteral("Panel2"));
        lampRow->addWidget(ShaStatus);
        lampRow->addWidget(caption);
        lampRow->addStretch();
        inLayout->addWidget(Panel1);
    }
    m_input = new TQamInputPage(tabIp, m_profile.input);
    m_input->setObjectName(QStringLiteral("fmChannel_cfg1"));
    inLayout->addWidget(m_input);

    // Mux: the multiplex page above the output channel tabs.
    auto *muxLayout = new QVBoxLayout(tabMul);
    muxLayout->setContentsMargins(0, 0, 0, 0);
    TabSet1 = new QTabBar(tabMul);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setExpanding(false);
    muxLayout->addWidget(TabSet1);
    // The tab bar is already in the layout; SetMuxPage inserts the page at index 0 and so above
    // it.
    SetMuxPage(m_profile.makeMux(tabMul));
    connect(TabSet1, &QTabBar::currentChanged, this, &TQamCardPage::TabSet1Change);

    auto *monitorLayout = new QVBoxLayout(tabMonitor);
    monitorLayout->setContentsMargins(0, 0, 0, 0);
    SetMonitorPage(m_profile.makeMonitor(tabMonitor));

    if (tabParams)
        buildParams();
}

// Fills the parameter tab. The service address is there in both variants; the gateway group is
// added for GatewayAndService alone, so m_gateway may be null elsewhere.
void TQamCardPage::buildParams()
{
    auto *params = new QVBoxLayout(tabParams);
    // These getters look into m_address at the time of the call, so the bindings follow a later
    // SetCard without being rebuilt. Before it they answer with an empty string and -1.
    TAddressGetters address{[this] { return m_address.ip ? m_address.ip() : QString(); },
                            [this] { return m_address.port ? m_address.port() : -1; }};
    if (m_profile.params == QamCardParams::GatewayAndService) {
        auto *group = new QGroupBox(QStringLiteral("IP Output"), tabParams);
        group->setObjectName(QStringLiteral("GroupBox1"));
        auto *row = new QHBoxLayout(group);
        auto *label = new QLabel(QStringLiteral("Gateway"), group);
        label->setObjectName(QStringLiteral("lblIpXX"));
        auto *host = qamCardHost(group, "pnlIpXX");
        qamCardIpEdit(host, "editGateway");
        btnGetXX = qamCardButton(group, "btnGetXX", QStringLiteral("Get"));
        btnSetXX = qamCardButton(group, "btnSetXX", QStringLiteral("Set"));
        row->addWidget(label);
        row->addWidget(host);
        row->addWidget(btnGetXX);
        row->addWidget(btnSetXX);
        row->addStretch();
        params->addWidget(group);
        // Card 1 is just the starting value; SetCard replaces the requests with those of the real
        // card.
        m_gateway = new TBlockBinding(group, kQamGatewayLayout, QamGatewayRequests(m_profile.type, 1), address);
        m_gateway->binder().Bind();
        m_gateway->OwnButtons(btnGetXX, btnSetXX);
    }
    // With ServiceOnly the fields sit directly on the tab, otherwise in a group box of their own.
    QWidget *serviceBox = tabParams;
    if (m_profile.params == QamCardParams::GatewayAndService) {
        auto *group = new QGroupBox(QStringLiteral("Service Address"), tabParams);
        group->setObjectName(QStringLiteral("GroupBox2"));
        params->addWidget(group);
        serviceBox = group;
    }
    auto *grid = new QGridLayout;
    // The tab already has its vertical layout and a widget can hold just one, so there the grid is
    // nested in it. The new group box has none and takes the grid as its own.
    if (serviceBox == tabParams)
        params->addLayout(grid);
    else
        serviceBox->setLayout(grid);
    auto *lblIp = new QLabel(QStringLiteral("IP"), serviceBox);
    lblIp->setObjectName(QStringLiteral("lblIp"));
    auto *lblMask = new QLabel(QStringLiteral("Mask"), serviceBox);
    lblMask->setObjectName(QStringLiteral("lblMask"));
    auto *pnlIp = qamCardHost(serviceBox, "pnlIp");
    auto *pnlMask = qamCardHost(serviceBox, "pnlMask");
    qamCardIpEdit(pnlIp, "editServiceIp");
    qamCardIpEdit(pnlMask, "editServiceMask");
    btnGet = qamCardButton(serviceBox, "btnGet", QStringLiteral("Get"));
    btnSet = qamCardButton(serviceBox, "btnSet", QStringLiteral("Set"));
    btnPsiEdit = qamCardButton(serviceBox, "btnPsiEdit", QStringLiteral("PSI/SI Editor"));
    grid->addWidget(lblIp, 0, 0);
    grid->addWidget(pnlIp, 0, 1);
    grid->addWidget(lblMask, 1, 0);
    grid->addWidget(pnlMask, 1, 1);
    grid->addWidget(btnGet, 0, 2);
    grid->addWidget(btnSet, 1, 2);
    grid->addWidget(btnPsiEdit, 2, 2);
    grid->setColumnStretch(3, 1);
    params->addStretch();
    // The button is still made and connected in this variant, so the code that uses btnPsiEdit
    // needs no null check.
    if (m_profile.params == QamCardParams::ServiceOnly)
        btnPsiEdit->hide();
    m_service = new TBlockBinding(serviceBox, kQamServiceAddressLayout, QamServiceAddressRequests(m_profile.type),
                                  address);
    m_service->binder().Bind();
    m_serviceFrom = OwnQamServiceAddressButtons(m_service, btnGet, btnSet, this, address);
    connect(btnPsiEdit, &QPushButton::clicked, this,
            [this] { ShowTableEditor(m_address.ip ? m_address.ip() : QString(), m_profile.psiEditorKind); });
}

// Reads the service address, the gateway if there is one, and the caller's extra blocks in one
// job. It does nothing without a parameter tab or before the address is known.
void TQamCardPage::ReadParamBlocks(const std::vector<TBlockBinding *> &more)
{
    if (!m_address.ip || !m_address.port || !m_service)
        return;
    // Read once, so that the job and the note made after it name the same device.
    const QString ip = m_address.ip();
    const int port = m_address.port();
    // The service block must stay first: the check below takes the front result as its outcome.
    std::vector<TBlockBinding *> blocks{m_service};
    if (m_gateway)
        blocks.push_back(m_gateway);
    blocks.insert(blocks.end(), more.begin(), more.end());
    const auto results = ReadBlocksInOneJob(this, QStringLiteral("Reading the system settings"), ip, port, blocks);
    // Set is allowed only after this note. A cancelled job or a failed service read leaves an
    // earlier note as it was.
    if (results && results->front() == BlockExchangeResult::Ok)
        m_serviceFrom->Filled({ip, port, {}});
}

// Stores the values but passes none of them to the sub-pages, which is why it has to come before
// SetupPage. The gateway binding is the exception, since its requests contain the card number.
void TQamCardPage::SetCard(int card, TAddressGetters address, TfmDev *owner)
{
    m_card = card;
    m_address = std::move(address);
    m_owner = owner;
    if (m_gateway)
        m_gateway->setRequests(QamGatewayRequests(m_profile.type, card));
}

// To be run once, after SetCard: each run would make another output page and add another
// connection to the tab change.
void TQamCardPage::SetupPage()
{
    // 1-3: output, input and monitor pages receive card and address.
    m_output = new TQamOutputPage(tabCh, m_profile.output);
    m_output->setObjectName(QStringLiteral("fmchannel_cfg_frame_InOne1"));
    auto *outLayout = new QVBoxLayout(tabCh);
    outLayout->setContentsMargins(2, 4, 0, 0);
    outLayout->addWidget(m_output);
    m_output->SetCard(m_card, m_address);
    m_output->InitPage();
    m_input->SetCard(m_card, m_address);
    m_input->InitUI();
    m_monitor->SetCard(m_card, m_address);
    m_monitor->Init();
    // 4: the first page.
    PageControl1->setCurrentIndex(0);
    // 5: the multiplex page.
    m_mux->InitUI(m_owner);
    // The multiplex page gets just the address here. Its card and channel follow through
    // SetOutputTabs when there is at least one output channel.
    m_mux->SetAddress(m_address);
    // 6: the output channel tabs, and the first chosen.
    SetOutputTabs(m_profile.outTabsAtSetup);
    // Connected last, so that selecting the first page above does not start a read through
    // tabShown.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TQamCardPage::tabShown);
}

// Rebuilds the channel tabs and selects the first. A count of 3 gives the prefix followed by 01,
// 02 and 03, with the channel numbers 1 to 3 as tab data. The first channel is then read, unless
// it was already read for the unit now shown.
void TQamCardPage::SetOutputTabs(int count)
{
    {
        // Adding and removing tabs changes the current index, and each change would run
        // TabSet1Change on a half-built bar.
        const QSignalBlocker quiet(TabSet1);
        while (TabSet1->count() > 0)
            TabSet1->removeTab(0);
        for (int ch = 1; ch <= count; ++ch) {
            const int index = TabSet1->addTab(QString::fromLatin1(m_profile.outTabPrefix)
                                              + QString::number(ch).rightJustified(2, QLatin1Char('0')));
            // Tab indexes start at 0 and channels at 1, so the channel is stored rather than
            // derived from the index.
            TabSet1->setTabData(index, ch);
        }
        TabSet1->setCurrentIndex(0);
    }
    // A tab bar that is not on the screen does not tell its layout that it grew.
    TabSet1->updateGeometry();
    // With no channels the multiplex page keeps the channel it had and nothing is read.
    if (count <= 0)
        return;
    // A layout that chooses again the channel this binding of the unit has read already reads it not
    // twice (an activation lays the tabs out from the variant query, then from the status record).
    const int outCh = TabSet1->tabData(0).toInt();
    const std::optional<TShownUnit> unit = ShownUnitOf(this);
    // Both channel and unit must match. The multiplex page is still told channel and card, and
    // only the reads are left out.
    if (unit && m_channelRead && m_channelRead->first == outCh && m_channelRead->second == *unit) {
        m_mux->SetOutCh(outCh);
        m_mux->SetCard(m_card);
        return;
    }
    // Called directly, because the blocked signals told nobody of the new current tab.
    TabSet1Change(0);
}

// Points the multiplex page at the chosen channel, then runs the reads the profile asks for.
// Channel and card are set even when the device is offline. An index of -1, which an empty tab bar
// reports, is ignored.
void TQamCardPage::TabSet1Change(int index)
{
    if (index < 0 || index >= TabSet1->count())
        return;
    const int outCh = TabSet1->tabData(index).toInt();
    m_mux->SetOutCh(outCh);
    m_mux->SetCard(m_card);
    if (!online())
        return;
    // Noted before the steps run and not taken back here if they fail or are cancelled, so it
    // means the read was started, not that it succeeded.
    if (const std::optional<TShownUnit> unit = ShownUnitOf(this))
        m_channelRead = std::pair{outCh, *unit};
    // One request: a Cancel (or Close) of any of its jobs ends the change; nothing more is read.
    TQamMuxPage *mux = m_mux;
    // Stands last in each list below, so the hook is also run where the profile asks for no reads.
    const auto after = [this] { afterOutChannelReads(); };
    switch (m_profile.outChannelReads) {
    case QamOutChannelReads::All:
        RunStepsAsOneRequest({[mux] { mux->BuildSelectedInputTree(); }, [mux] { mux->Refresh(); },
                              [mux] { mux->RefreshScrambler(); }, [mux] { mux->GetParams(); },
                              [mux] { mux->GetPassThrough(); }, after});
        break;
    case QamOutChannelReads::RefreshOnly:
        RunStepsAsOneRequest({[mux] { mux->Refresh(); }, after});
        break;
    case QamOutChannelReads::NoScrambler:
        RunStepsAsOneRequest(
            {[mux] { mux->Refresh(); }, [mux] { mux->GetParams(); }, [mux] { mux->GetPassThrough(); }, after});
        break;
    case QamOutChannelReads::Nothing:
        RunStepsAsOneRequest({after});
        break;
    }
}

// False until SetCard has given an owner.
bool TQamCardPage::online() const
{
    return m_owner && m_owner->IsDeviceOnline();
}

// Marks tab changes made inside change() as coming from a layout and not from the user, which
// tabShown checks. The rollback restores the former value on return or exception, so nested calls
// work too.
void TQamCardPage::ChangeOfferedTabs(const std::function<void()> &change)
{
    const QScopedValueRollback front(m_layoutFront, true);
    change();
}

// Asks about the unit alone: whichever channel was read counts, as long as it was for the unit
// shown now.
bool TQamCardPage::channelReadForBoundUnit() const
{
    const std::optional<TShownUnit> unit = ShownUnitOf(this);
    return unit && m_channelRead && m_channelRead->second == *unit;
}

// Starts the reads for the tab that came to the front, pressing the page's own Get button where
// there is one. Most of them need the device online; the monitor is set up again regardless. The
// null checks matter because the index is -1 when no tab is left.
void TQamCardPage::tabShown(int index)
{
    QWidget *tab = PageControl1->widget(index);
    // A tab a layout brought to the front after the channel read shows what that read took.
    if (m_layoutFront && channelReadForBoundUnit() && tab && channelReadCovers(tab)) {
        if (tab == tabParams)
            emit paramsShown(); // the page reads what its own groups lack
        return;
    }
    if (tab == tabIp) {
        if (online())
            m_input->btnGet->click();
    } else if (tab == tabCh) {
        if (online())
            m_output->btnGet->click();
    } else if (tab == tabMul) {
        // Reads the current channel again each time the user opens this tab; SetOutputTabs is
        // where a repeat is avoided.
        TabSet1Change(TabSet1->currentIndex());
    } else if (tab == tabMonitor) {
        m_monitor->Init();
    } else if (tab && tab == tabParams) {
        // Only this variant reads by itself here. With the gateway group, reading is left to
        // whoever receives paramsShown.
        if (m_profile.params == QamCardParams::ServiceOnly && online())
            btnGet->click();
        emit paramsShown();
    }
}

// Refreshes the status of the visible tab only, plus the lamp and the output status where the
// profile asks for them. The parameter tab has no status of its own. SetupPage must have run.
void TQamCardPage::RefreshActiveTab()
{
    QWidget *tab = PageControl1->currentWidget();
    const bool again = m_profile.outputStatusAgain && m_output;
    if (tab == tabIp)
        m_input->RefreshStatus();
    else if (tab == tabCh)
        m_output->RefreshStatus(again ? 2 : 1); // the read that ends the tick joins this one
    else if (tab == tabMonitor)
        m_monitor->AddSample();
    else if (tab == tabMul && m_profile.muxTickScramblerStatus)
        m_mux->RefreshScramblerStatus();
    if (m_profile.statusLamp)
        refreshStatusLamp();
    // With the input tab in front, the output status is read here after the input's. With the
    // output tab in front, the call above already asked for 2, so a further one would repeat it.
    if (again && tab != tabCh)
        m_output->RefreshStatus();
}

// Does nothing before SetupPage has made the output page.
void TQamCardPage::ResetOutputVariants(bool online)
{
    if (!m_output)
        return;
    if (online)
        m_output->ResetVariants();
    else
        m_output->ForgetVariants();
}

// Asks for the device status away from the GUI thread and colours the lamp when the answer
// arrives. The query works on copies of address and port, and only the second function touches the
// widget.
void TQamCardPage::refreshStatusLamp()
{
    if (!m_address.isSet() || !ShaStatus)
        return;
    const QString ip = m_address.ip();
    const int port = m_address.port();
    PollOffGuiThread<int>(this, m_lampBusy, [ip, port] { return QueryDeviceStatusFlags(ip, port); },
                             [this](const int &flags) {
                                 // Only 1, 3, 5 and 7 change the colour; a value such as 2 leaves
                                 // the lamp as it is.
                                 switch (flags) {
                                 case 1:
                                     ShaStatus->setLamp(LampColour::Green);
                                     break;
                                 case 3:
                                     ShaStatus->setBrushColor(Qt::gray);
                                     break;
                                 case 5:
                                     ShaStatus->setLamp(LampColour::Yellow);
                                     break;
                                 case 7:
                                     ShaStatus->setLamp(LampColour::Red);
                                     break;
                                 default: // the first word is 0, as when the query fails: the lamp stays
                                     break;
                                 }
                             });
}

// Reaches the multiplex page in place at the time; one set later through SetMuxPage has to be
// given the images again.
void TQamCardPage::SetImages(TImageList *images)
{
    m_mux->SetImages(images);
}

// Puts page in place of the current multiplex page, whose widget is deleted; null keeps the
// current one. Do not pass the page already in place, since its widget would be deleted before it
// is used. A page swapped in after SetupPage receives no InitUI, address, card or channel from
// here.
void TQamCardPage::SetMuxPage(TQamMuxPage *page)
{
    if (!page)
        return;
    // The cast is unchecked and relies on the constructor having given tabMul a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(tabMul->layout());
    if (m_mux) {
        delete m_mux->widget();
        m_mux = nullptr;
    }
    m_mux = page;
    page->widget()->setParent(tabMul);
    // Index 0 keeps the page above the channel tabs, and the stretch of 1 gives it the spare
    // height.
    layout->insertWidget(0, page->widget(), 1);
}

// Follows the same rules as SetMuxPage. The position needs no care, because the monitor page is
// alone in its layout.
void TQamCardPage::SetMonitorPage(TQamMonitorPage *page)
{
    if (!page)
        return;
    if (m_monitor) {
        delete m_monitor->widget();
        m_monitor = nullptr;
    }
    m_monitor = page;
    page->widget()->setParent(tabMonitor);
    tabMonitor->layout()->addWidget(page->widget());
}

} // namespace orvik
