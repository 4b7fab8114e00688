// The 0x4F multiplex page: its inputs are the IP inputs the device keeps per output channel. The
// input tree lists them by address and port with their programs; the operator adds, modifies and
// deletes them; once a second the tree shows each input's rates and the output's total. The page
// also keeps the output settings beside the transport-stream parameters, the BAT channel flag, the
// pass-through input, the input selection list and the virtual channel tables.

#include "panels/qam/qam_mul_page.h"

#include "editors/nit/tfrm_usa.h"
#include "editors/programs/program_tree.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/base/address_entry_seam.h"
#include "panels/core/d4f_mux_blocks.h"
#include "panels/core/qam_card_blocks.h"
#include "panels/core/qam_mux_blocks.h"
#include "panels/scrambler/scrambler_page.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QtEndian>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvik {

namespace {

constexpr int kD4FMulInputSelectTimeoutMs = 30000;
constexpr int kD4FMulMaxSelectedInputs = 32;
constexpr int kD4FMulStatusRecordSize = 28;
constexpr int kD4FMulOverflowOffset = 8;

// One rate read at a time for every 0x4F page of the program.
const std::shared_ptr<bool> &d4fMulRatesBusy()
{
    static const std::shared_ptr<bool> busy = std::make_shared<bool>(false);
    return busy;
}

// What one periodic read found; each part only when its reads succeeded.
struct D4FMulStatusRead {
    bool ratesOk = false;
    QStringList captions;
    quint64 effectiveSum = 0;
    quint64 totalSum = 0;
    std::optional<QString> outTotal;
    std::optional<bool> overflow;
};

QString d4fMulMbps(quint64 effectiveKbps, quint64 totalKbps)
{
    return QString::asprintf("%5.2f/%5.2fMbps", double(effectiveKbps) * 0.001, double(totalKbps) * 0.001);
}

D4FMulStatusRead d4fMulReadStatus(const QString &ip, int port, int card, int outCh, int inputs)
{
    D4FMulStatusRead read;
    read.ratesOk = true;
    for (int i = 1; i <= inputs && read.ratesOk; ++i) {
        const std::optional<panels::TIpInputEntry> entry = panels::GetIpInputEntry(ip, port, card, outCh, i);
        const std::optional<panels::TIpInputRates> rates =
            entry ? panels::GetIpInputStatus(ip, port, card, outCh, i) : std::nullopt;
        if (!entry || !rates) {
            read.ratesOk = false; // the first failed read ends the refresh; nothing is relabelled
            break;
        }
        read.captions << QString::asprintf("IP%2.2d ", i) + entry->caption() + QStringLiteral("   ")
                             + d4fMulMbps(rates->effectiveKbps, rates->totalKbps);
        read.effectiveSum += rates->effectiveKbps;
        read.totalSum += rates->totalKbps;
    }
    if (read.ratesOk) {
        if (const std::optional<std::uint32_t> line = panels::GetOutputLineRate(ip, port, card, outCh)) {
            if (const std::optional<int> programs = panels::D4FGetOutPrgCount(ip, port, card, outCh))
                read.outTotal = QStringLiteral("Total:%1 And %2 Mbps").arg(*programs).arg(*line / 1000);
        }
    }
    if (const std::optional<QByteArray> table = panels::RequestStatusBlocks(card, ip, port)) {
        // The record of the output channel's number (1-based, as the inputs are numbered).
        const int at = (outCh - 1) * kD4FMulStatusRecordSize + kD4FMulOverflowOffset;
        if (outCh >= 1 && at + 4 <= table->size())
            read.overflow = qFromBigEndian<quint32>(table->constData() + at) != 0;
    }
    return read;
}

} // namespace

// ---- Building ------------------------------------------------------------------------------------

