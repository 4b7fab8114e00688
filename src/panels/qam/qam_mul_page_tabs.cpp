// The multiplex page's other tabs: the scrambler page, the PID pass-through list, the output
// transport-stream parameters and the NIT send.

#include "panels/qam/qam_mul_page.h"
#include "editors/nit/typed_nit.h"

#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/owned_row.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/base/tfm_dev.h"
#include "panels/core/d4f_mux_blocks.h"
#include "panels/scrambler/scrambler_page.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/transport/param_exchange.h"
#include "toolbox/transport/pid_lists.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/control_arrays.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/read_requests.h"

#include <QtCore/QtEndian>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

using QamMulPassRow = OwnedRow<TTransparentTransmitItem>;

constexpr int kQamMulNitBufferSize = 2048;
constexpr int kQamMulNitTimeoutMs = 9000;
constexpr int kQamMulPassTimeoutMs = 1000;
constexpr int kQamMulPassBufferSize = 32768;

QGroupBox *qamMulGroup(QWidget *parent, const char *name, const QString &title)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

QRadioButton *qamMulRadio(QWidget *parent, const char *name, const QString &text)
{
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(QLatin1String(name));
    return radio;
}

QLineEdit *qamMulEdit(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

void qamMulShowRow(QTreeWidgetItem *row, const QStringList &texts)
{
    for (int column = 0; column < texts.size(); ++column)
        row->setText(column, texts[column]);
}

} // namespace

// ---- Building ------------------------------------------------------------------------------------

void TfmQamMul::buildOtherTabs()
{
    if (!m_profile.firstDesign) {
        tabScrambler = new QWidget(PageControl1);
        tabScrambler->setObjectName(QStringLiteral("tabScrambler"));
        new QVBoxLayout(tabScrambler);
    }
    tabTransparentTransmit = new QWidget(PageControl1);
    tabTransparentTransmit->setObjectName(QStringLiteral("tabTransparentTransmit"));
    tabParams = new QWidget(PageControl1);
    tabParams->setObjectName(QStringLiteral("tabParams"));
    tabNit = new QWidget(PageControl1);
    tabNit->setObjectName(QStringLiteral("tabNit"));
    new QVBoxLayout(tabNit);
    if (tabScrambler)
        PageControl1->addTab(tabScrambler, QStringLiteral("Scrambler"));
    if (m_profile.sourceRows) {
        PageControl1->addTab(tabParams, QStringLiteral("Parameters"));
        PageControl1->addTab(tabTransparentTransmit, QStringLiteral("Transparent Transport Pass"));
    } else {
        PageControl1->addTab(tabTransparentTransmit, QStringLiteral("Transparent Transport Pass"));
        PageControl1->addTab(tabParams, QStringLiteral("Parameters"));
    }
    PageControl1->addTab(tabNit, QString::fromLatin1(m_profile.nitCaption));
    if (m_profile.ipInputs)
        buildInputSelectTab();

    // Pass-through: the list is the frame's; Get, Add, Modify, Delete and Clear are this page's.
    fmTransparentTransmit1 = new TfmTransparentTransmit(tabTransparentTransmit);
    fmTransparentTransmit1->setObjectName(QStringLiteral("fmTransparentTransmit1"));
    fmTransparentTransmit1->btnSetTransparentTransmitTable->hide();
    auto *passLayout = new QVBoxLayout(tabTransparentTransmit);
    passLayout->addWidget(fmTransparentTransmit1);
    for (QPushButton *button : {fmTransparentTransmit1->btnAdd, fmTransparentTransmit1->btnModify,
                                fmTransparentTransmit1->btnDel, fmTransparentTransmit1->btnClear,
                                fmTransparentTransmit1->btnGetTransparentTransmitTable})
        disconnect(button, &QPushButton::clicked, nullptr, nullptr);
    connect(fmTransparentTransmit1->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmQamMul::passGetClick);
    connect(fmTransparentTransmit1->btnAdd, &QPushButton::clicked, this, &TfmQamMul::passAddClick);
    connect(fmTransparentTransmit1->btnModify, &QPushButton::clicked, this, &TfmQamMul::passModifyClick);
    connect(fmTransparentTransmit1->btnDel, &QPushButton::clicked, this, &TfmQamMul::passDeleteClick);
    connect(fmTransparentTransmit1->btnClear, &QPushButton::clicked, this, &TfmQamMul::passClearClick);

    buildParamsTab();
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfmQamMul::tabShown);
}

