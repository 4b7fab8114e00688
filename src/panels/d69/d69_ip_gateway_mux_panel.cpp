/*
 * Builds the tabbed panel of one multiplexer unit and turns its button clicks into requests that
 * start with 47 69. The constructor makes the widgets, bindings and kept items, and InitUI later
 * adds the texts and creates m_mul, so code that can run between the two tests m_mul first. PID
 * mapping and the pass-through tables count as known only for the unit they were filled for, and
 * their Set handlers go through RequireFilled before they send. Pass-through rows travel from the
 * device into m_passTables and the list, through the check in EditD69PassItem, and back as one
 * write per channel. Reads and writes of those tables run as device jobs, while PID mapping and
 * the NIT use a single direct exchange.
 */
#include "panels/d69/d69_ip_gateway_mux_panel.h"
#include "editors/nit/typed_nit.h"

#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/base/dev_mange.h"
#include "panels/ipgw/ip_gateway_mul.h"
#include "panels/ipgw/ip_gateway_pages.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

constexpr int kD69ShortTimeoutMs = 200;
// This wait applies to each channel's table separately, so a full read from a slow unit can last
// up to kD69PassChannels times as long.
constexpr int kD69PassReadTimeoutMs = 1000;
constexpr int kD69NitTimeoutMs = 500;

// QByteArray stores char while the transport takes std::uint8_t, so the pointer is cast and the
// byte count goes beside it. Zero bytes inside the array therefore count as data and do not end
// the block.
ConstBytes d69Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

void d69Warn(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QStringLiteral("IP GateWay Mux"), QMessageBox::Ok, QMessageBox::Warning);
}

// Sends a short request into a buffer that also takes the reply; the reply length or -1.
int d69Exchange(const QString &ip, int port, const QByteArray &request, std::span<std::uint8_t> buffer,
                int timeoutMs)
{
    // Clearing first keeps old buffer content from passing for part of a reply. The caller must
    // bring a buffer at least as long as the request, because the copy below does not compare the
    // two sizes.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t(0));
    std::copy(request.begin(), request.end(), buffer.begin());
    // The request length goes separately because the span covers the whole buffer: a 4-byte
    // request in a 1024-byte buffer sends 4 bytes and leaves all 1024 as room for the reply.
    return SendRequest(ip, port, buffer, int(request.size()), timeoutMs);
}

} // namespace

// Only the digits are upper-cased, since toUpper applies to the number before it is joined to the
// prefix. PID 33 becomes "0x0021" and PID 8191 becomes "0x1FFF". The item's output channel is not
// shown in the row.
void ShowD69PassItem(QTreeWidgetItem *row, const TTransparentTransmitItem &item)
{
    row->setText(0, QString::number(item.inputChannel));
    row->setText(1, QStringLiteral("0x") + QStringLiteral("%1").arg(item.oldPid, 4, 16, QLatin1Char('0')).toUpper());
    row->setText(2, QStringLiteral("0x") + QStringLiteral("%1").arg(item.newPid, 4, 16, QLatin1Char('0')).toUpper());
}