void TfmQamMul::buildIpInputControls(QHBoxLayout *buttons)
{
    btnAddIpAndPort = Named(new QPushButton(QStringLiteral("+"), tabMul), "btnAddIpAndPort");
    btnDelIp = Named(new QPushButton(QStringLiteral("-"), tabMul), "btnDelIp");
    btnModifIp = Named(new QPushButton(QStringLiteral("M"), tabMul), "btnModifIp");
    btnDelIp->setEnabled(false);
    btnModifIp->setEnabled(false);
    lblOutTotal = Named(new QLabel(QStringLiteral("Total"), tabMul), "lblOutTotal");
    shpOverflow = Named(new TYesNoShape(tabMul), "shpOverflow");
    shpOverflow->setLamp(LampColour::Silver);
    auto *overflowLabel = Named(new QLabel(QStringLiteral("Overflow"), tabMul), "Label5");
    auto *passLabel = Named(new QLabel(QStringLiteral("Pass Through"), tabMul), "lblMap_numX");
    cbMap_num = Named(new QComboBox(tabMul), "cbMap_num");
    chkIs_bat_channel = Named(new QCheckBox(QStringLiteral("Is Bat Channel"), tabMul), "chkIs_bat_channel");
    btnTvct = Named(new QPushButton(QStringLiteral("VCT"), tabMul), "btnTvct");
    btnCvct = Named(new QPushButton(QStringLiteral("CVCT"), tabMul), "btnCvct");
    btnTvct->hide();
    btnCvct->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{btnAddIpAndPort, btnDelIp, btnModifIp, lblOutTotal, shpOverflow,
                                                       overflowLabel, passLabel, cbMap_num, chkIs_bat_channel, btnTvct,
                                                       btnCvct})
        buttons->addWidget(w);
    buttons->addStretch();

    PopupMenu2 = Named(new QMenu(TreeView1), "PopupMenu2");
    muiAddIpAndPort = PopupMenu2->addAction(QStringLiteral("Add Ip"));
    muiAddIpAndPort->setObjectName(QStringLiteral("muiAddIpAndPort"));
    muiModifIp = PopupMenu2->addAction(QStringLiteral("Modif Ip"));
    muiModifIp->setObjectName(QStringLiteral("muiModifIp"));
    muiDel = PopupMenu2->addAction(QStringLiteral("Del"));
    muiDel->setObjectName(QStringLiteral("muiDel"));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(btnAddIpAndPort, &QPushButton::clicked, this, &TfmQamMul::btnAddIpAndPortClick);
    connect(btnModifIp, &QPushButton::clicked, this, &TfmQamMul::btnModifIpClick);
    connect(btnDelIp, &QPushButton::clicked, this, &TfmQamMul::btnDelIpClick);
    connect(muiAddIpAndPort, &QAction::triggered, this, &TfmQamMul::btnAddIpAndPortClick);
    connect(muiModifIp, &QAction::triggered, this, &TfmQamMul::btnModifIpClick);
    connect(muiDel, &QAction::triggered, this, &TfmQamMul::btnDelIpClick);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TfmQamMul::TreeView1Change);
    connect(TreeView1, &QTreeWidget::customContextMenuRequested, this, &TfmQamMul::TreeView1ContextMenu);
    // Only the operator's choice and click send; filling the controls from the device sends nothing.
    connect(cbMap_num, &QComboBox::activated, this, &TfmQamMul::cbMap_numChange);
    connect(chkIs_bat_channel, &QCheckBox::clicked, this, &TfmQamMul::chkIs_bat_channelClick);
    connect(btnTvct, &QPushButton::clicked, this, [this] { EditVct(false); });
    connect(btnCvct, &QPushButton::clicked, this, [this] { EditVct(true); });
}

void TfmQamMul::buildIpParams(QGridLayout *layout)
{
    auto *ipGroup = Named(new QGroupBox(QStringLiteral("IP"), tabParams), "gbIpOutMode");
    chkIPScrambled = Named(new QRadioButton(QStringLiteral("IP Scrambled Out"), ipGroup), "chkIPScrambled");
    rbTransparentIP = Named(new QRadioButton(QStringLiteral("IP Transparent Out"), ipGroup), "rbTransparentIP");
    rbTransparentIP->setChecked(true);
    auto *ipLayout = new QVBoxLayout(ipGroup);
    ipLayout->addWidget(chkIPScrambled);
    ipLayout->addWidget(rbTransparentIP);

    auto *rateGroup = Named(new QGroupBox(tabParams), "gbOutputStream2");
    auto *rateLabel = Named(new QLabel(QStringLiteral("Output Bitrate"), rateGroup), "lblOutputStream2");
    edtScramblerOutputStream2 =
        Named(new QLineEdit(QStringLiteral("50.000"), rateGroup), "edtScramblerOutputStream2");
    edtScramblerOutputStream2->setMaxLength(6);
    auto *mbps = Named(new QLabel(QStringLiteral("Mbps"), rateGroup), "lblOutputStream_Mbps");
    chkPCR_Correction = Named(new QCheckBox(QStringLiteral("PCR Correction"), rateGroup), "chkPCR_Correction");
    chkFilterNullPkt = Named(new QCheckBox(QStringLiteral("Filter Null Pkt"), rateGroup), "chkFilterNullPkt");
    auto *rateLayout = new QGridLayout(rateGroup);
    rateLayout->addWidget(rateLabel, 0, 0);
    rateLayout->addWidget(edtScramblerOutputStream2, 0, 1);
    rateLayout->addWidget(mbps, 0, 2);
    rateLayout->addWidget(chkPCR_Correction, 1, 0, 1, 3);
    rateLayout->addWidget(chkFilterNullPkt, 2, 0, 1, 3);

    gbVCT = Named(new QGroupBox(QStringLiteral("VCT"), tabParams), "gbVCT");
    rbATSC_T = Named(new QRadioButton(QStringLiteral("ATSC-T"), gbVCT), "rbATSC_T");
    rbATSCC = Named(new QRadioButton(QStringLiteral("ATSC-C"), gbVCT), "rbATSCC");
    rbATSC_T->setChecked(true);
    auto *vctLayout = new QHBoxLayout(gbVCT);
    vctLayout->addWidget(rbATSC_T);
    vctLayout->addWidget(rbATSCC);

    layout->addWidget(ipGroup, 4, 0);
    layout->addWidget(rateGroup, 4, 1);
    layout->addWidget(gbVCT, 5, 0);
}

