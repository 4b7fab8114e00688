/*
 * Builds the card page of one device type whose tabs and controls depend on the hardware variant
 * the unit reports, and keeps the page in step with that variant. The constructor creates all tabs
 * and groups up front, SetCard hands them the card number and address getters, and SetupPage then
 * fills them and connects the reads that follow a change of tab. A status record goes through
 * ApplyStatusRecord, which derives variant words, then a variant, then a set of visibilities.
 * m_applied holds the words last applied, so an unchanged record leaves the page alone, and
 * m_statusRead passes a record already read on to the next variant check.
 */
#include "panels/d4f/d4f_card_page.h"

#include "editors/core/frames_bytes.h"
#include "editors/frames/tfm_dvbt_out_tarv.h"
#include "editors/frames/four_output_qam_frame.h"
#include "panels/base/tfm_dev.h"
#include "panels/d4f/d4f_dvbt_tab.h"
#include "panels/qam/qam_card_groups.h"
#include "panels/qam/qam_card_profiles.h"
#include "panels/qam/qam_output_page.h"
#include "panels/qam/qam_v2_output_page.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <cstring>
#include <optional>
#include <utility>

namespace orvik {

using panels::kD4FType;

namespace {

using D4FStatusRecord = std::array<std::uint8_t, TDevStatusReply::kSize>;

// The status record as it came (bytes the reply did not carry read 0); nothing when no reply came.
std::optional<D4FStatusRecord> d4fReadStatus(const QString &ip, int port)
{
    // A named local, so that it lives until the function returns and spans the query; an unnamed
    // temporary would be gone before the query started.
    const TExchangePartScope named(QStringLiteral("hardware variant"));
    TDevStatusReply reply;
    if (!QueryDeviceStatus(ip, port, reply))
        return std::nullopt;
    // Encoding the reply gives a record of fixed size whatever length came in. ApplyStatusRecord
    // takes a span of exactly 36 bytes, so a reply type of another size would fail to compile
    // there.
    return reply.encode();
}

// Creates the page as a child of the tab widget and inserts it at the given index; the tabs from
// that index on move one place to the right.
QWidget *d4fTab(QTabWidget *tabs, int at, const char *name, const QString &text)
{
    auto *tab = MakeNamed<QWidget>(tabs, QLatin1String(name));
    tabs->insertTab(at, tab, text);
    return tab;
}

} // namespace

// The base class is built first, from the card profile of this type, because both build steps add
// to what it created: PageControl1, tabCh and tabParams.
TfmD4FParam::TfmD4FParam(QWidget *parent) : TQamCardPage(parent, QamCardPanelProfile(kD4FType).card)
{
    setObjectName(QStringLiteral("fmD4FParam"));
    buildOutputTabs();
    buildParamGroups();
    // The variant words applied are the bound unit's: another unit's record is applied afresh, also
    // when its words are the same (its output parts forgot the output mode on rebinding).
    new TKeptState(this, [this] {
        m_applied.reset();
        // A record kept from an output Get belongs to the previous binding as well, so it goes
        // together with the applied words.
        m_statusRead.reset();
    });
}

TfmD4FParam::~TfmD4FParam() = default;

// Tab order: IN (the multiplex page), OUT, the other output designs, Monitor, Parameters, and the
// IP input page last (never offered: the inputs are reached through the multiplex page).
void TfmD4FParam::buildOutputTabs()
{
    // Moving the tab in the tab bar moves its page in the QTabWidget too. This comes before the
    // index of tabCh is taken, since removing a tab from in front of tabCh would shift that index.
    PageControl1->tabBar()->moveTab(PageControl1->indexOf(tabIp), PageControl1->count() - 1);
    // With tabCh at index 1 the new tabs land at 2, 3, 4 and 5, and each insert pushes the tabs
    // behind it, tabIp included, further right.
    int at = PageControl1->indexOf(tabCh) + 1;
    tabOut2 = d4fTab(PageControl1, at++, "tabOut2", QStringLiteral("OUT"));
    TabOut3 = d4fTab(PageControl1, at++, "TabOut3", QStringLiteral("Out"));
    tabDvbt = d4fTab(PageControl1, at++, "tabDvbt", QStringLiteral("Out"));
    tabDvbtTarv = d4fTab(PageControl1, at, "tabDvbtTarv", QStringLiteral("Out"));

    auto *out2 = new QVBoxLayout(tabOut2);
    auto *out2Tabs = MakeNamed<QTabWidget>(tabOut2, "pgcOut2");
    out2->addWidget(out2Tabs);
    for (int i = 0; i < 2; ++i) {
        auto *sheet = MakeNamed<QWidget>(out2Tabs, QStringLiteral("tabOut4Qam%1").arg(i + 1));
        out2Tabs->addTab(sheet, QString::number(i + 1));
        auto *layout = new QVBoxLayout(sheet);
        // Object names count from 1 while the array counts from 0: element 0 is fmOut4Qam1 and
        // sits on the sheet titled "1".
        fmOut4Qam[std::size_t(i)] = MakeNamed<TfmOut4Qam>(sheet, QStringLiteral("fmOut4Qam%1").arg(i + 1));
        layout->addWidget(fmOut4Qam[std::size_t(i)]);
    }
    auto *v2 = new QVBoxLayout(TabOut3);
    v2->setContentsMargins(2, 4, 0, 0);
    v2OutputPage = MakeNamed<TQamV2OutputPage>(TabOut3, "fmQamV2Out1");
    v2->addWidget(v2OutputPage);
    auto *dvbt = new QVBoxLayout(tabDvbt);
    dvbtTab = new TD4FDvbtTab(tabDvbt);
    dvbt->addWidget(dvbtTab);
    auto *tarv = new QVBoxLayout(tabDvbtTarv);
    fmDvbtOutTarv1 = MakeNamed<TfmDvbtOutTarv>(tabDvbtTarv, "fmDvbtOutTarv1");
    tarv->addWidget(fmDvbtOutTarv1);
}

void TfmD4FParam::buildParamGroups()
{
    // The cast is unchecked: tabParams must already have a vertical box layout, because the groups
    // are inserted into it at the end of this method.
    auto *params = static_cast<QVBoxLayout *>(tabParams->layout());
    // The getters look the address up at each call instead of holding a copy. Until an address is
    // set they answer with an empty IP and port -1, and afterwards they follow the page's address,
    // so SetCard does not have to give these bindings new getters.
    TAddressGetters getters{[this] { return address().ip ? address().ip() : QString(); },
                            [this] { return address().port ? address().port() : -1; }};

    TQamDataShareGroup share = MakeQamDataShareGroup(tabParams, kD4FType, getters);
    GroupBox3 = share.group;
    chkShareEMM = share.shareEmm;
    chkShareNIT = share.shareNit;
    chkFilterInputCaInfo = share.filterInputCaInfo;
    btnGetData_share = share.get;
    btnSetData_share = share.set;
    m_dataShare = share.binding;
    chkAnti_jitter = Named(new QCheckBox(QStringLiteral("Anti Jitter"), GroupBox3), "chkAnti_jitter");
    // Hidden until applyVisibility shows it for a variant that has the switch.
    chkAnti_jitter->hide();
    static_cast<QHBoxLayout *>(GroupBox3->layout())->insertWidget(3, chkAnti_jitter);
    // The anti-jitter word travels with the data share: its Get and Set follow the data share's.
    m_antiJitter = new TBlockBinding(GroupBox3, panels::kD4FAntiJitterLayout, panels::D4FAntiJitterRequests(1), getters);
    m_antiJitter->binder().Bind();
    connect(btnGetData_share, &QPushButton::clicked, this, [this] { m_antiJitter->Get(); });
    connect(btnSetData_share, &QPushButton::clicked, this, [this] { GuardConversion([this] { m_antiJitter->Set(); }, this); });

    TQamPacketCountGroup packets = MakeQamPacketCountGroup(tabParams, kD4FType, getters);
    GroupBox4 = packets.group;
    edtPkt_count = packets.edit;
    btnGetPkt_count = Named(packets.get, "btnGetPkt_count");
    btnSetPkt_count = Named(packets.set, "btnSetPkt_count");
    m_packetCount = packets.binding;

    buildBatGroup();
    // buildBatGroup has to run first, as gbBat and its two buttons are used here. The requests are
    // for card 1 only as a start; SetCard replaces them, and those of the anti-jitter binding,
    // with the requests of the actual card.
    m_bat = new TBlockBinding(gbBat, panels::kD4FBatLayout, panels::D4FBatRequests(1), getters);
    m_bat->binder().Bind();
    m_bat->OwnButtons(btnBatGet, btnBatSet);
    // The two radio pairs: any value but 0 is manual (custom). A pair left as the block read showed
    // it goes back as read (a unit's 5 stays 5); only a pair the operator moved writes 1 or 0.
    m_bat->afterShow = [this](const QByteArray &block) {
        // Checking the wanted button is enough, because radio buttons under one parent exclude
        // each other and the other one clears itself.
        const bool manual = frames::GetBe32(block, panels::kD4FBatManualOffset) != 0;
        const bool custom = frames::GetBe32(block, panels::kD4FBatCustomOffset) != 0;
        (manual ? rbBatManual : rbBatAuto)->setChecked(true);
        (custom ? rbBatPassCustom : rbBatPassTransparent)->setChecked(true);
    };
    // Runs on the collected block before it is sent, and puts in the two words that stand for the
    // radio pairs.
    m_bat->afterCollect = [this](QByteArray &block) {
        const QByteArray read = m_bat->readBlock();
        // The word read is kept only if a block of the same size was read and its meaning still
        // matches the button. With 5 read and Manual still checked, 5 goes back; after a switch to
        // Auto, 0 is written. With nothing read, the sizes differ and Manual writes 1. The size
        // test stands first, so an empty block is not indexed.
        const auto put = [&block, &read](int offset, bool on) {
            if (read.size() == block.size() && (frames::GetBe32(read, offset) != 0) == on)
                frames::PutBe32(block, offset, frames::GetBe32(read, offset));
            else
                frames::PutBe32(block, offset, on ? 1 : 0);
        };
        put(panels::kD4FBatManualOffset, rbBatManual->isChecked());
        put(panels::kD4FBatCustomOffset, rbBatPassCustom->isChecked());
    };

    // Each group goes in just before the layout's last item. The count is taken anew on each pass:
    // with three items at the start the groups land at 2, 3 and 4, and the former last item ends
    // up at 5.
    for (QWidget *group : {static_cast<QWidget *>(GroupBox3), static_cast<QWidget *>(GroupBox4),
                           static_cast<QWidget *>(gbBat)})
        params->insertWidget(params->count() - 1, group);
}

void TfmD4FParam::buildBatGroup()
{
    gbBat = Named(new QGroupBox(QStringLiteral("BAT"), tabParams), "gbBat");
    // Hidden until a variant with BAT settings is applied; applyVisibility then shows the whole
    // group.
    gbBat->hide();
    auto *grid = new QGridLayout(gbBat);
    chkParse_on_off = Named(new QCheckBox(QStringLiteral("Parse"), gbBat), "chkParse_on_off");
    auto *ipLabel = Named(new QLabel(QStringLiteral("Input Channel IP"), gbBat), "lblInput_channel_ip");
    auto *ipHost = MakeNamed<QWidget>(gbBat, "pnlInput_channel_ip");
    auto *ipFill = new QHBoxLayout(ipHost);
    ipFill->setContentsMargins(0, 0, 0, 0);
    edtInput_channel_ip = MakeNamed<TIPEdit>(ipHost, "edtInput_channel_ip");
    for (int field = 0; field < 4; ++field)
        edtInput_channel_ip->SetFieldRange(field, FieldRange(0, 255));
    ipFill->addWidget(edtInput_channel_ip);
    auto *portLabel = Named(new QLabel(QStringLiteral("Port"), gbBat), "lblInput_channel_port");
    edtInput_channel_port = MakeNamed<QLineEdit>(gbBat, "edtInput_channel_port");
    // Each radio pair has a group box of its own as parent. Qt makes radio buttons with the same
    // parent exclusive, so in one shared box checking Transparent would clear the choice between
    // Auto and Manual.
    auto *autoManual = Named(new QGroupBox(gbBat), "gbAuto_manual");
    auto *autoRow = new QHBoxLayout(autoManual);
    rbBatAuto = Named(new QRadioButton(QStringLiteral("Auto"), autoManual), "rbBatAuto");
    rbBatManual = Named(new QRadioButton(QStringLiteral("Manual"), autoManual), "rbBatManual");
    autoRow->addWidget(rbBatAuto);
    autoRow->addWidget(rbBatManual);
    auto *pass = Named(new QGroupBox(gbBat), "gbBatPass");
    auto *passRow = new QHBoxLayout(pass);
    rbBatPassTransparent = Named(new QRadioButton(QStringLiteral("Transparent"), pass), "rbBatPassTransparent");
    rbBatPassCustom = Named(new QRadioButton(QStringLiteral("Custom"), pass), "rbBatPassCustom");
    passRow->addWidget(rbBatPassTransparent);
    passRow->addWidget(rbBatPassCustom);
    // No button of a pair is checked by itself, so both get a start value before any block
    // arrives. Auto and Transparent are the choices that stand for 0.
    rbBatAuto->setChecked(true);
    rbBatPassTransparent->setChecked(true);
    btnBatGet = Named(new QPushButton(QStringLiteral("Get"), gbBat), "btnBatGet");
    btnBatSet = Named(new QPushButton(QStringLiteral("Set"), gbBat), "btnBatSet");
    grid->addWidget(chkParse_on_off, 0, 0);
    grid->addWidget(ipLabel, 1, 0);
    grid->addWidget(ipHost, 1, 1);
    grid->addWidget(portLabel, 2, 0);
    grid->addWidget(edtInput_channel_port, 2, 1);
    grid->addWidget(autoManual, 3, 0, 1, 2);
    grid->addWidget(pass, 4, 0, 1, 2);
    grid->addWidget(btnBatGet, 0, 2);
    grid->addWidget(btnBatSet, 1, 2);
    // The pass-through choice only counts in manual mode.
    auto passFollowsMode = [this] {
        rbBatPassCustom->setEnabled(rbBatManual->isChecked());
        rbBatPassTransparent->setEnabled(rbBatManual->isChecked());
    };
    // The toggled signal of Manual fires when it is checked and when it is cleared, so this one
    // connection also covers a change to Auto.
    connect(rbBatManual, &QRadioButton::toggled, this, passFollowsMode);
    // Auto was checked before the connection existed, so the first state is set by hand and both
    // pass buttons start disabled. Disabling leaves the checked button as it is, and a Set still
    // collects it.
    passFollowsMode();
}

void TfmD4FParam::SetCard(int card, TAddressGetters address, TfmDev *owner)
{
    // The base class comes first and takes the getters by move, so the parameter is spent from
    // here on. The frames below get them through this->address(); the bare name would mean the
    // parameter, which hides the method.
    TQamCardPage::SetCard(card, std::move(address), owner);
    // Of these two bindings only the requests depend on the card; their layouts and getters stay
    // as the constructor made them.
    m_antiJitter->setRequests(panels::D4FAntiJitterRequests(card));
    m_bat->setRequests(panels::D4FBatRequests(card));
    // Every frame of the card has its card and address before the set-up below can read through it.
    v2OutputPage->SetCard(card, this->address());
    for (TfmOut4Qam *frame : fmOut4Qam)
        frame->SetAddressGetters(this->address());
    dvbtTab->SetCard(card, this->address());
    fmDvbtOutTarv1->SetAddressGetters(this->address());
}

void TfmD4FParam::SetupPage()
{
    TQamCardPage::SetupPage();
    // The output parts' lists follow the output mode of the status record: a Get of the parts
    // reads it first while they have none from the bound unit.
    // The read runs in the Get's job on copies; the record is taken once the job is Done.
    outputPage()->OutputModeRead = [this]() -> TQamOutputPage::TOutputModeRead {
        // With no address set there is nothing to read, so the pair of functions goes back empty.
        if (!address().isSet())
            return {};
        return {[ip = address().ip(), port = address().port()]() -> std::optional<QByteArray> {
                    const std::optional<D4FStatusRecord> record = d4fReadStatus(ip, port);
                    if (!record)
                        return std::nullopt;
                    // This constructor of QByteArray copies the bytes, so the result outlives the
                    // local record it is made from.
                    return QByteArray(reinterpret_cast<const char *>(record->data()), qsizetype(record->size()));
                },
                [this](const QByteArray &bytes) {
                    D4FStatusRecord record{};
                    // Only a record of the full size is taken, because the copy below reads that
                    // many bytes from the array.
                    if (bytes.size() != qsizetype(record.size()))
                        return;
                    std::memcpy(record.data(), bytes.constData(), record.size());
                    // The record is kept together with the binding it was read for, which
                    // CheckHardwareVariant compares before using it. Without a bound unit it still
                    // sets the output mode below, but is not kept.
                    if (const std::optional<TShownUnit> unit = ShownUnitOf(this))
                        m_statusRead = std::pair{record, *unit};
                    // Only the output mode is set here. Tabs and controls wait for the variant
                    // check, and m_applied stays untouched so that the check applies the record in
                    // full.
                    outputPage()->SetOutputMode(panels::D4FVariantOf(panels::D4FVariantWords(record)).model);
                }};
    };
    v2OutputPage->InitPage();
    for (TfmOut4Qam *frame : fmOut4Qam)
        frame->InitUI();
    // applyVisibility can offer TabOut3 again once a record is known. It does not touch tabOut2,
    // tabMonitor or tabIp, so no variant brings those back.
    setTabOffered(TabOut3, false);
    setTabOffered(tabOut2, false);
    setTabOffered(tabMonitor, false);
    setTabOffered(tabIp, false);
    PageControl1->setCurrentWidget(tabMul);
    dvbtTab->SetupDvbtTab();
    fmDvbtOutTarv1->InitUI();
    // The card number is passed on in 8 bits, so card() has to lie within 0 to 255; 256 would
    // arrive as 0.
    fmDvbtOutTarv1->SetCardNumber(std::uint8_t(card()));
    fmDvbtOutTarv1->OwnerDevOnline = [this] { return online(); };
    setCaptions();
    // Connected after the tabs were hidden and tabMul brought to the front, so those changes do
    // not start device reads through d4fTabShown. Running this method again would add a second
    // connection, and each change of tab would then be handled twice.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfmD4FParam::d4fTabShown);
    connect(this, &TQamCardPage::paramsShown, this, &TfmD4FParam::tabParamsShow);
}

void TfmD4FParam::setCaptions()
{
    auto caption = [this](QWidget *tab, const QString &text) {
        // Tabs are addressed by their page and the index is looked up each time, since inserting
        // and moving tabs changes the indexes. TabOut3 and the two DVB-T tabs get no caption here
        // and keep the "Out" they were created with.
        PageControl1->setTabText(PageControl1->indexOf(tab), text);
    };
    caption(tabMul, Text(TextId::In).trimmed());
    caption(tabCh, Text(TextId::Out).trimmed());
    caption(tabOut2, Text(TextId::Out).trimmed());
    caption(tabMonitor, Text(TextId::Monitor).trimmed());
    caption(tabParams, Text(TextId::Parameters).trimmed());
    caption(tabIp, QStringLiteral("In"));
    chkShareEMM->setText(QStringLiteral("SHARE_EMM"));
    chkShareNIT->setText(QStringLiteral("Share_NIT"));
    chkFilterInputCaInfo->setText(QStringLiteral("Filter Input CA Info"));
    for (QPushButton *b : {btnGetXX, btnGet, btnGetData_share, btnGetPkt_count, btnBatGet})
        b->setText(Text(TextId::Get).trimmed());
    for (QPushButton *b : {btnSetXX, btnSet, btnSetData_share, btnSetPkt_count, btnBatSet})
        b->setText(Text(TextId::Set).trimmed());
    btnPsiEdit->setText(Text(TextId::PsiSiEditor).trimmed());
}

// A tab that is not in PageControl1 or already has the wanted state is left alone. A hidden tab
// keeps its index, page and contents, so positions stay valid whatever the variant shows.
void TfmD4FParam::setTabOffered(QWidget *tab, bool offered)
{
    const int index = PageControl1->indexOf(tab);
    if (index >= 0 && PageControl1->isTabVisible(index) != offered)
        PageControl1->setTabVisible(index, offered);
}

void TfmD4FParam::LayOutOutputs(bool twoGroups)
{
    LayOutQamOneCardGroups(outputPage(), twoGroups);
    // Two groups give 8 output tabs and one group gives 4. A variant applied later replaces this
    // number if it brings a tab count of its own.
    SetOutputTabs(twoGroups ? 8 : 4);
}

void TfmD4FParam::ShowMuxTimeout(const QString &seconds)
{
    muxPage()->ShowTimeout(seconds);
}

void TfmD4FParam::ReadSystemGroups()
{
    if (!online())
        return;
    // The reads are started by clicking the buttons, so they take the same path as a press by the
    // operator.
    RunStepsAsOneRequest({[this] { btnGet->click(); }, [this] { btnGetXX->click(); }});
}

// Showing "Parameters" on an online device reads every group of the tab.
void TfmD4FParam::tabParamsShow()
{
    // Brought to the front by the variant after the channel read, which read every group but BAT.
    if (layoutFront() && channelReadForBoundUnit()) {
        btnBatGet->click();
        return;
    }
    // One request: a Cancel of any of its jobs reads nothing more.
    bool read = false;
    // A handler set by the panel stands in for ReadSystemGroups. The steps share the local
    // variable read by reference, so all of them have to run before this function returns.
    RunStepsAsOneRequest({[this, &read] {
                              if (m_systemShown)
                                  m_systemShown();
                              else
                                  ReadSystemGroups();
                              // The state is asked for after the first read, not before it: if the
                              // device drops out meanwhile, the three reads that follow are
                              // skipped.
                              read = online();
                          },
                          [this, &read] {
                              if (read)
                                  btnBatGet->click();
                          },
                          [this, &read] {
                              if (read)
                                  btnGetData_share->click();
                          },
                          [this, &read] {
                              if (read)
                                  btnGetPkt_count->click();
                          }});
}

void TfmD4FParam::d4fTabShown(int index)
{
    // Qt reports index -1 when no tab is current; the page is then null and matches none of the
    // tabs below.
    QWidget *tab = PageControl1->widget(index);
    // The read is skipped only when the layout brought the tab to the front, the channel was read
    // for the bound unit and that read covered this tab. tabDvbtTarv is not covered, so it is read
    // even then.
    if (layoutFront() && channelReadForBoundUnit() && channelReadCovers(tab))
        return;
    if (tab == TabOut3) {
        if (online())
            v2OutputPage->btnGet->click();
    } else if (tab == tabDvbt) {
        dvbtTab->btnGetDvbt->click();
    } else if (tab == tabDvbtTarv) {
        // Calls the frame's own handler with the sheet it already shows, because showing this
        // outer tab changes no index inside the frame.
        fmDvbtOutTarv1->TabSet1Change(fmDvbtOutTarv1->TabSet1->currentIndex());
    }
}

// After the multiplex page, an output channel chosen online reads the card's other settings.
// The channel read reads the groups of the parameter tab (all but BAT) and every output design but
// the second DVB-T one.
bool TfmD4FParam::channelReadCovers(const QWidget *tab) const
{
    // This list has to match the clicks in afterOutChannelReads: four group buttons for tabParams,
    // and one Get each for tabCh, TabOut3 and tabDvbt. If a read is added or dropped there without
    // a change here, a tab is read twice or comes up unread.
    return tab == tabMul || tab == tabCh || tab == TabOut3 || tab == tabDvbt || tab == tabParams;
}

void TfmD4FParam::afterOutChannelReads()
{
    // The steps below use both parts without a check. buildOutputTabs creates v2OutputPage before
    // dvbtTab, so testing dvbtTab covers that page as well.
    if (!dvbtTab || !outputPage())
        return;
    // The Get of the output page may read the status record through OutputModeRead; the record
    // then waits in m_statusRead for the variant check.
    RunStepsAsOneRequest({[this] { btnGetXX->click(); }, [this] { btnGetData_share->click(); },
                          [this] { btnGet->click(); }, [this] { btnGetPkt_count->click(); },
                          [this] { outputPage()->btnGet->click(); }, [this] { v2OutputPage->btnGet->click(); },
                          [this] { dvbtTab->btnGetDvbt->click(); }});
}

// At activation the status record is read at once (the activation reads the device anyway); the
// four-output frames, whose tab no variant offers, only forget the variant they took.
void TfmD4FParam::CheckHardwareVariant(bool online, bool active)
{
    // Forgetting the applied words makes the next record count as new, so it is applied in full
    // even if its words are the same as before.
    m_applied.reset();
    for (TfmOut4Qam *frame : fmOut4Qam)
        frame->ForgetVariant();
    // The record the activation's output channel read took a moment ago for this binding of the
    // unit is not read twice.
    std::optional<std::pair<D4FStatusRecord, TShownUnit>> taken = std::exchange(m_statusRead, std::nullopt);
    // The kept record has already been taken out at this point, so an offline or inactive call
    // drops it too and it cannot turn up in a later activation.
    if (!online || !active || !address().isSet())
        return;
    const std::optional<TShownUnit> unit = ShownUnitOf(this);
    // A record read for another binding, or a page with no unit bound now, leads to a fresh read
    // below.
    if (taken && unit && taken->second == *unit) {
        ApplyStatusRecord(taken->first);
        return;
    }
    // This read runs on the calling thread, unlike the one of the tick. Without a reply nothing is
    // applied and m_applied stays empty, so the first tick that gets a record applies it in full.
    if (const std::optional<D4FStatusRecord> record = d4fReadStatus(address().ip(), address().port()))
        ApplyStatusRecord(*record);
}

void TfmD4FParam::ApplyStatusRecord(std::span<const std::uint8_t, 36> record)
{
    const panels::TD4FVariantWords words = panels::D4FVariantWords(record);
    // The words are compared, not the whole record, so the other status bytes may change from tick
    // to tick without the page being laid out again.
    if (m_applied == words)
        return;
    // Stored before the page changes, so a call with the same words that comes in during the
    // change returns above.
    m_applied = words;
    const panels::TD4FVariant variant = panels::D4FVariantOf(words);
    const panels::TD4FVisibility shown = panels::D4FVisibilityOf(variant);
    // A count of 0 means the variant sets none, and the number of tabs chosen by LayOutOutputs
    // stays.
    if (shown.outTabs > 0)
        SetOutputTabs(shown.outTabs);
    applyVisibility(shown);
    outputPage()->SetOutputMode(variant.model);
}

void TfmD4FParam::applyVisibility(const panels::TD4FVisibility &shown)
{
    // A tab hidden while in front gives way to another: what the channel read took is not read again.
    ChangeOfferedTabs([&] {
        // Hiding the current tab makes QTabWidget select another and emit currentChanged, so
        // d4fTabShown can run inside this call. It asks layoutFront() before it reads anything.
        setTabOffered(tabCh, shown.tabCh);
        setTabOffered(TabOut3, shown.tabOut3);
        setTabOffered(tabDvbt, shown.tabDvbt);
        setTabOffered(tabDvbtTarv, shown.tabDvbtTarv);
    });
    btnPsiEdit->setVisible(shown.psiEdit);
    // The check boxes inside GroupBox3 appear only while the group itself is shown. Qt keeps each
    // child's own setting, so the order of these calls does not matter.
    chkFilterInputCaInfo->setVisible(shown.filterInputCaInfo);
    chkShareEMM->setVisible(shown.shareEmm);
    GroupBox3->setVisible(shown.dataShare);
    gbBat->setVisible(shown.bat);
    chkAnti_jitter->setVisible(shown.antiJitter);
    // The multiplex page gets its whole set in one call; a control added to the struct needs its
    // own line here, or it keeps the struct's default.
    TQamMuxPage::TVariantControls mux;
    mux.tvct = shown.muxTvct;
    mux.ipScrambled = shown.muxIpScrambled;
    mux.isBatChannel = shown.muxIsBatChannel;
    mux.outputStream2 = shown.muxOutputStream2;
    mux.sdt = shown.muxSdt;
    mux.transparentIp = shown.muxTransparentIp;
    mux.nitInsert = shown.muxNitInsert;
    mux.nitTab = shown.muxNitTab;
    mux.scramblerTab = shown.muxScramblerTab;
    muxPage()->ShowVariantControls(mux);
}

// The tick: the variant (off the GUI thread), then the shown tab's own status.
void TfmD4FParam::RefreshActiveTab()
{
    if (!address().isSet())
        return;
    // IP and port are copied here so that the polls need nothing from the page while they run off
    // the GUI thread.
    const QString ip = address().ip();
    const int port = address().port();
    // No reply leaves the variant as it is, and a record whose words are already applied changes
    // nothing.
    PollOffGuiThread<std::optional<D4FStatusRecord>>(
        this, m_variantBusy, [ip, port] { return d4fReadStatus(ip, port); },
        [this](const std::optional<D4FStatusRecord> &record) {
            if (record)
                ApplyStatusRecord(*record);
        });
    // The variant poll has only been started, so this is the tab in front under the variant
    // applied so far. The parameter tab matches no branch and has no status of its own to refresh.
    QWidget *tab = PageControl1->currentWidget();
    if (tab == tabCh)
        outputPage()->RefreshStatus();
    else if (tab == TabOut3)
        v2OutputPage->RefreshStatus();
    else if (tab == tabMonitor)
        monitorPage()->AddSample();
    else if (tab == tabMul)
        muxPage()->RefreshStatus();
    else if (tab == tabDvbt)
        dvbtTab->RefreshStatus();
    else if (tab == tabDvbtTarv) {
        // The card number is copied for the same reason as the address.
        const int cardNo = card();
        PollOffGuiThread<std::optional<QByteArray>>(
            this, m_tarvStatusBusy, [ip, port, cardNo] { return QueryOutputStatus(kD4FType, cardNo, ip, port); },
            [this](const std::optional<QByteArray> &data) {
                if (data)
                    fmDvbtOutTarv1->ShowStatus(*data);
            });
    }
}

bool TfmD4FParam::statusPollPending() const
{
    // The two polls started by this page have a busy flag each, and the output parts report their
    // own. Refreshes of the multiplex and monitor pages are not counted.
    return *m_variantBusy || *m_tarvStatusBusy || dvbtTab->statusBusy() || v2OutputPage->statusBusy()
           || (outputPage() && outputPage()->statusBusy());
}

// The page is handed out as the panel's interface, while the parent widget owns it and deletes it
// along with its other children.
TD4FCardPage *MakeD4FCardPage(QWidget *parent)
{
    return new TfmD4FParam(parent);
}

} // namespace orvik