void TfmQamMul::buildParamsTab()
{
    btnGetParams = new QPushButton(QStringLiteral("Get"), tabParams);
    btnGetParams->setObjectName(QStringLiteral("btnGetParams"));
    btnSetParams = new QPushButton(QStringLiteral("Set"), tabParams);
    btnSetParams->setObjectName(QStringLiteral("btnSetParams"));

    gbTS_ID = qamMulGroup(tabParams, "gbTS_ID", QStringLiteral("TS_ID"));
    lblTS_ID = new QLabel(QStringLiteral("TS ID"), gbTS_ID);
    edtStreamId = qamMulEdit(gbTS_ID, "edtStreamId", QStringLiteral("0"));
    auto *tsLayout = new QHBoxLayout(gbTS_ID);
    tsLayout->addWidget(lblTS_ID);
    tsLayout->addWidget(new QLabel(QStringLiteral("0x"), gbTS_ID));
    tsLayout->addWidget(edtStreamId);

    gbSDT = qamMulGroup(tabParams, "gbSDT", QStringLiteral("SDT"));
    rbSDT_Send = qamMulRadio(gbSDT, "rbSDT_Send", QStringLiteral("Enable"));
    rbSDT_Not_Send = qamMulRadio(gbSDT, "rbSDT_Not_Send", QStringLiteral("Disable"));
    rbSDT_Send->setChecked(true);
    auto *sdtLayout = new QHBoxLayout(gbSDT);
    sdtLayout->addWidget(rbSDT_Send);
    sdtLayout->addWidget(rbSDT_Not_Send);

    rgNitInsert = qamMulGroup(tabParams, "rgNitInsert", QStringLiteral("NIT Insertion"));
    rbNitInsertEn = qamMulRadio(rgNitInsert, "rbNitInsertEn", QStringLiteral("Enable"));
    rbNitInsertDi = qamMulRadio(rgNitInsert, "rbNitInsertDi", QStringLiteral("Disable"));
    rbNitInsertDi->setChecked(true);
    auto *nitLayout = new QHBoxLayout(rgNitInsert);
    nitLayout->addWidget(rbNitInsertEn);
    nitLayout->addWidget(rbNitInsertDi);

    auto *networkGroup = qamMulGroup(tabParams, "GroupBox1", QString());
    lblTeleOrgNetworkId = new QLabel(QStringLiteral("Original Network ID"), networkGroup);
    edtOrgNetworkId = qamMulEdit(networkGroup, "edtOrgNetworkId", QStringLiteral("0"));
    auto *networkLayout = new QHBoxLayout(networkGroup);
    networkLayout->addWidget(lblTeleOrgNetworkId);
    networkLayout->addWidget(new QLabel(QStringLiteral("0x"), networkGroup));
    networkLayout->addWidget(edtOrgNetworkId);

    gbOutIpAddr = qamMulGroup(tabParams, "gbOutIpAddr", QStringLiteral("IP"));
    pnlOut_ip_addr = new QWidget(gbOutIpAddr);
    pnlOut_ip_addr->setObjectName(QStringLiteral("pnlOut_ip_addr"));
    auto *ipPanel = new QHBoxLayout(pnlOut_ip_addr);
    ipPanel->setContentsMargins(0, 0, 0, 0);
    edtOut_ip_addr = new TIPEdit(pnlOut_ip_addr);
    edtOut_ip_addr->setObjectName(QStringLiteral("edtOut_ip_addr"));
    ipPanel->addWidget(edtOut_ip_addr);
    edtOut_port = qamMulEdit(gbOutIpAddr, "edtOut_port", QStringLiteral("0"));
    chkout_ip_enable = new QCheckBox(QStringLiteral("Ip enable"), gbOutIpAddr);
    chkout_ip_enable->setObjectName(QStringLiteral("chkout_ip_enable"));
    auto *ipLayout = new QGridLayout(gbOutIpAddr);
    auto *ipLabel = new QLabel(QStringLiteral("Out Ip Addr"), gbOutIpAddr);
    ipLabel->setObjectName(QStringLiteral("lblOut_ip_addr"));
    ipLayout->addWidget(ipLabel, 0, 0);
    ipLayout->addWidget(pnlOut_ip_addr, 0, 1);
    auto *portLabel = new QLabel(QStringLiteral("Out port"), gbOutIpAddr);
    portLabel->setObjectName(QStringLiteral("lblOut_port"));
    ipLayout->addWidget(portLabel, 1, 0);
    ipLayout->addWidget(edtOut_port, 1, 1);
    ipLayout->addWidget(chkout_ip_enable, 2, 1);

    auto *layout = new QGridLayout(tabParams);
    layout->addWidget(gbTS_ID, 0, 0);
    layout->addWidget(networkGroup, 0, 1);
    layout->addWidget(gbSDT, 1, 0);
    layout->addWidget(rgNitInsert, 1, 1);
    layout->addWidget(gbOutIpAddr, 2, 0, 1, 2);
    if (m_profile.firstDesign) {
        // No output address; the PID mapping switch sits here (shown on the page that has it).
        gbOutIpAddr->hide();
        gbPidMapping->setParent(tabParams);
        layout->addWidget(gbPidMapping, 2, 0, 1, 2);
        gbPidMapping->setVisible(m_profile.pidMappingOnParams);
        rbPidMap->setChecked(true);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGetParams);
    buttons->addWidget(btnSetParams);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setRowStretch(5, 1);
    buildTypeParams(layout);

    // The block's declared rows fill the edits; the two radio pairs are the page's own.
    m_tsParams = new TBlockBinding(tabParams,
                                   m_profile.firstDesign ? panels::kMuxTsParams16Layout : panels::kMuxTsParamsLayout,
                                   tsParamsRequests(),
                                   {[this] { return ip(); }, [this] { return port(); }});
    m_tsParams->binder().Bind();
    m_tsParams->afterShow = [this](const QByteArray &block) {
        const auto *b = reinterpret_cast<const std::uint8_t *>(block.constData());
        (qFromBigEndian<quint32>(b + 8) == 1 ? rbSDT_Send : rbSDT_Not_Send)->setChecked(true);
        (qFromBigEndian<quint32>(b + 12) == 1 ? rbNitInsertEn : rbNitInsertDi)->setChecked(true);
    };
    m_tsParams->afterCollect = [this](QByteArray &block) {
        auto *b = reinterpret_cast<std::uint8_t *>(block.data());
        // A radio pair left as the read showed it keeps the word read (only 1 shows "send").
        const QByteArray read = m_tsParams->readBlock();
        const auto put = [&](int at, bool on) {
            const quint32 asRead = read.size() >= at + 4
                                       ? qFromBigEndian<quint32>(reinterpret_cast<const std::uint8_t *>(read.constData()) + at)
                                       : (on ? 0u : 1u);
            qToBigEndian<quint32>(quint32(TwoStateValue(on, asRead == 1, asRead)), b + at);
        };
        put(8, rbSDT_Send->isChecked());
        put(12, rbNitInsertEn->isChecked());
        // Byte 23, which no control shows, goes back as read (the block is collected over the read).
    };
    connect(btnGetParams, &QPushButton::clicked, this, &TfmQamMul::btnGetParamsClick);
    connect(btnSetParams, &QPushButton::clicked, this, &TfmQamMul::btnSetParamsClick);
}

TBlockRequests TfmQamMul::tsParamsRequests() const
{
    TBlockRequests r;
    const char type = char(m_profile.exchange.type);
    r.readRequest = QByteArray{"\x47", 1} + type + char(panels::kMuxTsParamsGet) + char(m_card) + char(m_outCh);
    r.writeHeader = QByteArray{"\x47", 1} + type + char(panels::kMuxTsParamsSet) + char(m_card) + char(m_outCh);
    r.readTimeoutMs = m_profile.exchange.tsParamsTimeoutMs;
    r.writeTimeoutMs = 3000;
    return r;
}

// ---- Scrambler -----------------------------------------------------------------------------------