void TfmQamMul::buildInputSelectTab()
{
    tabInputSelect = Named(new QWidget(PageControl1), "tabInputSelect");
    btnInputSelectGet = Named(new QPushButton(QStringLiteral("Get"), tabInputSelect), "btnInputSelectGet");
    btnInputSelectSet = Named(new QPushButton(QStringLiteral("Set"), tabInputSelect), "btnInputSelectSet");
    lstInSelect = Named(new QListWidget(tabInputSelect), "lstInSelect");
    m_inSelectFrom = new TKeptItem(this, QStringLiteral("input selection"), [this] {
        m_checkingInputs = true;
        lstInSelect->clear();
        m_inSelectRead.clear();
        m_checkingInputs = false;
    });
    auto *layout = new QVBoxLayout(tabInputSelect);
    layout->addWidget(lstInSelect, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnInputSelectGet);
    buttons->addWidget(btnInputSelectSet);
    layout->addLayout(buttons);
    // The tab exists but is not offered.
    const int index = PageControl1->addTab(tabInputSelect, QStringLiteral("Input Select"));
    PageControl1->setTabVisible(index, false);
    connect(btnInputSelectGet, &QPushButton::clicked, this, &TfmQamMul::btnInputSelectGetClick);
    connect(btnInputSelectSet, &QPushButton::clicked, this, &TfmQamMul::btnInputSelectSetClick);
    connect(lstInSelect, &QListWidget::itemChanged, this, &TfmQamMul::lstInSelectClickCheck);
}

void TfmQamMul::setIpInputCaptions()
{
    const auto tab = [this](QWidget *page, const QString &text) {
        if (page)
            PageControl1->setTabText(PageControl1->indexOf(page), text);
    };
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblMap_numX")))
        label->setText(QStringLiteral("Passthrough"));
    tab(tabMul, QStringLiteral("Mux "));
    tab(tabScrambler, QStringLiteral("Scrambler"));
    tab(tabTransparentTransmit, QStringLiteral("Transparent"));
    tab(tabParams, QStringLiteral("Parameters"));
    tab(tabInputSelect, QStringLiteral("Input Select"));
    chkMul_->setText(QStringLiteral("Mux "));
    lblOutTotal->setText(QStringLiteral("Total "));
    fmTransparentTransmit1->btnClear->setText(Text(TextId::DeleteAll).trimmed());
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblOutputStream2")))
        label->setText(QStringLiteral("Bitrate"));
    lstInSelect->clear();
}

// ---- Output channel ------------------------------------------------------------------------------

int TfmQamMul::IpInputPosition(const QTreeWidgetItem *node)
{
    if (!node || !node->parent() || node->parent()->parent())
        return -1;
    const QVariant position = node->data(0, kIpInputRole);
    return position.isValid() ? position.toInt() : -1;
}