// The order in which tabs are added here is a contract with InitUI, which titles them by index: 0
// mux, 1 IP settings, 2 remote parameters, 3 pass-through, 4 monitor, 5 NIT. A tab inserted in
// between shifts the later indexes, so both places have to change together.
TfmD69::TfmD69(QWidget *owner) : TIpGatewayPanel(panels::D69Profile(), true, owner)
{
    setObjectName(QStringLiteral("TfmD69"));

    tabMul = new TIpGatewayMuxPage({true, true, false, false}, pgcMain);
    pgcMain->addTab(tabMul, QString());
    pgcMain->addTab(makeIpSettingsPage(), QString());

    // Remote parameters: four groups over one block, each with its Get and Set, and PID mapping.
    tbsRemoteParameters = Named(new QWidget(pgcMain), "tbsRemoteParameters");
    auto *remoteGrid = new QGridLayout(tbsRemoteParameters);
    auto *gbPidMapping = Named(new QGroupBox(tbsRemoteParameters), "gbPidMapping");
    auto *mapLayout = new QVBoxLayout(gbPidMapping);
    rbPidMap = Named(new QRadioButton(gbPidMapping), "rbPidMap");
    rbPidNotMap = Named(new QRadioButton(gbPidMapping), "rbPidNotMap");
    rbPidMap->setChecked(true);
    mapLayout->addWidget(rbPidMap);
    mapLayout->addWidget(rbPidNotMap);
    btnPidMappingGet = Named(new QPushButton(tbsRemoteParameters), "btnPidMappingGet");
    btnPidMappingSet = Named(new QPushButton(tbsRemoteParameters), "btnPidMappingSet");
    remoteGrid->addWidget(gbPidMapping, 0, 0);
    remoteGrid->addWidget(btnPidMappingGet, 0, 1);
    remoteGrid->addWidget(btnPidMappingSet, 0, 2);

    auto *gbBitRate = Named(new QGroupBox(tbsRemoteParameters), "gbBitRate");
    auto *rateLayout = new QHBoxLayout(gbBitRate);
    edtOutput_stream = Named(new QLineEdit(gbBitRate), "edtOutput_stream");
    edtOutput_stream->setMaxLength(7);
    rateLayout->addWidget(new QLabel(QStringLiteral("Output"), gbBitRate));
    rateLayout->addWidget(edtOutput_stream);
    rateLayout->addWidget(new QLabel(QStringLiteral("Mbps"), gbBitRate));
    auto *gbTS_IDA = Named(new QGroupBox(tbsRemoteParameters), "gbTS_IDA");
    auto *idLayout = new QHBoxLayout(gbTS_IDA);
    edtStreamId = Named(new QLineEdit(gbTS_IDA), "edtStreamId");
    edtStreamId->setMaxLength(5);
    idLayout->addWidget(new QLabel(QStringLiteral("TS ID"), gbTS_IDA));
    idLayout->addWidget(edtStreamId);
    gbSDT_InsertA = Named(new RadioGroup(tbsRemoteParameters), "gbSDT_InsertA");
    rgChaNitInsert = Named(new RadioGroup(tbsRemoteParameters), "rgChaNitInsert");
    // The three arrays run in parallel: index i ties a Get button, a Set button and a group box
    // together. They land on grid row i + 1 because row 0 holds PID mapping; for i = 2 the SDT
    // buttons stand beside gbSDT_InsertA on row 3.
    const char *getNames[] = {"btnGetOutputStream", "btnGetStreamId", "btnSdtInsertGet", "btnNitInsertGet"};
    const char *setNames[] = {"btnSetOutputStream", "btnSetStreamId", "btnSdtInsertSet", "btnNitInsertSet"};
    QWidget *groups[] = {gbBitRate, gbTS_IDA, gbSDT_InsertA, rgChaNitInsert};
    for (int i = 0; i < 4; ++i) {
        remoteGet[std::size_t(i)] = Named(new QPushButton(tbsRemoteParameters), getNames[i]);
        remoteSet[std::size_t(i)] = Named(new QPushButton(tbsRemoteParameters), setNames[i]);
        remoteGrid->addWidget(groups[i], i + 1, 0);
        remoteGrid->addWidget(remoteGet[std::size_t(i)], i + 1, 1);
        remoteGrid->addWidget(remoteSet[std::size_t(i)], i + 1, 2);
    }
    // The last group (i = 3) sits on row 4, so row 5 is empty. Giving it the stretch lets it take
    // the spare height and keeps the groups together at the top.
    remoteGrid->setRowStretch(5, 1);
    pgcMain->addTab(tbsRemoteParameters, QString());

    fmTransparentTransmit1 = Named(new TfmTransparentTransmit(pgcMain), "fmTransparentTransmit1");
    pgcMain->addTab(fmTransparentTransmit1, QString());
    pgcMain->addTab(makeMonitorPage(), QString());
    fmNIT1 = Named(new TfmNIT(pgcMain), "fmNIT1");
    pgcMain->addTab(fmNIT1, QString());
    // A NIT composed for one unit goes only to it: binding another forgets it.
    new TTypedNit(this, fmNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT"));

    // The address and port are passed as functions, not values, so the binding can ask for the
    // current ones after the panel has been given another device.
    m_remote = new TBlockBinding(this, panels::kD69RemoteLayout, panels::D69RemoteRequests(),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    // The four Get buttons all make the same call, and so do the four Sets below. No group is
    // passed along, so a click works on the binding as a whole and not just on the row it stands
    // in.
    for (QPushButton *button : remoteGet)
        connect(button, &QPushButton::clicked, this, [this] { m_remote->Get(); });
    for (QPushButton *button : remoteSet)
        connect(button, &QPushButton::clicked, this, [this] { GuardConversion([this] { m_remote->Set(); }, this); });
    connect(btnPidMappingGet, &QPushButton::clicked, this, &TfmD69::btnPidMappingGetClick);
    connect(btnPidMappingSet, &QPushButton::clicked, this, &TfmD69::btnPidMappingSetClick);

    connect(fmTransparentTransmit1->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmD69::btnGetTransparentTransmitTableClick);
    connect(fmTransparentTransmit1->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmD69::btnSetTransparentTransmitTableClick);
    // A button emits pressed before clicked, so m_passAdding is already right when work started by
    // the click runs. EditD69PassItem reads it to tell a new row from a changed one.
    connect(fmTransparentTransmit1->btnAdd, &QPushButton::pressed, this, [this] { m_passAdding = true; });
    connect(fmTransparentTransmit1->btnModify, &QPushButton::pressed, this, [this] { m_passAdding = false; });
    fmNIT1->setSendHandler([this] { fmNIT1btnSendClick(); });

    for (QPushButton *get : remoteGet)
        DeclareControl(get, DeviceButtonRole::Reads);
    for (QPushButton *set : remoteSet)
        DeclareControl(set, DeviceButtonRole::Writes);
    DeclareControl(btnPidMappingGet, DeviceButtonRole::Reads);
    DeclareControl(btnPidMappingSet, DeviceButtonRole::Writes);
    DeclareControl(fmTransparentTransmit1->btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(fmTransparentTransmit1->btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    // Select, Cancel and Modify write the program records of the output they change.
    for (QPushButton *set : {tabMul->btnSelectPrg, tabMul->btnUnSelect, tabMul->btnModifPrg})
        DeclareControl(set, DeviceButtonRole::Writes);
    // The pass-through tables are read per input (47 69 10 <input>), the output lists per output
    // (47 69 06 <output> 00), an input's programs after a new parse (47 69 03 <input>) or as they are
    // (47 69 04 <input>); Select and Cancel read an input's flags (47 69 13 <input>) and Cancel finds the
    // input program of an output program (47 69 15 <output> <program>) before they write.
    DeclareReadRequests(this, {{QByteArray("\x47\x69\x10", 3), 4},
                               {QByteArray("\x47\x69\x06", 3), 5},
                               {QByteArray("\x47\x69\x03", 3), 4},
                               {QByteArray("\x47\x69\x04", 3), 4},
                               {QByteArray("\x47\x69\x13", 3), 4},
                               {QByteArray("\x47\x69\x15", 3), 5}});
    // The PID mapping Set carries the operator's choice alone: a radio clicked is his for the bound
    // unit, read or not.
    m_pidMapping = new TKeptItem(this, QStringLiteral("Pid Mapping"), [this] {
        // setChecked from code emits no clicked signal, so this reset is not mistaken for the
        // operator's choice and does not mark the item as filled again.
        rbPidMap->setChecked(true);
        m_pidMappingRead = 0; // a radio clicked for the next unit sends its 1 or 0
    });
    for (QRadioButton *radio : {rbPidMap, rbPidNotMap})
        connect(radio, &QRadioButton::clicked, this, [this] { m_pidMapping->Filled(BoundUnit()); });

    // The program lists and the pass-through tables belong to the device they were read from.
    m_passKnown = new TKeptItem(this, QStringLiteral("pass-through list"), [this] {
        // m_mul does not exist until InitUI has run; before that only the tables and the list need
        // clearing. Afterwards the trees are rebuilt too, so that no program of the former unit
        // stays visible.
        if (m_mul) {
            m_mul->Forget();
            buildTrees();
        }
        m_passTables = {};
        fmTransparentTransmit1->lvTransparentTransmit->clear();
    });

    // The dialog is created at the first use and then reused, with this panel as its parent. Texts
    // are renewed at each opening, and the panel's own settings come after InitTexts so that it
    // cannot overwrite them. The output fields are disabled, so the operator cannot type an output
    // channel here.
    passEntryDialog = [this](TTransparentTransmitItem &item) {
        if (!m_passDialog)
            m_passDialog = new TfrmTransparentTransmitTpl(this);
        m_passDialog->InitTexts();
        m_passDialog->lblOutput->setEnabled(false);
        m_passDialog->edtOutChId->setEnabled(false);
        m_passDialog->lblInputRange->setText(QStringLiteral("1..8"));
        return m_passDialog->Execute(item);
    };
}

// Defined here and not in the header because destroying the unique_ptr needs the complete TD69Mul,
// which the header only forward-declares.
TfmD69::~TfmD69() = default;

// The mux buttons are connected here and not in the constructor because their handlers use m_mul
// without testing it, and this method is what creates it.
void TfmD69::InitUI()
{
    pgcMain->setTabText(0, Text(TextId::Mux));
    pgcMain->setTabText(1, QStringLiteral("IP Setting"));
    pgcMain->setTabText(2, QStringLiteral("Remote Parameters"));
    pgcMain->setTabText(3, QStringLiteral("Transparent"));
    pgcMain->setTabText(4, Text(TextId::RealtimeMonitor));
    pgcMain->setTabText(5, QStringLiteral("Nit Parameters"));

    tabMul->InitUI();
    ipSettings->InitUI(true);
    monitor->InitMonitorChart();

    // The constructor keeps no member for this box or for gbBitRate, so they are found by object
    // name. The names must match those given there: findChild returns null for an unknown name,
    // and the result is used at once.
    findChild<QGroupBox *>(QStringLiteral("gbPidMapping"))->setTitle(QStringLiteral("Pid Mapping"));
    rbPidMap->setText(QStringLiteral("Yes"));
    rbPidNotMap->setText(QStringLiteral("No"));
    findChild<QGroupBox *>(QStringLiteral("gbBitRate"))->setTitle(QStringLiteral("Bit Rate "));
    gbSDT_InsertA->setTitle(QStringLiteral("SDT Insertion"));
    rgChaNitInsert->setTitle(QStringLiteral("NIT Insertion"));
    for (QPushButton *button : remoteGet)
        button->setText(Text(TextId::Get));
    for (QPushButton *button : remoteSet)
        button->setText(Text(TextId::Set));
    btnPidMappingGet->setText(Text(TextId::Get));
    btnPidMappingSet->setText(Text(TextId::Set));
    m_remote->binder().Bind();

    fmTransparentTransmit1->InitTexts();
    fmTransparentTransmit1->OnShowItem = &ShowD69PassItem;
    fmTransparentTransmit1->OnEditItem = [this](TTransparentTransmitItem &item) { return EditD69PassItem(item); };
    fmNIT1->InitTexts();

    // The trees get their channel nodes before TD69Mul receives the two widgets, and the address
    // is set before the buttons below are connected, so no click can start a request without one.
    buildTrees();
    m_mul = std::make_unique<TD69Mul>(tabMul->tvInputProgram, tabMul->tvOut1Program);
    m_mul->SetAddress(GetDeviceIp(), GetDevicePort());
    connect(tabMul->btnRefreshInput, &QPushButton::clicked, this, [this] {
        // The refresh concerns the input channel of the selected node. A number of 0 or less is
        // taken as no channel, and nothing is read.
        const int n = ChNumberOfNode(tabMul->tvInputProgram->currentItem());
        if (n > 0)
            m_mul->RefreshInput(true, n);
    });
    connect(tabMul->btnRefreshOut, &QPushButton::clicked, this, [this] { m_mul->RefreshOutputs(); });
    connect(tabMul->btnSelectPrg, &QPushButton::clicked, this, [this] { m_mul->SelectProgram(); });
    connect(tabMul->btnUnSelect, &QPushButton::clicked, this, [this] { m_mul->UnselectProgram(); });
    connect(tabMul->btnModifPrg, &QPushButton::clicked, this, [this] { m_mul->ModifyProgram(); });
    pgcMain->setCurrentWidget(tabMul);
}

// Gives the input tree thirteen nodes, IP CH 1 to 12 followed by ASI CH1 in thirteenth place, and
// the output tree twelve. It runs from InitUI and again whenever the pass-through item is reset.
void TfmD69::buildTrees()
{
    TIpGatewayMuxPage::BuildTree(tabMul->tvInputProgram, Text(TextId::InputProgramInformation),
                                 TIpGatewayMuxPage::ChannelTexts(QStringLiteral("IP CH"), 1, 12)
                                     + QStringList{QStringLiteral("ASI CH1")});
    TIpGatewayMuxPage::BuildTree(tabMul->tvOut1Program, Text(TextId::OutputProgramInformation),
                                 TIpGatewayMuxPage::ChannelTexts(Text(TextId::Ch), 1, 12));
}

void TfmD69::SetActive(bool active)
{
    // The base call comes first, and the test below asks IsActive instead of the parameter, so the
    // state the base has settled on decides whether anything is read. The two Get clicks are then
    // handed over as one sequence, in this order.
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline()) {
        RunStepsAsOneRequest({[this] { ipSettings->btnGetIps->click(); },
                              [this] { ipSettings->service->btnGet->click(); }});
    }
}

void TfmD69::AddressChanged(bool changed)
{
    // Handlers in this class ask for the address when they send, but TD69Mul is told it, so it has
    // to be updated here. That happens whatever the value of changed, once InitUI has created the
    // object.
    TIpGatewayPanel::AddressChanged(changed);
    if (m_mul)
        m_mul->SetAddress(GetDeviceIp(), GetDevicePort());
}

void TfmD69::FactorySetting() {}

// The fourth byte of the reply holds the state, so a reply of three bytes or fewer, or the -1 of a
// failed exchange, changes nothing. A 1 selects rbPidMap and every other value rbPidNotMap. The
// raw byte is kept in m_pidMappingRead because the two buttons alone could not give back a value
// such as 5.
void TfmD69::btnPidMappingGetClick()
{
    std::array<std::uint8_t, 2048> buffer{};
    const int length = d69Exchange(GetDeviceIp(), GetDevicePort(), QByteArray("\x47\x69\x07", 3), buffer,
                                   kD69ShortTimeoutMs);
    if (length <= 3)
        return; // no answer: the group stays as it was
    m_pidMappingRead = buffer[3];
    (buffer[3] == 1 ? rbPidMap : rbPidNotMap)->setChecked(true);
    // The setChecked above emits no clicked signal, so the item has to be marked as filled
    // explicitly; otherwise a Set after this Get would still be treated as having no value.
    m_pidMapping->Filled(BoundUnit());
    NoteDeviceRead();
}

void TfmD69::btnPidMappingSetClick()
{
    // The requirement is met by a Get from the bound unit or by a click on either radio button.
    // When it is not met the result is false, and nothing is sent.
    const bool filled = GuardConversion(
        [this] {
            RequireFilled({m_pidMapping}, BoundUnit(), btnPidMappingSet, QStringLiteral("Remote Parameters"));
        },
        this);
    if (!filled)
        return;
    std::array<std::uint8_t, 2048> buffer{};
    // One value byte follows the three request bytes. After a read of 5 the panel shows "No":
    // leaving it there sends 5 again, while choosing "Yes" sends 1.
    QByteArray request("\x47\x69\x08", 3);
    // The pair left as the read showed it (only 1 shows "map") sends the byte read.
    request.append(char(TwoStateValue(rbPidMap->isChecked(), m_pidMappingRead == 1, m_pidMappingRead)));
    d69Exchange(GetDeviceIp(), GetDevicePort(), request, buffer, kD69ShortTimeoutMs);
}

// Works on a copy and assigns it to item only after the dialog was accepted and the row passed the
// check against the list. A cancel or a refusal returns false and leaves the caller's row as it
// was.
bool TfmD69::EditD69PassItem(TTransparentTransmitItem &item)
{
    TTransparentTransmitItem edited = item;
    if (!passEntryDialog || !passEntryDialog(edited))
        return false;
    const QList<TTransparentTransmitItem> items = fmTransparentTransmit1->Items();
    // The value -1 means that no existing row is replaced, as for Add or when nothing is selected.
    // For a change, the zero-based index tells the check which row the edited one will take the
    // place of; the third row gives 2.
    int replacing = -1;
    if (!m_passAdding) {
        QTreeWidgetItem *selected = fmTransparentTransmit1->selectedRow();
        replacing = selected ? fmTransparentTransmit1->lvTransparentTransmit->indexOfTopLevelItem(selected) : -1;
    }
    const QString refusal = panels::D69PassRowRefusal(items, edited, replacing);
    if (!refusal.isEmpty()) {
        d69Warn(this, refusal);
        return false;
    }
    item = edited;
    return true;
}

void TfmD69::btnGetTransparentTransmitTableClick()
{
    // Every channel is read before the list changes: a silent channel leaves the list as it was. A
    // table a channel, each waiting for its answer: a job with a step a channel, whose work holds only
    // the address; the tables are taken once the job is Done (a Cancel keeps the list too).
    struct Reads
    {
        // Channel n is stored at index n - 1, the same layout as m_passTables, so the whole array
        // can be taken over in one assignment.
        std::array<TPidPairList, 13> tables{};
        int failed = 0; // the first channel whose table could not be read; 0: none
    };
    const TDeviceJobResult<Reads> reads = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the pass-through tables"),
        [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &job) {
            Reads got;
            // Cancelled is asked before each channel, so a cancel takes effect between two
            // requests and not in the middle of one.
            for (int n = 1; n <= panels::kD69PassChannels && !job.Cancelled(); ++n) {
                job.Step(n - 1, panels::kD69PassChannels);
                std::array<std::uint8_t, 1024> buffer{};
                QByteArray request("\x47\x69\x10", 3);
                request.append(char(n));
                const int length = d69Exchange(ip, port, request, buffer, kD69PassReadTimeoutMs);
                // The reply has a 4-byte header followed by the table. Exactly 4 bytes is a valid
                // empty table, and fewer, including -1, is a failure. Anything longer must parse:
                // a 10-byte reply hands the 6 bytes after the header to ParsePidTripleBlock.
                const bool parsed = length == 4
                                    || (length > 4
                                        && ParsePidTripleBlock(std::span<const std::uint8_t>(buffer.data() + 4,
                                                                                             std::size_t(length - 4)),
                                                               got.tables[std::size_t(n - 1)]));
                if (!parsed) {
                    got.failed = n;
                    break;
                }
            }
            return got;
        });
    if (!reads)
        return;
    if (reads->failed != 0) {
        d69Warn(this, QStringLiteral("The pass-through table of input channel %1 could not be read; the list "
                                     "was left as it was.")
                          .arg(reads->failed));
        return;
    }
    const std::array<TPidPairList, 13> &tables = reads->tables;
    m_passTables = tables;
    // From here the tables count as read from the bound unit, which is the condition
    // btnSetTransparentTransmitTableClick requires before it writes.
    m_passKnown->Filled(BoundUnit());
    NoteDeviceRead();
    QTreeWidget *list = fmTransparentTransmit1->lvTransparentTransmit;
    list->clear();
    // Rows appear in channel order and, within a channel, in table order. The input channel comes
    // from the table's position and the output channel from the entry's tag: an entry in
    // m_passTables[2] with tag 4 becomes a row with input 3 and output 4.
    for (int n = 1; n <= panels::kD69PassChannels; ++n) {
        const TPidPairList &table = m_passTables[std::size_t(n - 1)];
        for (std::uint32_t k = 0; k < table.count; ++k) {
            const TPidPair &pair = table.entries[k];
            TTransparentTransmitItem item;
            item.inputChannel = std::uint8_t(n);
            item.outputChannel = pair.tag;
            item.oldPid = pair.first;
            item.newPid = pair.second;
            fmTransparentTransmit1->AddItem(item);
        }
    }
}

void TfmD69::btnSetTransparentTransmitTableClick()
{
    // The Set replaces every table of the unit: it goes out only once they were read from it.
    if (!GuardConversion(
            [this] {
                RequireFilled({m_passKnown}, BoundUnit(), fmTransparentTransmit1->btnSetTransparentTransmitTable,
                              QStringLiteral("Transparent"));
            },
            this))
        return;
    // All tables are built and checked before the first write, so a refused row stops the Set
    // while the unit still holds its old tables complete.
    const panels::TD69PassTables built = panels::BuildD69PassTables(fmTransparentTransmit1->Items());
    if (!built.refusal.isEmpty()) {
        d69Warn(this, built.refusal);
        return;
    }
    // Channel by channel, each only once the one before was echoed; a table is kept as the unit's only
    // once it went.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    TWriteSteps steps;
    for (int n = 1; n <= panels::kD69PassChannels; ++n) {
        // The steps run after this loop has moved on, so each captures its own copy of the table
        // and the request. Every channel gets a step, even one without rows; otherwise rows
        // deleted from the list would stay in the unit.
        const TPidPairList table = built.tables[std::size_t(n - 1)];
        const QByteArray request = panels::D69PassTableWrite(n, table);
        steps.push_back({QStringLiteral("pass-through table of input channel %1").arg(n),
                         [ip, port, request] {
                             // The first 5 bytes of the request go as the header and the rest as
                             // data, so 17 bytes split into 5 and 12. The arrays made by left and
                             // mid live until the call returns, which keeps the pointers taken
                             // from them valid.
                             return SendHeaderAndDataEcho(ip, port, d69Bytes(request.left(5)), d69Bytes(request.mid(5)));
                         },
                         [this, n, table] { m_passTables[std::size_t(n - 1)] = table; }});
    }
    // A table a channel, each waiting for its echo: a job with the progress form and Cancel.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the pass-through tables"),
                              {ip, port, QString(), QStringLiteral("part of the tables")}, steps,
                              QStringLiteral("Transparent"));
}

void TfmD69::fmNIT1btnSendClick()
{
    const QByteArray packets = fmNIT1->BuildNitPackets();
    if (packets.isEmpty())
        return; // the frame has said why
    QString refusal;
    // An empty result means that the packets cannot be sent as one datagram; refusal then holds
    // the text for the operator, and nothing goes out.
    const std::optional<QByteArray> datagram = panels::D69NitDatagram(packets, &refusal);
    if (!datagram) {
        d69Warn(this, refusal);
        return;
    }
    // The same buffer carries the request and the reply, so it takes the larger of the two needs:
    // a 200-byte datagram gets 2048 bytes, a 3000-byte one gets 3000.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(qMax<qsizetype>(datagram->size(), 2048)));
    d69Exchange(GetDeviceIp(), GetDevicePort(), *datagram, buffer, kD69NitTimeoutMs);
}

TfmDev *CreateTfmD69(QWidget *owner)
{
    return new TfmD69(owner);
}

} // namespace orvik