TfmScramblerPage *TfmQamMul::scramblerPage()
{
    if (m_scrambler || !tabScrambler)
        return m_scrambler;
    switch (m_profile.exchange.type) {
    case 0x4A:
        m_scrambler = new TfmD4AScrambler(tabScrambler);
        m_scrambler->GetPrgCount = &panels::D4AGetOutPrgCount;
        m_scrambler->GetPrgInfo = &panels::D4AGetOutPrgInfo;
        break;
    case 0x4D:
        m_scrambler = new TfmD4DScrambler(tabScrambler);
        m_scrambler->GetPrgCount = &panels::D4DGetOutPrgCount;
        m_scrambler->GetPrgInfo = &panels::D4DGetOutPrgInfo;
        break;
    case 0x4F:
        // The scrambler's configuration block is big-endian on this type too: SwapBytes stays on.
        m_scrambler = new TfmD4FScrambler(tabScrambler);
        m_scrambler->TypeByte = 0x4F;
        m_scrambler->GetPrgCount = &panels::D4FGetOutPrgCount;
        m_scrambler->GetPrgInfo = &panels::D4FGetOutPrgInfo;
        break;
    default:
        m_scrambler = new TfmD91Scrambler(tabScrambler);
        m_scrambler->GetPrgCount = &panels::D91GetOutPrgCount;
        m_scrambler->GetPrgInfo = &panels::D91GetOutPrgInfo;
        break;
    }
    m_scrambler->setObjectName(m_profile.ipInputs ? QStringLiteral("fmD4FScrambler1") : QStringLiteral("fmD91Scrambler1"));
    tabScrambler->layout()->addWidget(m_scrambler);
    m_scrambler->InitUI();
    m_scrambler->Owner = m_owner;
    m_scrambler->SetCard(std::uint32_t(m_card));
    m_scrambler->SetOutCh(std::uint32_t(m_outCh));
    m_scrambler->DeclareReads();
    return m_scrambler;
}

void TfmQamMul::RefreshScrambler()
{
    if (TfmScramblerPage *page = scramblerPage())
        page->btnRefresh->click();
}

void TfmQamMul::GetParams()
{
    btnGetParams->click();
}

void TfmQamMul::GetPassThrough()
{
    fmTransparentTransmit1->btnGetTransparentTransmitTable->click();
}

void TfmQamMul::RefreshScramblerStatus()
{
    if (m_profile.ipInputs) {
        RefreshStatus();
        return;
    }
    if (TfmScramblerPage *page = scramblerPage())
        page->PollLinkStatus();
    if (m_profile.modeAndEit)
        refreshEitProgress();
}

void TfmQamMul::tabShown(int index)
{
    QWidget *tab = PageControl1->widget(index);
    if (tab && tab == tabScrambler) {
        TfmScramblerPage *page = scramblerPage();
        page->ResetView(true);
        if (m_owner && m_owner->IsDeviceOnline())
            page->btnRefresh->click();
    } else if (tab == tabTransparentTransmit && m_profile.passShowGets) {
        fmTransparentTransmit1->btnGetTransparentTransmitTable->click();
    } else if (tab == tabNit) {
        nitFrame();
    }
}

// ---- Pass-through --------------------------------------------------------------------------------

std::function<bool()> TfmQamMul::passEntrySend(std::uint8_t command, const TTransparentTransmitItem &item) const
{
    std::vector<std::uint8_t> buffer(1024, 0);
    const std::uint8_t head[] = {0x47, m_profile.exchange.type, command, std::uint8_t(m_card), std::uint8_t(m_outCh),
                                 item.inputChannel};
    std::copy(std::begin(head), std::end(head), buffer.begin());
    qToBigEndian<quint16>(item.oldPid, buffer.data() + 6);
    qToBigEndian<quint16>(item.newPid, buffer.data() + 8);
    return [ip = ip(), port = port(), buffer]() mutable {
        return SendRequest(ip, port, buffer, 10, kQamMulPassTimeoutMs) > 0;
    };
}

void TfmQamMul::sendPassEntry(std::uint8_t command, const TTransparentTransmitItem &item)
{
    passEntrySend(command, item)();
}

// Each input's rows come from its own reply: an input that did not answer (no reply, a bare echo)
// keeps the rows it showed, so nothing it had is lost from the screen or from a later Clear.
void TfmQamMul::passGetClick()
{
    QTreeWidget *list = fmTransparentTransmit1->lvTransparentTransmit;
    // 0x4F asks the device how many IP inputs the output channel has; no answer keeps every row.
    // Then an input a request, each waiting for its answer: a job with a step a request, whose work
    // holds only copies; every input is asked whatever the one before gave. The replies are taken
    // once the job is Done: a Cancel keeps every row.
    struct Reply
    {
        int length = 0;
        std::vector<std::uint8_t> buffer;
    };
    using Replies = std::optional<std::vector<Reply>>;
    const TDeviceJobResult<Replies> replies = RunDeviceJob<Replies>(
        this, QStringLiteral("Reading the pass-through list"),
        [ip = ip(), port = port(), type = m_profile.exchange.type, card = std::uint8_t(m_card),
         outCh = std::uint8_t(m_outCh), ipInputs = m_profile.ipInputs,
         passInputs = m_profile.passInputs](TDeviceJobState &job) -> Replies {
            int step = 0;
            std::optional<int> count = passInputs;
            if (ipInputs) {
                job.Step(step++, 1);
                count = panels::ReadIpInputCount(ip, port, card, outCh);
            }
            if (!count)
                return std::nullopt;
            std::vector<Reply> got;
            for (int input = 1; input <= *count && !job.Cancelled(); ++input) {
                job.Step(step++, *count + (ipInputs ? 1 : 0));
                Reply reply;
                reply.buffer.assign(kQamMulPassBufferSize, 0);
                const std::uint8_t head[] = {0x47, type, panels::kMuxPassGet, card, outCh, std::uint8_t(input)};
                std::copy(std::begin(head), std::end(head), reply.buffer.begin());
                reply.length = SendRequest(ip, port, reply.buffer, 6, kQamMulPassTimeoutMs);
                got.push_back(std::move(reply));
            }
            return got;
        });
    if (!replies || !*replies)
        return;
    const std::vector<Reply> &read = **replies;
    std::vector<QTreeWidgetItem *> kept;
    bool whole = true;
    while (list->topLevelItemCount() > 0)
        kept.push_back(list->takeTopLevelItem(0));
    const auto keepRowsOf = [&](int input) {
        for (QTreeWidgetItem *&row : kept) {
            const QamMulPassRow *pass = QamMulPassRow::from(row);
            if (pass && pass->item().inputChannel == input) {
                list->addTopLevelItem(row);
                row = nullptr;
            }
        }
    };
    for (int input = 1; input <= int(read.size()); ++input) {
        const std::vector<std::uint8_t> &buffer = read[std::size_t(input - 1)].buffer;
        const int length = read[std::size_t(input - 1)].length;
        if (length <= 6) {
            keepRowsOf(input);
            whole = false;
            continue;
        }
        // Entries are read only as far as the reply reaches.
        const int count = std::min<int>(buffer[6], (length - 7) / 4);
        for (int k = 0; k < count; ++k) {
            TTransparentTransmitItem item;
            item.inputChannel = std::uint8_t(input);
            item.outputChannel = m_outCh;
            item.oldPid = qFromBigEndian<quint16>(buffer.data() + 7 + 4 * k);
            item.newPid = qFromBigEndian<quint16>(buffer.data() + 9 + 4 * k);
            fmTransparentTransmit1->AddItem(item);
            qamMulShowRow(list->topLevelItem(list->topLevelItemCount() - 1), ShowPidPassItemDec(item));
        }
    }
    // Rows of inputs the device no longer has go; so do the rows the answered inputs replaced.
    for (QTreeWidgetItem *row : kept)
        delete row;
    // Every input answered: the list is this output channel's. Rows an input kept from an earlier
    // read are that read's (rebinding empties the list).
    if (whole)
        m_passFrom->Filled(outChUnit());
}