// After a change of output channel: the PID mapping switch, the BAT flag (shown without sending
// it), the output programs and the IP inputs.
void TfmQamMul::refreshIpOutCh()
{
    const panels::TMuxExchange &x = m_profile.exchange;
    const std::uint8_t request[] = {0x47, x.type, panels::kMuxPidMapGet, std::uint8_t(m_card), std::uint8_t(m_outCh)};
    std::uint8_t value = 0;
    if (QueryPayloadEcho(ip(), port(), request, MutableBytes(&value, 1), x.pidMapGetTimeoutMs)) {
        showPidMapping(value);
        m_pidMapFrom->Filled(outChUnit());
    }
    if (const auto bat = panels::ReadD4FSetting(panels::D4FSetting::BatChannel, ip(), port(), m_card, m_outCh)) {
        const QSignalBlocker quiet(chkIs_bat_channel);
        chkIs_bat_channel->setChecked(*bat != 0);
        m_batFrom->Filled(outChUnit());
    }
    // Each read is a job: one not Done (told by the runner) reads nothing more.
    if (refreshOutput())
        RebuildInputTree();
}

// The flag goes back only to the output channel it was read from; pressed on one not read, the box
// takes its press back and nothing is sent.
void TfmQamMul::chkIs_bat_channelClick()
{
    if (!m_batFrom->IsFilledFor(outChUnit())) {
        {
            const QSignalBlocker quiet(chkIs_bat_channel);
            chkIs_bat_channel->setChecked(!chkIs_bat_channel->isChecked());
        }
        GuardConversion([&] { RequireFilled({m_batFrom}, outChUnit(), chkIs_bat_channel, QStringLiteral("Mux")); },
                        this);
        return;
    }
    panels::WriteD4FSetting(panels::D4FSetting::BatChannel, ip(), port(), m_card, m_outCh,
                            chkIs_bat_channel->isChecked() ? 1 : 0);
}

// The choice goes only to the output channel whose input list the box shows; chosen in a list of
// another unit or output channel, the box takes the choice back and nothing is sent.
void TfmQamMul::cbMap_numChange()
{
    if (!m_passInputFrom->IsFilledFor(outChUnit())) {
        {
            const QSignalBlocker quiet(cbMap_num);
            cbMap_num->setCurrentIndex(m_passInputShown);
        }
        readForOutCh(m_passInputFrom, cbMap_num);
        return;
    }
    m_passInputShown = cbMap_num->currentIndex();
    const int value = cbMap_num->currentIndex() < 0 ? 255 : cbMap_num->currentData().toInt();
    panels::WriteD4FSetting(panels::D4FSetting::PassInput, ip(), port(), m_card, m_outCh, std::uint32_t(value));
}

// ---- Parameters ----------------------------------------------------------------------------------

// Each setting the device answered is shown; a failed read keeps its control.
void TfmQamMul::takeIpParams(const TParamsRead &read)
{
    const auto setting = [&](std::size_t n) {
        return n < read.ipSettings.size() ? read.ipSettings[n] : std::nullopt;
    };
    if (const auto v = setting(0)) {
        m_ipParamsRead[0] = *v;
        (*v != 0 ? chkIPScrambled : rbTransparentIP)->setChecked(true);
    }
    if (const auto v = setting(1))
        edtScramblerOutputStream2->setText(UnitsToDecimal(std::int64_t(*v), panels::kD4FOutputBitrateRow.scale));
    if (const auto v = setting(2)) {
        m_ipParamsRead[1] = *v;
        chkPCR_Correction->setChecked(*v != 0);
    }
    if (const auto v = setting(3)) {
        m_ipParamsRead[2] = *v;
        (*v == 1 ? rbATSC_T : rbATSCC)->setChecked(true);
    }
    if (const auto v = setting(4)) {
        m_ipParamsRead[3] = *v;
        chkFilterNullPkt->setChecked(*v != 0);
    }
    // The Set writes all five back: only once every one of them came from this output channel.
    if (read.ipSettings.size() == 5
        && std::all_of(read.ipSettings.begin(), read.ipSettings.end(), [](const auto &v) { return v.has_value(); }))
        m_ipParamsFrom->Filled(outChUnit());
}