void TfmQamMul::passAddClick()
{
    TTransparentTransmitItem item;
    item.inputChannel = 1;
    item.outputChannel = m_outCh;
    item.oldPid = 1;
    item.newPid = 1;
    if (!editPassItem(item))
        return;
    fmTransparentTransmit1->AddItem(item);
    sendPassEntry(panels::kMuxPassAdd, item);
}

// On OK the old entry is deleted on the device and the edited one added; Cancel sends nothing. The
// entry deleted is one of the list read from this output channel of the bound unit.
void TfmQamMul::passModifyClick()
{
    QamMulPassRow *row = QamMulPassRow::from(fmTransparentTransmit1->selectedRow());
    if (!row)
        return;
    GuardConversion(
        [&] {
            RequireFilled({m_passFrom}, outChUnit(), fmTransparentTransmit1->btnModify,
                          QStringLiteral("Transparent Transport Pass"));
            TTransparentTransmitItem edited = row->item();
            if (!editPassItem(edited))
                return;
            // The old entry's delete, then the edited entry: a job on copies, the second only once
            // the unit echoed the first. The row shows the edited entry once it went; the old one
            // gone without it, the row goes. A Cancel leaves the row as it was.
            bool oldGone = false, editedWent = false;
            const TWriteSteps steps{
                {QStringLiteral("the old entry"), passEntrySend(panels::kMuxPassDelete, row->item()),
                 [&oldGone] { oldGone = true; }},
                {QStringLiteral("the edited entry"), passEntrySend(panels::kMuxPassAdd, edited),
                 [&editedWent] { editedWent = true; }},
            };
            QTreeWidget *list = fmTransparentTransmit1->lvTransparentTransmit;
            RunWritesInTurnJobAndTell(this, QStringLiteral("Modifying a pass-through entry"),
                                      TJobWrites{ip(), port(), QStringLiteral("Modify"),
                                                 QStringLiteral("the pass-through entry deleted")},
                                      steps);
            if (list->indexOfTopLevelItem(row) < 0)
                return;
            if (editedWent) {
                row->item() = edited;
                qamMulShowRow(row, ShowPidPassItem(edited));
            } else if (oldGone) {
                delete row;
            }
        },
        this);
}

void TfmQamMul::deletePassRow(QTreeWidgetItem *selected)
{
    QamMulPassRow *row = QamMulPassRow::from(selected);
    if (!row)
        return;
    sendPassEntry(panels::kMuxPassDelete, row->item());
    delete row;
}

void TfmQamMul::passDeleteClick()
{
    QTreeWidgetItem *row = fmTransparentTransmit1->selectedRow();
    if (!QamMulPassRow::from(row))
        return;
    GuardConversion(
        [&] {
            RequireFilled({m_passFrom}, outChUnit(), fmTransparentTransmit1->btnDel,
                          QStringLiteral("Transparent Transport Pass"));
            deletePassRow(row);
        },
        this);
}

void TfmQamMul::passClearClick()
{
    QTreeWidget *list = fmTransparentTransmit1->lvTransparentTransmit;
    if (!m_profile.passClearDeletes) {
        list->clear(); // this page's Clear only empties the list
        return;
    }
    if (list->topLevelItemCount() == 0)
        return;
    GuardConversion(
        [&] {
            RequireFilled({m_passFrom}, outChUnit(), fmTransparentTransmit1->btnClear,
                          QStringLiteral("Transparent Transport Pass"));
            // One delete a row, from the last, each waiting for its echo: a job on copies that
            // stops at the first the unit does not echo. A row goes once its delete went; a Cancel
            // leaves the list as it was, the unit with part of it deleted.
            TWriteSteps steps;
            for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
                QTreeWidgetItem *row = list->topLevelItem(i);
                const QamMulPassRow *pass = QamMulPassRow::from(row);
                if (!pass)
                    continue;
                steps.push_back({QStringLiteral("the entry %1 of input %2")
                                     .arg(ShowPidPassItem(pass->item()).value(1))
                                     .arg(pass->item().inputChannel),
                                 passEntrySend(panels::kMuxPassDelete, pass->item()), [list, row] {
                                     if (list->indexOfTopLevelItem(row) >= 0)
                                         delete row;
                                 }});
            }
            RunWritesInTurnJobAndTell(this, QStringLiteral("Deleting the pass-through list"),
                                      TJobWrites{ip(), port(), QStringLiteral("Delete All"),
                                                 QStringLiteral("the pass-through list with part of it deleted")},
                                      steps);
        },
        this);
}

bool TfmQamMul::editPassItem(TTransparentTransmitItem &item)
{
    TfrmTransparentTransmitTpl dialog(this);
    dialog.InitTexts();
    dialog.setWindowTitle(QStringLiteral("Transparent Transport Pass"));
    if (dialog.lblOutput)
        dialog.lblOutput->setEnabled(false);
    if (dialog.edtOutChId) {
        dialog.edtOutChId->setEditText(QString::number(item.outputChannel));
        dialog.edtOutChId->setEnabled(false);
    }
    if (m_profile.passInputCaption)
        dialog.SetInputCaption(QLatin1String(m_profile.passInputCaption));
    dialog.lblInputRange->setText(m_passRangeText.isEmpty() ? QString::fromLatin1(m_profile.passRange)
                                                            : m_passRangeText);
    return dialog.Execute(item);
}

// ---- Parameters ----------------------------------------------------------------------------------

void TfmQamMul::btnGetParamsClick()
{
    m_tsParams->setRequests(tsParamsRequests());
    // The PID mapping switch, the TS parameters block and the type's own settings, each waiting for
    // its answer: one job on copies of the address and the requests, a step a read. What came is
    // taken only once the job is Done for this unit; a Cancel leaves every control as it was.
    using panels::D4FSetting;
    std::vector<D4FSetting> ipSettings;
    if (m_profile.ipInputs)
        ipSettings = {D4FSetting::IpOutputMode, D4FSetting::OutputBitrate, D4FSetting::PcrCorrection,
                      D4FSetting::VctKind, D4FSetting::NullFilter};
    const TDeviceJobResult<TParamsRead> job = RunDeviceJob<TParamsRead>(
        this, QStringLiteral("Reading the parameters"),
        [x = m_profile.exchange, ip = ip(), port = port(), card = std::uint8_t(m_card), outCh = std::uint8_t(m_outCh),
         pidMap = m_profile.pidMappingOnParams, ts = m_tsParams->requests(), tsSize = m_tsParams->layout().size,
         ipSettings, modeAndEit = m_profile.modeAndEit,
         bitrateAndService = m_profile.bitrateAndService](TDeviceJobState &state) {
            TParamsRead got;
            const int total = 1 + (pidMap ? 1 : 0) + int(ipSettings.size()) + (modeAndEit ? 2 : 0)
                              + (bitrateAndService ? 2 : 0);
            int step = 0;
            const auto next = [&] {
                if (state.Cancelled())
                    return false;
                state.Step(step++, total);
                return true;
            };
            if (pidMap && next()) {
                const std::uint8_t request[] = {0x47, x.type, panels::kMuxPidMapGet, card, outCh};
                std::uint8_t value = 0;
                if (QueryPayloadEcho(ip, port, request, MutableBytes(&value, 1), x.pidMapGetTimeoutMs))
                    got.pidMap = value;
            }
            if (next()) {
                got.tsBlock = QByteArray(tsSize, '\0');
                got.tsResult = ReadDeviceBlock(ip, port, ts, got.tsBlock);
            }
            for (const D4FSetting setting : ipSettings)
                if (next())
                    got.ipSettings.push_back(panels::ReadD4FSetting(setting, ip, port, card, outCh));
            std::uint8_t value = 0;
            if (modeAndEit && next() && GetByteParam5(ip, port, 0x47, x.type, 0x2F, card, outCh, value, 2000) >= 6)
                got.mode = value;
            if (modeAndEit && next() && GetByteParam5(ip, port, 0x47, x.type, 0x67, card, outCh, value, 2000) >= 6)
                got.eit = value;
            std::uint32_t raw = 0;
            if (bitrateAndService && next() && GetDwordParam4(ip, port, 0x47, x.type, 0x30, outCh, raw) >= 8)
                got.bitrateRaw = raw;
            if (bitrateAndService && next())
                got.serviceLength = GetBlock20Param5(ip, port, 0x47, x.type, 0x27, 0x01, outCh, got.service, 500);
            return got;
        });
    if (!job)
        return;
    if (job->pidMap) {
        showPidMapping(*job->pidMap);
        m_pidMapFrom->Filled(outChUnit());
    }
    m_tsParams->TakeRead(job->tsResult, job->tsBlock);
    takeTypeParams(*job);
}