// The bit rate was parsed before the first request of the Set went out.
void TfmQamMul::addIpParamSteps(std::uint32_t bitrateKbps, TWriteSteps &steps)
{
    using panels::D4FSetting;
    const auto write = [&](const char *name, D4FSetting setting, std::uint32_t value) {
        steps.push_back({QString::fromLatin1(name), [setting, ip = ip(), port = port(), card = m_card, outCh = m_outCh, value] {
                             return panels::WriteD4FSetting(setting, ip, port, card, outCh, value);
                         }});
    };
    // A switch left as the read showed it sends the word read (5 stays 5); a moved one 1 or 0.
    const auto asRead = [this](int k, bool on, bool readShowsOn) {
        return std::uint32_t(TwoStateValue(on, readShowsOn, m_ipParamsRead[std::size_t(k)]));
    };
    const std::array<std::uint32_t, 4> &r = m_ipParamsRead;
    write("IP output mode", D4FSetting::IpOutputMode, asRead(0, chkIPScrambled->isChecked(), r[0] != 0));
    write("output bitrate", D4FSetting::OutputBitrate, bitrateKbps);
    write("PCR correction", D4FSetting::PcrCorrection, asRead(1, chkPCR_Correction->isChecked(), r[1] != 0));
    write("VCT kind", D4FSetting::VctKind, asRead(2, rbATSC_T->isChecked(), r[2] == 1));
    write("null packet filter", D4FSetting::NullFilter, asRead(3, chkFilterNullPkt->isChecked(), r[3] != 0));
}

// ---- Input tree ----------------------------------------------------------------------------------

bool TfmQamMul::RebuildInputTree()
{
    // The input count, the pass-through choice, and then input after input its entry and its
    // programs, every read waiting for its answer: a job with a step an input, whose work holds only
    // copies. What came is taken on this thread once the job is Done (a Cancel, told by the runner,
    // keeps the tree and the list as they were).
    struct Reads
    {
        std::optional<int> count;
        std::optional<std::uint32_t> choice;
        std::vector<std::optional<panels::TIpInputEntry>> entries;
        std::vector<std::optional<TInputRead>> programs;
    };
    const TDeviceJobResult<Reads> job = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the IP inputs"),
        [x = m_profile.exchange, ip = ip(), port = port(), card = m_card, outCh = m_outCh](TDeviceJobState &state) {
            Reads got;
            got.count = panels::ReadIpInputCount(ip, port, card, outCh);
            if (!got.count)
                return got;
            const int count = *got.count;
            state.Step(0, count + 1);
            got.choice = panels::ReadD4FSetting(panels::D4FSetting::PassInput, ip, port, card, outCh);
            for (int i = 0; i < count && !state.Cancelled(); ++i) {
                state.Step(i + 1, count + 1);
                got.entries.push_back(panels::GetIpInputEntry(ip, port, card, outCh, i + 1));
                got.programs.push_back(readInput(x, ip, port, card, i + 1, outCh));
            }
            return got;
        });
    if (!job)
        return false;
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    if (!root) {
        root = new TImageTreeItem(TreeView1, Text(TextId::InputProgramInformation).trimmed(), TImageList::kChannel);
    }
    // Without the input count the tree keeps the inputs it showed.
    if (!job->count)
        return true;
    const int count = *job->count;

    {
        // The device's pass-through choice; without an answer the list keeps the choice it showed
        // while that input still exists. A choice no row holds (an input past the count) shows no
        // row: the list never puts "Disable" in place of what the unit said.
        const QSignalBlocker quiet(cbMap_num);
        const QVariant shown = cbMap_num->currentData();
        cbMap_num->clear();
        cbMap_num->addItem(QStringLiteral("Disable"), 0);
        for (int i = 1; i <= count; ++i)
            cbMap_num->addItem(QStringLiteral("IP%1").arg(i), i);
        const std::optional<std::uint32_t> &choice = job->choice;
        const int index = choice ? cbMap_num->findData(int(*choice)) : (shown.isValid() ? cbMap_num->findData(shown) : 0);
        cbMap_num->setCurrentIndex(index);
        if (choice)
            NoteUnlistedValue(cbMap_num, int(*choice));
        m_passInputShown = cbMap_num->currentIndex();
        m_passInputFrom->Filled(outChUnit());
    }

    // An input the tree showed keeps its node, caption and programs until they are read whole; the
    // inputs past the count are gone.
    std::map<int, QTreeWidgetItem *> shown;
    for (QTreeWidgetItem *node : root->takeChildren()) {
        const QVariant position = node->data(0, kIpInputRole);
        if (position.isValid() && position.toInt() < count && !shown.count(position.toInt()))
            shown[position.toInt()] = node;
        else
            delete node;
    }
    const QString prefix = Text(TextId::Ch).trimmed();
    std::vector<bool> fresh(std::size_t(count), false);
    for (int i = 0; i < count; ++i) {
        if (const auto kept = shown.find(i); kept != shown.end()) {
            root->addChild(kept->second);
            continue;
        }
        auto *node = new TImageTreeItem(root, prefix + QString::number(i + 1), TImageList::kChannel);
        node->setData(0, kIpInputRole, i);
        fresh[std::size_t(i)] = true;
    }
    for (int i = 0; i < count && i < int(job->entries.size()); ++i) {
        QTreeWidgetItem *node = root->child(i);
        const std::optional<panels::TIpInputEntry> &entry = job->entries[std::size_t(i)];
        if (const std::optional<TInputRead> &programs = job->programs[std::size_t(i)])
            takeInput(node, *programs);
        // A new input whose entry cannot be read shows as 0.0.0.0:0.
        if (entry || fresh[std::size_t(i)])
            node->setText(0, entry.value_or(panels::TIpInputEntry{}).caption());
    }
    root->setExpanded(true);
    return true;
}

void TfmQamMul::BuildSelectedInputTree()
{
    // Only the page of type 0x4F has IP inputs and variant controls.
    if (!m_profile.ipInputs)
        return;
    btnInputSelectGet->click();
    TreeView1->clear();
    auto *root = new TImageTreeItem(TreeView1, Text(TextId::InputProgramInformation).trimmed(), TImageList::kChannel);
    const QString prefix = Text(TextId::Ch).trimmed();
    int k = 1;
    for (int i = 0; i < lstInSelect->count(); ++i) {
        if (lstInSelect->item(i)->checkState() != Qt::Checked)
            continue;
        auto *node = new TImageTreeItem(root,
                                        prefix + QString::number(k++) + QStringLiteral("  ( ")
                                            + lstInSelect->item(i)->text() + QStringLiteral(" )"),
                                        TImageList::kChannel);
        node->setData(0, kIpInputRole, i);
    }
    root->setExpanded(true);
}

void TfmQamMul::RefreshStatus()
{
    if (!m_profile.ipInputs)
        return;
    QWidget *current = PageControl1->currentWidget();
    if (current == tabMul) {
        QTreeWidgetItem *root = TreeView1->topLevelItem(0);
        const int inputs = root ? root->childCount() : 0;
        PollOffGuiThread<D4FMulStatusRead>(
            this, d4fMulRatesBusy(),
            [ip = ip(), port = port(), card = m_card, outCh = m_outCh, inputs] {
                return d4fMulReadStatus(ip, port, card, outCh, inputs);
            },
            [this](const D4FMulStatusRead &read) {
                if (read.ratesOk) {
                    // The captions go, in order, to the input nodes there are now.
                    if (QTreeWidgetItem *root = TreeView1->topLevelItem(0)) {
                        for (int i = 0; i < std::min<int>(root->childCount(), int(read.captions.size())); ++i)
                            root->child(i)->setText(0, read.captions[i]);
                        root->setText(0, Text(TextId::InputProgramInformation).trimmed() + QLatin1Char(' ')
                                             + d4fMulMbps(read.effectiveSum, read.totalSum));
                    }
                    if (read.outTotal)
                        lblOutTotal->setText(*read.outTotal);
                }
                if (read.overflow)
                    shpOverflow->setLamp(*read.overflow ? LampColour::Red : LampColour::Silver);
            });
    } else if (tabScrambler && current == tabScrambler) {
        if (TfmScramblerPage *page = scramblerPage())
            page->PollLinkStatus();
    }
}

bool TfmQamMul::RatesPending()
{
    return *d4fMulRatesBusy();
}

// ---- Add, modify, delete -------------------------------------------------------------------------

// A new entry is proposed one port above the last one, multicast on.
// The entry `entry` (from 1) of this output channel's IP inputs, read as a job: nothing when it did
// not come or the job was not Done (told by the runner).
std::optional<panels::TIpInputEntry> TfmQamMul::readIpInputEntry(int entry)
{
    const TDeviceJobResult<std::optional<panels::TIpInputEntry>> job = RunDeviceJob<std::optional<panels::TIpInputEntry>>(
        this, QStringLiteral("Reading IP input %1").arg(entry),
        [ip = ip(), port = port(), card = m_card, outCh = m_outCh, entry](TDeviceJobState &) {
            return panels::GetIpInputEntry(ip, port, card, outCh, entry);
        });
    return job ? *job : std::nullopt;
}

// A write of the IP inputs as a job on copies; `mayHold` says what a Cancel may leave on the unit.
bool TfmQamMul::writeIpInputs(const QString &caption, const QString &action, const QString &mayHold,
                              std::function<void(const QString &ip, int port)> write)
{
    return bool(RunDeviceJob<bool>(this, caption, TJobWrites{ip(), port(), action, mayHold},
                                   [ip = ip(), port = port(), write = std::move(write)](TDeviceJobState &) {
                                       write(ip, port);
                                       return true;
                                   }));
}