// Every field is parsed before the first request goes out. The TS parameters block goes back only
// to the output it was read from (its binding refuses otherwise); the PID mapping switch (0x90) and
// the output settings (0x4F) refuse the Set when unread. Each value of its own (the multiplexing
// mode and EIT switch on 0x4A, the output bitrate and the service address on 0x4D) goes with it only
// once read for this output or chosen by the operator, and a message names those held back.
void TfmQamMul::btnSetParamsClick()
{
    m_tsParams->setRequests(tsParamsRequests());
    const TUnitPart output = outChUnit();
    GuardConversion(
        [&] {
            const QByteArray ts = m_tsParams->Collect();
            QByteArray bitrate;
            QByteArray service;
            std::uint32_t ipBitrate = 0;
            QStringList heldBack;
            const auto mayGo = [&](const TKeptItem *item) {
                if (item->IsFilledFor(output))
                    return true;
                heldBack << item->what();
                return false;
            };
            const bool mode = m_profile.modeAndEit && mayGo(m_modeFrom);
            const bool eit = m_profile.modeAndEit && mayGo(m_eitFrom);
            const bool rate = m_profile.bitrateAndService && mayGo(m_bitrateFrom);
            if (m_profile.ipInputs)
                ipBitrate = std::uint32_t(FieldValueFromText(panels::kD4FOutputBitrateRow,
                                                             edtScramblerOutputStream2->text().trimmed()));
            if (rate) {
                // A rate past its limits goes back only as this output's read gave it.
                const QByteArray read = m_bitrateReadFrom == output ? m_bitrateRead : QByteArray();
                bitrate = m_bitrate->Collect(read, read);
            }
            if (m_profile.bitrateAndService) {
                // The device's own address goes back only to the device and output it was read from.
                if (m_serviceFrom->IsFilledFor(serviceUnit()))
                    service = m_service->Collect(m_serviceKept, m_serviceKept);
                else if (!GroupBox3->isHidden())
                    heldBack << QStringLiteral("service address");
            }
            // The switch travels with the parameters only when it was read with them.
            if (m_profile.pidMappingOnParams)
                RequireFilled({m_pidMapFrom}, output, btnSetParams, QStringLiteral("Parameters"));
            if (m_profile.ipInputs)
                RequireFilled({m_ipParamsFrom}, output, btnSetParams, QStringLiteral("Parameters"));
            // In turn, each only once the unit answered the one before: the write stops at the first
            // it does not answer, and only what went is kept as the unit's.
            const QString ip = this->ip();
            const int port = this->port();
            const std::uint8_t type = m_profile.exchange.type;
            const auto card = std::uint8_t(m_card);
            const auto outCh = std::uint8_t(m_outCh);
            TWriteSteps steps;
            // The switch left as the read showed it sends the byte read.
            const bool readShowsMap = m_profile.firstDesign ? m_pidMapRead != 0 : m_pidMapRead == 1;
            const auto pidMap = std::uint8_t(TwoStateValue(rbPidMap->isChecked(), readShowsMap, m_pidMapRead));
            if (m_profile.pidMappingOnParams)
                steps.push_back({QStringLiteral("PID mapping switch"),
                                 [ip, port, type, card, outCh, pidMap,
                                  timeoutMs = m_profile.exchange.pidMapSetTimeoutMs] {
                                     const std::uint8_t request[] = {0x47, type, panels::kMuxPidMapSet, card, outCh,
                                                                     pidMap};
                                     std::uint8_t reply = 0;
                                     return QueryPayloadEcho(ip, port, request, MutableBytes(&reply, 1), timeoutMs);
                                 }});
            steps.push_back({QStringLiteral("TS parameters"),
                             BlockWriteSend(ip, port, m_tsParams->requests(), ts),
                             [this, ts] { m_tsParams->setKept(ts); }});
            if (m_profile.ipInputs)
                addIpParamSteps(ipBitrate, steps);
            if (mode)
                steps.push_back({QStringLiteral("multiplexing mode"),
                                 [ip, port, type, card, outCh, on = chkMultiplexing->isChecked()] {
                                     return SetByteParam5(ip, port, 0x47, type, 0x2E, card, outCh, on ? 1 : 0) >= 0;
                                 }});
            if (eit)
                steps.push_back({QStringLiteral("EIT switch"), [ip, port, type, card, outCh, on = rbEitOpen->isChecked()] {
                                     return SetByteParam5(ip, port, 0x47, type, 0x66, card, outCh, on ? 1 : 0) >= 0;
                                 }});
            if (rate)
                steps.push_back({QStringLiteral("output bitrate"),
                                 [ip, port, type, outCh, bitrate] {
                                     quint32 word = 0;
                                     std::memcpy(&word, bitrate.constData(), 4); // already in wire order
                                     return SetDwordParam4(ip, port, 0x47, type, 0x31, outCh, word) >= 0;
                                 },
                                 [this, bitrate, output] {
                                     m_bitrateRead = bitrate;
                                     m_bitrateReadFrom = output;
                                 }});
            if (!service.isEmpty())
                steps.push_back({QStringLiteral("service address"),
                                 [ip, port, type, outCh, service] {
                                     TBlock20 block{};
                                     std::memcpy(block.data(), service.constData(), block.size());
                                     return SetBlock20Param5(ip, port, 0x47, type, 0x28, 0x01, outCh, block) >= 0;
                                 },
                                 [this, service] { m_serviceKept = service; }});
            // Each datagram waits for its answer: a job with the progress form and Cancel, whose steps
            // hold only the bytes and values collected above. A Cancel was told by the runner.
            const TDeviceJobResult<TWritesInTurn> turn =
                RunWritesInTurnJob(this, QStringLiteral("Writing the parameters"),
                                   {ip, port, QString(), QStringLiteral("part of the parameters")}, steps);
            if (!turn)
                return;
            TellWritesInTurn(*turn, ip, port, QStringLiteral("Parameters"));
            const bool complete = turn->complete();
            if (!heldBack.isEmpty())
                ShowMessageBox(this,
                               QStringLiteral("Parameters of output %1: the %2 was not read from this device: read "
                                              "the device first (Get). It was not sent%3.")
                                   .arg(m_outCh)
                                   .arg(heldBack.join(QStringLiteral(", ")))
                                   .arg(complete ? QStringLiteral("; the other parameters were") : QString()),
                               QString(), QMessageBox::Ok, QMessageBox::Warning);
        },
        this);
}

TUnitPart TfmQamMul::serviceUnit() const
{
    return {ip(), port(), "output " + QByteArray::number(m_outCh)};
}

void TfmQamMul::takeTypeParams(const TParamsRead &read)
{
    if (m_profile.ipInputs)
        takeIpParams(read);
    // Only a value the device sent is shown; a refusal or silence changes nothing.
    if (read.mode) {
        (*read.mode != 0 ? chkMultiplexing : rbPassthrough)->setChecked(true);
        m_modeFrom->Filled(outChUnit());
    }
    if (read.eit) {
        (*read.eit != 0 ? rbEitOpen : rbEitClose)->setChecked(true);
        m_eitFrom->Filled(outChUnit());
    }
    if (m_profile.bitrateAndService) {
        if (read.bitrateRaw) {
            const std::uint32_t raw = *read.bitrateRaw;
            m_bitrateRead = QByteArray(reinterpret_cast<const char *>(&raw), 4);
            m_bitrateReadFrom = outChUnit();
            m_bitrate->Show(m_bitrateRead);
            m_bitrateFrom->Filled(outChUnit());
        }
        // The refusal still hides the group; it shows for any other answer.
        GroupBox3->setVisible(read.serviceLength != kParamRefused);
        if (read.serviceLength >= 5 + int(read.service.size())) {
            m_serviceKept = QByteArray(reinterpret_cast<const char *>(read.service.data()), int(read.service.size()));
            m_serviceFrom->Filled(serviceUnit());
            m_service->Show(m_serviceKept);
        }
    }
}

void TfmQamMul::refreshEitProgress()
{
    std::uint8_t progress = 0;
    GetByteParam4(ip(), port(), 0x47, m_profile.exchange.type, 0x68, std::uint8_t(m_card), progress, 500);
    lblEIT_Info->setText(progress == 255 ? QStringLiteral("EIT Update Off")
                                         : QStringLiteral("EIT Updating %1%").arg(progress));
}