void TfmQamMul::btnAddIpAndPortClick()
{
    panels::TIpInputEntry proposed;
    QTreeWidgetItem *root = TreeView1->topLevelItem(0);
    const int count = root ? root->childCount() : 0;
    if (count > 0) {
        if (const auto last = readIpInputEntry(count)) {
            proposed.address = last->address;
            proposed.port = std::uint16_t(last->port + 1);
        }
    }
    bool multicast = true;
    if (EditIpAndPort(proposed.address, proposed.port, multicast, this)) {
        proposed.multicast = multicast ? 1 : 0;
        if (!writeIpInputs(QStringLiteral("Adding an IP input"), QStringLiteral("Add Ip"),
                           QStringLiteral("the IP input added"),
                           [card = m_card, outCh = m_outCh, proposed](const QString &ip, int port) {
                               panels::AddIpInputEntry(ip, port, card, outCh, proposed);
                           }))
            return;
    }
    btnRefreashInput->click();
}

// An entry that cannot be read is not offered for editing.
void TfmQamMul::btnModifIpClick()
{
    const int position = IpInputPosition(TreeView1->currentItem());
    if (position >= 0) {
        if (const auto old = readIpInputEntry(position + 1)) {
            panels::TIpInputEntry updated = *old;
            bool multicast = old->multicast != 0;
            if (EditIpAndPort(updated.address, updated.port, multicast, this)) {
                updated.multicast = multicast ? 1 : 0;
                if (!writeIpInputs(QStringLiteral("Modifying IP input %1").arg(position + 1), QStringLiteral("Modify Ip"),
                                   QStringLiteral("IP input %1 modified").arg(position + 1),
                                   [card = m_card, outCh = m_outCh, old = *old, updated](const QString &ip, int port) {
                                       panels::ModifyIpInputEntry(ip, port, card, outCh, old, updated);
                                   }))
                    return;
            }
        }
    }
    btnRefreashInput->click();
}

void TfmQamMul::btnDelIpClick()
{
    const int position = IpInputPosition(TreeView1->currentItem());
    if (position >= 0
        && !writeIpInputs(QStringLiteral("Deleting IP input %1").arg(position + 1), QStringLiteral("Delete Ip"),
                          QStringLiteral("IP input %1 deleted").arg(position + 1),
                          [card = m_card, outCh = m_outCh, entry = position + 1](const QString &ip, int port) {
                              panels::DeleteIpInputEntry(ip, port, card, outCh, entry);
                          }))
        return;
    btnRefreashInput->click();
}

void TfmQamMul::TreeView1Change()
{
    const bool input = IpInputPosition(TreeView1->currentItem()) >= 0;
    btnDelIp->setEnabled(input);
    btnModifIp->setEnabled(input);
}

// The menu acts on the selected node; "Add Ip" is always offered.
void TfmQamMul::TreeView1ContextMenu(const QPoint &at)
{
    const bool input = IpInputPosition(TreeView1->currentItem()) >= 0;
    muiDel->setVisible(input);
    muiModifIp->setVisible(input);
    PopupMenu2->popup(TreeView1->viewport()->mapToGlobal(at));
}

// ---- Input selection -----------------------------------------------------------------------------

void TfmQamMul::btnInputSelectGetClick()
{
    // One read that may wait 30 s: a job on copies, taken only once it is Done.
    const TDeviceJobResult<std::optional<panels::TInputSelectRecord>> job =
        RunDeviceJob<std::optional<panels::TInputSelectRecord>>(
            this, QStringLiteral("Reading the input selection"),
            [ip = ip(), port = port(), card = m_card, outCh = m_outCh](TDeviceJobState &) {
                return panels::GetInputSelect(ip, port, card, outCh, kD4FMulInputSelectTimeoutMs);
            });
    const std::optional<panels::TInputSelectRecord> record = job ? *job : std::nullopt;
    if (!record)
        return; // the list keeps what it showed: a Set then writes no selection the device did not give
    m_checkingInputs = true;
    lstInSelect->clear();
    m_inSelectFrom->Filled(outChUnit());
    m_inSelectRead.assign(record->selected.begin(), record->selected.begin() + record->count);
    for (int i = 0; i < record->count; ++i) {
        auto *item = new QListWidgetItem(QString::asprintf("IN%2.2d", i + 1), lstInSelect);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(record->selected[std::size_t(i)] == 1 ? Qt::Checked : Qt::Unchecked);
    }
    m_checkingInputs = false;
}