void TfmQamMul::buildTypeParams(QGridLayout *layout)
{
    if (m_profile.ipInputs)
        buildIpParams(layout);
    if (m_profile.modeAndEit) {
        auto *mode = qamMulGroup(tabParams, "gbMulMode", QString());
        rbPassthrough = qamMulRadio(mode, "rbPassthrough", QStringLiteral("Passthrough"));
        chkMultiplexing = qamMulRadio(mode, "chkMultiplexing", QStringLiteral("Multiplexing"));
        auto *modeLayout = new QHBoxLayout(mode);
        modeLayout->addWidget(rbPassthrough);
        modeLayout->addWidget(chkMultiplexing);
        gbEit_switch = qamMulGroup(tabParams, "gbEit_switch", QStringLiteral("EIT"));
        rbEitOpen = qamMulRadio(gbEit_switch, "rbEitOpen", QStringLiteral("Open"));
        rbEitClose = qamMulRadio(gbEit_switch, "rbEitClose", QStringLiteral("Close"));
        rbEitOpen->setChecked(true);
        auto *eitLayout = new QHBoxLayout(gbEit_switch);
        eitLayout->addWidget(rbEitOpen);
        eitLayout->addWidget(rbEitClose);
        layout->addWidget(mode, 4, 0);
        layout->addWidget(gbEit_switch, 4, 1);
        // The operator's choice counts as read for the output shown.
        for (QRadioButton *radio : {rbPassthrough, chkMultiplexing})
            connect(radio, &QRadioButton::clicked, this, [this] { m_modeFrom->Filled(outChUnit()); });
        for (QRadioButton *radio : {rbEitOpen, rbEitClose})
            connect(radio, &QRadioButton::clicked, this, [this] { m_eitFrom->Filled(outChUnit()); });
    }
    if (m_profile.bitrateAndService) {
        gbOutputStream = qamMulGroup(tabParams, "gbOutputStream", QString());
        edtScramblerOutputStream = qamMulEdit(gbOutputStream, "edtScramblerOutputStream", QString());
        edtScramblerOutputStream->setMaxLength(6);
        connect(edtScramblerOutputStream, &QLineEdit::textEdited, this, [this] { m_bitrateFrom->Filled(outChUnit()); });
        auto *rateLayout = new QHBoxLayout(gbOutputStream);
        rateLayout->addWidget(new QLabel(QStringLiteral("Output Bitrate"), gbOutputStream));
        rateLayout->addWidget(edtScramblerOutputStream);
        rateLayout->addWidget(new QLabel(QStringLiteral("Mbps"), gbOutputStream));
        GroupBox3 = qamMulGroup(tabParams, "GroupBox3", QString());
        auto *serviceLayout = new QGridLayout(GroupBox3);
        const auto ipEdit = [this, serviceLayout](const char *panel, const char *name, const QString &caption, int row) {
            auto *holder = new QWidget(GroupBox3);
            holder->setObjectName(QLatin1String(panel));
            auto *holderLayout = new QHBoxLayout(holder);
            holderLayout->setContentsMargins(0, 0, 0, 0);
            auto *edit = new TIPEdit(holder);
            edit->setObjectName(QLatin1String(name));
            holderLayout->addWidget(edit);
            serviceLayout->addWidget(new QLabel(caption, GroupBox3), row, 0);
            serviceLayout->addWidget(holder, row, 1, 1, 6);
            return edit;
        };
        edtService_ip = ipEdit("pnlService_ip", "edtService_ip", QStringLiteral("Service IP"), 0);
        edtMask = ipEdit("pnlMask", "edtMask", QStringLiteral("Mask"), 1);
        edtGateway = ipEdit("pnlGateway", "edtGateway", QStringLiteral("Gateway"), 2);
        serviceLayout->addWidget(new QLabel(QStringLiteral("Physical Address"), GroupBox3), 3, 0);
        std::array<QLineEdit *, 6> macs{};
        for (int i = 0; i < 6; ++i) {
            const QByteArray name = "edtMac" + QByteArray::number(i + 1);
            macs[size_t(i)] = qamMulEdit(GroupBox3, name.constData(), QStringLiteral("FF"));
            macs[size_t(i)]->setMaxLength(2);
            TKeyPress_Value16_Limit::instance().Bind(macs[size_t(i)]);
            serviceLayout->addWidget(macs[size_t(i)], 3, i + 1);
        }
        InitMacEdits(edtMacs, macs[0], macs[1], macs[2], macs[3], macs[4], macs[5]);
        layout->addWidget(gbOutputStream, 4, 0);
        layout->addWidget(GroupBox3, 4, 1);
        m_bitrate = std::make_unique<TBlockBinder>(gbOutputStream, panels::kMuxOutputBitrateLayout);
        m_bitrate->Bind();
        m_service = std::make_unique<TBlockBinder>(GroupBox3, panels::kMuxServiceBlockLayout);
        m_service->Bind();
        m_serviceKept = QByteArray(panels::kMuxServiceBlockLayout.size, '\0');
    }
}

// ---- NIT -----------------------------------------------------------------------------------------

TfmNIT *TfmQamMul::nitFrame()
{
    if (m_nit)
        return m_nit;
    m_nit = new TfmNIT(tabNit);
    m_nit->setObjectName(QStringLiteral("fmNIT1"));
    m_nit->rbToCh1->hide();
    m_nit->rbToCh2->hide();
    m_nit->InitTexts();
    m_nit->setSendHandler([this] { fmNIT1btnSendClick(); });
    tabNit->layout()->addWidget(m_nit);
    // A NIT composed for one unit goes only to it: binding another forgets it.
    new TTypedNit(this, m_nit, [this] { return TUnitPart{ip(), port(), {}}; }, QStringLiteral("NIT"));
    return m_nit;
}