// At most 32 inputs are selected: a check beyond them is taken back.
void TfmQamMul::lstInSelectClickCheck(QListWidgetItem *item)
{
    if (m_checkingInputs || !item || item->checkState() != Qt::Checked)
        return;
    int checked = 0;
    for (int i = 0; i < lstInSelect->count(); ++i)
        checked += lstInSelect->item(i)->checkState() == Qt::Checked ? 1 : 0;
    if (checked > kD4FMulMaxSelectedInputs) {
        m_checkingInputs = true;
        item->setCheckState(Qt::Unchecked);
        m_checkingInputs = false;
    }
}

void TfmQamMul::btnInputSelectSetClick()
{
    if (!GuardConversion(
            [&] { RequireFilled({m_inSelectFrom}, outChUnit(), btnInputSelectSet, QStringLiteral("Input Select")); },
            this))
        return;
    panels::TInputSelectRecord record;
    record.count = std::min(lstInSelect->count(), panels::TInputSelectRecord::kMaxInputs);
    // An input left as the read showed it (only 1 shows checked) keeps the byte read.
    for (int i = 0; i < record.count; ++i) {
        const bool on = lstInSelect->item(i)->checkState() == Qt::Checked;
        const std::uint8_t read = std::size_t(i) < m_inSelectRead.size() ? m_inSelectRead[std::size_t(i)] : 0;
        record.selected[std::size_t(i)] = std::uint8_t(TwoStateValue(on, read == 1, read));
    }
    if (!writeIpInputs(QStringLiteral("Writing the input selection"), QStringLiteral("Input Select"),
                       QStringLiteral("the input selection"),
                       [card = m_card, outCh = m_outCh, record](const QString &ip, int port) {
                           panels::SetInputSelect(ip, port, card, outCh, record);
                       }))
        return;
    BuildSelectedInputTree();
}

// ---- Virtual channel tables ----------------------------------------------------------------------

// The dialog opens only on a table the device sent: an empty one would wipe the device's on OK.
void TfmQamMul::EditVct(bool cable)
{
    const panels::D4FVctKind kind = cable ? panels::D4FVctKind::Cable : panels::D4FVctKind::Terrestrial;
    const QString caption = cable ? QStringLiteral("CVCT") : QStringLiteral("TVCT");
    std::optional<TVctRecord> record = panels::GetVctRecord(kind, ip(), port(), m_card, m_outCh);
    if (!record) {
        ShowMessageBox(this, QStringLiteral("Could not read the %1 table of the device.").arg(caption), caption,
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    Tfrm_USA dialog(this);
    dialog.setWindowTitle(caption);
    if (dialog.ExecuteDeviceVct(*record) != 1)
        return;
    panels::SetVctRecord(kind, ip(), port(), m_card, m_outCh, *record);
}

// ---- Hardware variant ----------------------------------------------------------------------------

void TfmQamMul::ShowTimeout(const QString &seconds)
{
    if (!m_profile.ipInputs)
        return;
    edtTimeout->setText(seconds);
    bool ok = false;
    const int value = seconds.trimmed().toInt(&ok);
    if (ok)
        m_parseTimeoutMs = std::max(0, value) * 1000;
    m_timeoutFrom->Filled({ip(), port(), {}});
}

void TfmQamMul::ShowVariantControls(const TVariantControls &shown)
{
    if (!m_profile.ipInputs)
        return;
    btnTvct->setVisible(shown.tvct);
    chkIPScrambled->setVisible(shown.ipScrambled);
    rbTransparentIP->setVisible(shown.transparentIp);
    chkIs_bat_channel->setVisible(shown.isBatChannel);
    edtScramblerOutputStream2->setVisible(shown.outputStream2);
    for (const char *name : {"lblOutputStream2", "lblOutputStream_Mbps"})
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setVisible(shown.outputStream2);
    gbSDT->setVisible(shown.sdt);
    rgNitInsert->setVisible(shown.nitInsert);
    for (auto [tab, offered] : {std::pair{tabNit, shown.nitTab}, std::pair{tabScrambler, shown.scramblerTab}}) {
        const int index = PageControl1->indexOf(tab);
        if (index >= 0)
            PageControl1->setTabVisible(index, offered);
    }
}

} // namespace orvik