void TfmQamMul::fmNIT1btnSendClick()
{
    const QByteArray packets = nitFrame()->BuildNitPackets();
    if (packets.isEmpty())
        return; // the frame has said what is wrong
    QByteArray datagram;
    datagram.append(char(0x47));
    datagram.append(char(panels::kMuxNitSend));
    datagram.append(char(m_card));
    datagram.append(char(m_outCh));
    if (datagram.size() + packets.size() > kQamMulNitBufferSize) {
        ShowMessageBox(this,
                       QStringLiteral("The NIT is too big to send: %1 bytes of packets, at most %2.")
                           .arg(packets.size())
                           .arg(kQamMulNitBufferSize - datagram.size()),
                       QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    datagram += packets;
    // The reply must begin with 0x47 and the command.
    std::uint8_t reply[1024] = {};
    const bool ok = ExchangeOnce(ip(), port(), LinkBytes(QByteArrayView(datagram)), reply, kQamMulNitTimeoutMs,
                                 TReplyRule{LinkBytes(QByteArrayView(datagram)).first(2), 2})
                        .answered();
    ShowMessageBox(this, ok ? QStringLiteral("NIT Table send success") : QStringLiteral("NIT Table send failure"),
                   QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Information);
}

// ---- What the page declares of itself -------------------------------------------------------------
TUnitPart TfmQamMul::outChUnit() const
{
    return {ip(), port(), "card " + QByteArray::number(m_card) + " output " + QByteArray::number(m_outCh)};
}

void TfmQamMul::unsetSwitch(QRadioButton *first, QRadioButton *second)
{
    m_showingPidMapping = true;
    for (QRadioButton *radio : {first, second}) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
    m_showingPidMapping = false;
}

void TfmQamMul::declareDeviceControls()
{
    for (QObject *control : std::initializer_list<QObject *>{
             btnRefreashInput, btnRefreshOut, btnParse, btnGetParams, fmTransparentTransmit1->btnGetTransparentTransmitTable,
             btnInputSelectGet})
        if (control)
            DeclareControl(control, DeviceButtonRole::Reads);
    // Select, unselect and modify write program records of the lists read; the switches, the source
    // binding (Button1) and the pass-through entries are written by a press.
    // The hidden switch box sends only where it stands for the PID mapping switch; on the first
    // design it only shows the output mode read.
    DeclareControl(chkMul_, m_profile.firstDesign ? DeviceButtonRole::None : DeviceButtonRole::Writes);
    for (QObject *control : std::initializer_list<QObject *>{
             btnSel, btnUnSel, btnModifPrg, btnSetParams, Button1, fmTransparentTransmit1->btnAdd,
             fmTransparentTransmit1->btnModify, fmTransparentTransmit1->btnDel, btnAddIpAndPort, btnModifIp, btnDelIp,
             muiAddIpAndPort, muiModifIp, muiDel, chkIs_bat_channel, btnTvct, btnCvct, btnInputSelectSet})
        if (control)
            DeclareControl(control, DeviceButtonRole::Writes);
    // The first design sends its output mode from its radio buttons; its PID mapping switch goes with
    // the parameters. The other pages send the switch from its radio buttons.
    const std::array<QObject *, 2> switchRadios =
        m_profile.firstDesign ? std::array<QObject *, 2>{rbPassthrough, rbMultiplexing}
                              : std::array<QObject *, 2>{rbPidMap, rbPidNotMap};
    for (QObject *control : switchRadios)
        if (control)
            DeclareControl(control, DeviceButtonRole::Writes);
    // 0x4F: a pass-through choice and the time-out edit's exit write; 0x86: a source chosen for a
    // row the unit has no source for binds it.
    if (m_profile.ipInputs)
        for (QObject *control : std::initializer_list<QObject *>{cbMap_num, edtTimeout})
            DeclareControl(control, DeviceButtonRole::Writes);
    for (QObject *control : cbChSel)
        if (control)
            DeclareControl(control, DeviceButtonRole::Writes);
    // Clear deletes on the device only where the type says so; elsewhere it only empties the list.
    DeclareControl(fmTransparentTransmit1->btnClear,
                   m_profile.passClearDeletes ? DeviceButtonRole::Writes : DeviceButtonRole::None);

    // 'G' T command card [output channel] ...: the program lists and their maps, the pass-through list
    // of an input, the switches, the source binding, the selection flag of a program, and the parse of
    // an input (it asks the device to read its input again and carries no setting).
    const char t = char(m_profile.exchange.type);
    const int in = m_profile.exchange.inputsPerOutCh ? 1 : 0;
    const auto header = [t](std::uint8_t command) { return QByteArray("\x47", 1) + t + char(command); };
    DeclareReadRequests(this, {{header(panels::kMuxOutCount), 5},
                               {header(panels::kMuxOutRecord), 6},
                               {header(panels::kMuxInCount), 5 + in},
                               {header(panels::kMuxInRecord), 6 + in},
                               {header(panels::kMuxOutMap), 6 + in},
                               {header(panels::kMuxParse), 5 + in},
                               {header(panels::kMuxPassGet), 6},
                               {header(panels::kMuxPidMapGet), 5},
                               {header(panels::kMuxOutModeGet), 5},
                               {header(panels::kMuxBindingGet), 5},
                               {header(panels::kMuxPrgSelected), 7}});
    // 0x4A: the multiplexing mode and EIT switch of an output channel, the EIT progress of the card;
    // 0x4D: the output bitrate of an output channel, the service address (01, output channel).
    if (m_profile.modeAndEit)
        DeclareReadRequests(this, {{header(0x2F), 5}, {header(0x67), 5}, {header(0x68), 4}});
    if (m_profile.bitrateAndService)
        DeclareReadRequests(this, {{header(0x30), 4}, {header(0x27), 5}});
    if (!m_profile.ipInputs)
        return;
    // 0x4F: the IP inputs (count, entry, status), the output line, the input selection, the virtual
    // channel tables and the output settings of an output channel.
    DeclareReadRequests(this, {{header(panels::kD4FIpInputCount), 5},
                               {header(panels::kD4FIpInputEntry), 6},
                               {header(panels::kD4FIpInputStatus), 6},
                               {header(panels::kD4FOutputLine), 5},
                               {header(panels::kD4FInputSelectGet), 5},
                               {header(panels::kD4FTvctGet), 5},
                               {header(panels::kD4FCvctGet), 5}});
    for (const panels::TD4FOutputSetting &setting : panels::D4FOutputSettings())
        if (setting.shape != panels::D4FSettingShape::Byte3)
            DeclareReadRequests(this, {{header(setting.readCmd), 5}});
}

} // namespace orvik
