/*
 * Shows and edits a tuner gateway's parameters, with an input and an output tab per channel, and
 * polls its lamps and signal gauges. The constructor builds the widgets and the block bindings;
 * InitUI must follow, because it creates the channel frames that Get, Set and the poll use. Get
 * reads three blocks and the packet modes in one job and fills the controls; Set merges the
 * controls into what was read and writes everything back in turn. m_kinds and m_packetModes carry
 * channel values from Get to Set. The poll shows the parameter block through a binding of its own,
 * leaving edits alone.
 */
#include "panels/da2/da2_tuner_gateway_panel.h"

#include "panels/core/da2_blocks.h"
#include "panels/da2/da2_output_param_frame.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/block_set.h"
#include "toolbox/widgets/control_arrays.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <vector>

namespace orvik {

using namespace panels;

namespace {

// Lamp names of channels 1 to 8: six tuners, then the two ASI inputs.
constexpr const char *kDA2LockLampNames[kDA2Channels] = {"shaTuner1", "shaTuner2", "shaTuner3", "shaTuner4",
                                                         "shaTuner5", "shaTuner6", "shaASI1",   "shaASI2"};
constexpr const char *kDA2OverflowLampNames[kDA2Channels] = {
    "shaTuner1Overflow", "shaTuner2Overflow", "shaTuner3Overflow", "shaTuner4Overflow",
    "shaTuner5Overflow", "shaTuner6Overflow", "shaASI1Overflow",   "shaASI2Overflow"};

const QByteArray kDA2PacketModesRequest("\x47\xA2\x08", 3);
const QByteArray kDA2PacketModesHeader("\x47\xA2\x07", 3);

ConstBytes da2Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// The non-const data() detaches a shared QByteArray first, so writing through the result does not
// alter other copies. Resizing the array afterwards would leave the pointer stale.
MutableBytes da2Mutable(QByteArray &bytes)
{
    return {reinterpret_cast<std::uint8_t *>(bytes.data()), std::size_t(bytes.size())};
}

// An IP edit that fills a panel of its own, as the page lays its addresses out.
TIPEdit *da2IpEdit(QWidget *parent, const char *panelName, const char *editName)
{
    auto *panel = MakeNamed<QWidget>(parent, panelName);
    auto *edit = MakeNamed<TIPEdit>(panel, editName);
    auto *fill = new QHBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(edit);
    return edit;
}

// Channels count from 0 in the code and from 1 on screen: channel 0 gives "Channel 1".
QString da2ChannelCaption(int channel)
{
    return QStringLiteral("Channel %1").arg(channel + 1);
}

// What one status poll brings from the device: the feature record and the parameter block.
struct TDA2PollAnswer
{
    // Each read has its own flag, since one can fail while the other brings a usable answer.
    bool featuresOk = false;
    TDevFeatures features;
    bool statusOk = false;
    QByteArray status;
};

} // namespace

// The busy flag sits behind a shared pointer, so a copy held by a running poll stays valid even if
// the panel is destroyed meanwhile.
TfmDA2::TfmDA2(QWidget *owner)
    : TfmDev(owner), m_pollBusy(std::make_shared<bool>(false))
{
    setObjectName(QStringLiteral("TfmDA2"));
    FDevType = kDA2DeviceType;

    auto *buttons = new QHBoxLayout;
    btnGet = MakeNamed<QPushButton>(this, "btnGet");
    btnSet = MakeNamed<QPushButton>(this, "btnSet");
    btnGet->setText(QStringLiteral("Get"));
    btnSet->setText(QStringLiteral("Set"));
    btnSet->setEnabled(false); // shows whether the parameter block was read from the bound device
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    // What was read belongs to the device that was bound; the Set checks the blocks' own records.
    new TKeptState(this, [this] {
        // Set copies the kinds into the block it writes, so kinds from one unit must not survive
        // into another. The button stays off until Get has read the parameter block again.
        m_kinds = {};
        btnSet->setEnabled(false);
    });
    // The packet modes are read apart (47 A2 08) and go back in their own write (47 A2 07).
    m_modesRead = new TKeptItem(this, QStringLiteral("packet modes"), [this] {
        // The output frames are null until InitUI creates them, and this callback may run earlier,
        // hence the check in the loop.
        m_packetModes = {};
        for (TfmOutput_param *output : outputs)
            if (output)
                output->ShowMode(0);
    });
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();

    pgc = MakeNamed<QTabWidget>(this, "pgc");
    tabParameters = MakeNamed<QWidget>(pgc, "tabParameters");
    tabIn = MakeNamed<QWidget>(pgc, "tabIn");
    tabOut = MakeNamed<QWidget>(pgc, "tabOut");
    pgc->addTab(tabParameters, QStringLiteral("Parameters"));
    pgc->addTab(tabIn, QStringLiteral("In"));
    pgc->addTab(tabOut, QStringLiteral("Out"));

    pgcIn = MakeNamed<QTabWidget>(tabIn, "pgcIn");
    pgcOut = MakeNamed<QTabWidget>(tabOut, "pgcOut");
    for (int c = 0; c < kDA2Channels; ++c) {
        const auto i = std::size_t(c);
        tabInChannel[i] = MakeNamed<QWidget>(pgcIn, QStringLiteral("tabInChannel%1").arg(c + 1));
        tabOutChannel[i] = MakeNamed<QWidget>(pgcOut, QStringLiteral("tabOutChannel%1").arg(c + 1));
        pgcIn->addTab(tabInChannel[i], da2ChannelCaption(c));
        pgcOut->addTab(tabOutChannel[i], da2ChannelCaption(c));
    }
    (new QVBoxLayout(tabIn))->addWidget(pgcIn);
    (new QVBoxLayout(tabOut))->addWidget(pgcOut);
    buildParametersPage();

    auto *page = new QVBoxLayout(this);
    page->addLayout(buttons);
    page->addWidget(pgc, 1);

    // The bindings get getters instead of values, so they can ask for the address in force at the
    // time of use.
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    m_params = new TBlockBinding(this, kDA2ParamLayout, DA2ParamRequests(), address);
    // Uses the same requests as m_params with a different layout: one device block seen once as
    // editable fields and once as status.
    m_status = new TBlockBinding(this, kDA2StatusLayout, DA2ParamRequests(), address);
    m_sfn = new TBlockBinding(this, kDA2SfnLayout, DA2SfnRequests(), address);
    m_gateway = new TBlockBinding(this, kDA2GatewayLayout, DA2GatewayRequests(), address);
    connect(btnGet, &QPushButton::clicked, this, [this] { onGet(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { onSet(); });
}

TfmDA2::~TfmDA2() = default;

// Runs from the constructor and creates the network fields and lamps that InitUI later binds by
// layout. The SFN, mask and gateway labels stay blank until InitUI sets their texts.
void TfmDA2::buildParametersPage()
{
    auto *page = new QVBoxLayout(tabParameters);

    auto *network = MakeNamed<QGroupBox>(tabParameters, "gbNetwork");
    auto *grid = new QGridLayout(network);
    grid->addWidget(new QLabel(QStringLiteral("MAC"), network), 0, 0);
    auto *macRow = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        auto *edit = MakeNamed<QLineEdit>(network, QStringLiteral("edtMacAddr%1").arg(i + 1));
        edit->setMaxLength(2);
        edit->setMaximumWidth(32);
        macRow->addWidget(edit);
        edtMac[std::size_t(i)] = edit;
    }
    macRow->addStretch();
    grid->addLayout(macRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Service IP"), network), 1, 0);
    ipServiceIP = da2IpEdit(network, "pnlServiceIP", "ipServiceIP");
    // The edit already sits in the layout of the panel made by da2IpEdit, so the grid takes that
    // panel, reached as the edit's parent.
    grid->addWidget(ipServiceIP->parentWidget(), 1, 1);
    lblGateway = MakeNamed<QLabel>(network, "lblGateway");
    ipGateway = da2IpEdit(network, "pnlGateway", "ipGateway");
    grid->addWidget(lblGateway, 2, 0);
    grid->addWidget(ipGateway->parentWidget(), 2, 1);
    lblMask = MakeNamed<QLabel>(network, "lblMask");
    ipMask = da2IpEdit(network, "pnlMask", "ipMask");
    grid->addWidget(lblMask, 3, 0);
    grid->addWidget(ipMask->parentWidget(), 3, 1);
    lblSFN = MakeNamed<QLabel>(network, "lblSFN");
    cbSFN = MakeNamed<QComboBox>(network, "cbSFN");
    grid->addWidget(lblSFN, 4, 0);
    grid->addWidget(cbSFN, 4, 1);
    grid->setColumnStretch(2, 1);
    page->addWidget(network);

    auto *status = MakeNamed<QGroupBox>(tabParameters, "gbStatus");
    auto *lamps = new QGridLayout(status);
    lamps->addWidget(new QLabel(QStringLiteral("Lock"), status), 0, 1);
    lamps->addWidget(new QLabel(QStringLiteral("Overflow"), status), 0, 2);
    // Row 0 holds the "Lock" and "Overflow" headings, so channel c goes to row c + 1.
    for (int c = 0; c < kDA2Channels; ++c) {
        const auto i = std::size_t(c);
        lblChannel[i] = MakeNamed<QLabel>(status, QStringLiteral("lblChannel%1").arg(c + 1));
        lblChannel[i]->setText(da2ChannelCaption(c));
        lockLamps[i] = MakeNamed<TYesNoShape>(status, kDA2LockLampNames[i]);
        overflowLamps[i] = MakeNamed<TYesNoShape>(status, kDA2OverflowLampNames[i]);
        for (TYesNoShape *lamp : {lockLamps[i], overflowLamps[i]}) {
            lamp->setFixedSize(16, 16);
            // Silver is the state before any status has been shown.
            lamp->setLamp(LampColour::Silver);
        }
        lamps->addWidget(lblChannel[i], c + 1, 0);
        lamps->addWidget(lockLamps[i], c + 1, 1);
        lamps->addWidget(overflowLamps[i], c + 1, 2);
    }
    lamps->setColumnStretch(3, 1);
    page->addWidget(status);
    page->addStretch();
}

// Creates the input and output frames of every channel, then binds the four layouts. Get, Set and
// the poll dereference these frames, so this must run before any of them. Run it once: a second
// call would create another set of frames in the same tabs.
void TfmDA2::InitUI()
{
    pgc->setCurrentIndex(0);
    pgcIn->setCurrentIndex(0);
    pgcOut->setCurrentIndex(0);
    for (int c = 0; c < kDA2Channels; ++c) {
        const auto i = std::size_t(c);
        m_inputs[i] = TTunerInputFrames::Make(tabInChannel[i]);
        outputs[i] = MakeNamed<TfmOutput_param>(tabOutChannel[i], QStringLiteral("fmOutput_param%1").arg(c + 1));
        auto *fill = new QVBoxLayout(tabOutChannel[i]);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(outputs[i]);
        outputs[i]->InitUI();
    }
    InitMacEdits(edtMac, edtMac[0], edtMac[1], edtMac[2], edtMac[3], edtMac[4], edtMac[5]);
    // The MAC rows bind the hexadecimal key filter, the SFN row fills its list.
    m_params->binder().Bind();
    m_status->binder().Bind();
    m_sfn->binder().Bind();
    m_gateway->binder().Bind();
    lblSFN->setText(QStringLiteral("SFN"));
    lblMask->setText(QStringLiteral("Mask"));
    lblGateway->setText(QStringLiteral("Gateway"));
}

// The base class goes first because IsActive() is asked right after. The features are applied
// before Get, so the tabs and SFN row already suit the unit when its values arrive.
// QPushButton::click() does nothing while the button is disabled.
void TfmDA2::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline()) {
        UpdateFeatures();
        btnGet->click();
    }
}

// Sends no reset of its own; it only reads the unit again through the Get button.
void TfmDA2::FactorySetting()
{
    btnGet->click();
}

void TfmDA2::onGet()
{
    // The parameters, the packet modes, the SFN and the gateway blocks, each waiting for its answer:
    // one job on copies of the address and requests, whose reads are taken only once it is Done for
    // the unit it began with. A Cancel keeps every control as it was.
    using Read = std::pair<BlockExchangeResult, QByteArray>;
    // The packet modes are read straight after the first block, so this order fixes the result
    // indexes: 0 parameters, 1 packet modes, 2 SFN, 3 gateway.
    const std::array<TBlockBinding *, 3> bindings{m_params, m_sfn, m_gateway};
    std::vector<std::pair<TBlockRequests, int>> asked;
    // Requests and sizes are copied here so that the job needs no access to the bindings, which
    // belong to the panel.
    for (const TBlockBinding *binding : bindings)
        asked.emplace_back(binding->requests(), binding->layout().size);
    const TDeviceJobResult<std::vector<Read>> reads = RunDeviceJob<std::vector<Read>>(
        this, QStringLiteral("Reading the parameters"),
        [ip = GetDeviceIp(), port = GetDevicePort(), asked](TDeviceJobState &job) {
            std::vector<Read> got;
            // Three blocks and the packet modes make 4 steps. The count of finished reads is the
            // progress, so the job reports 0, 1, 2 and 3 of 4 as each read begins.
            const int steps = int(asked.size()) + 1;
            for (std::size_t i = 0; i < asked.size() && !job.Cancelled(); ++i) {
                job.Step(int(got.size()), steps);
                QByteArray block(asked[i].second, '\0');
                // emplace_back takes `block` by reference and copies it only after the read has
                // returned, so the stored copy holds the reply. A failed read still adds an entry,
                // which keeps the later indexes in place.
                got.emplace_back(ReadDeviceBlock(ip, port, asked[i].first, block), block);
                if (i == 0 && !job.Cancelled()) {
                    job.Step(int(got.size()), steps);
                    QByteArray modes(kDA2PacketModeCount, '\0');
                    got.emplace_back(ReadDeviceBlock(ip, port, da2Bytes(kDA2PacketModesRequest), da2Mutable(modes),
                                                     kDA2TimeoutMs, false),
                                     modes);
                }
            }
            return got;
        });
    // A job cut short returns fewer than 3 + 1 = 4 reads and is dropped whole. Passing this test
    // is also what makes indexes 0 to 3 valid below.
    if (!reads || reads->size() != bindings.size() + 1)
        return;
    // Each read changes its controls only from a usable reply.
    const bool blockOk = m_params->TakeRead((*reads)[0].first, (*reads)[0].second) == BlockExchangeResult::Ok;
    const QByteArray &modes = (*reads)[1].second;
    const bool modesOk = (*reads)[1].first == BlockExchangeResult::Ok;
    if (modesOk) {
        for (int c = 0; c < kDA2Channels; ++c)
            m_packetModes[std::size_t(c)] = std::uint8_t(modes[c]);
        // Ties the modes to the unit they came from; onSet hands this item to SetBlocks together
        // with the unit bound then.
        m_modesRead->Filled(BoundUnit());
    }
    const QByteArray block = m_params->kept();
    // Modes and records are shown independently: if only the mode read succeeded, the mode lists
    // change while addresses, ports and tuner fields stay.
    for (int c = 0; c < kDA2Channels; ++c) {
        const auto i = std::size_t(c);
        if (modesOk)
            outputs[i]->ShowMode(m_packetModes[i]);
        if (!blockOk)
            continue;
        const QByteArray record = DA2ChannelRecord(block, c);
        outputs[i]->ShowRecord(record);
        // The kind is one byte per channel. It is kept because both showing and reading the tuner
        // fields depend on it.
        m_kinds[i] = std::uint8_t(block[kDA2InputKindOffset + c]);
        m_inputs[i].Show(m_kinds[i], DA2TunerParams(record));
    }
    m_sfn->TakeRead((*reads)[2].first, (*reads)[2].second);
    m_gateway->TakeRead((*reads)[3].first, (*reads)[3].second);
    // Only the parameter read decides this. A failed read leaves the button as it was, so blocks
    // from an earlier Get remain usable.
    if (blockOk)
        btnSet->setEnabled(true);
}

void TfmDA2::onSet()
{
    // The three blocks and the packet modes were read from this unit (the mode, SFN or gateway read
    // may have failed); every field converts before the first datagram goes out.
    QByteArray modes(kDA2PacketModeCount, '\0');
    // The first callback turns controls into bytes and the second builds the write steps. `blocks`
    // follows the order of the bindings given here: 0 parameters, 1 SFN, 2 gateway. `modes` lives
    // outside both callbacks because the first fills it and the second sends it.
    SetBlocks(
        {{m_params, m_sfn, m_gateway}, {{m_modesRead, BoundUnit()}}}, btnSet, QStringLiteral("Parameters"),
        [&](TCollectedBlocks &blocks) {
            QByteArray &block = blocks[0];
            for (int c = 0; c < kDA2Channels; ++c) {
                const auto i = std::size_t(c);
                // The record starts from zeros, and the output frame and then the tuner fields are
                // laid into it. The kept record passed to Read serves only as the reference for
                // values past a field's limits.
                QByteArray record(kDA2ChannelStride, '\0');
                std::uint8_t mode = m_packetModes[i]; // goes back as read while no row shows
                outputs[i]->Read(record, mode, DA2ChannelRecord(m_params->kept(), c));
                // The tuner fields go back as read where the kind's frame does not hold them (a DVB-C
                // channel's LNB frequency, every field of a kind without a frame), and so does the
                // choice of a list showing no row; the reserved bytes go as 0.
                TTunerInputParams params = DA2TunerParams(DA2ChannelRecord(m_params->kept(), c));
                params.reserved1 = params.reserved2 = 0;
                // Overwrites only what the kind's frame holds, so `params` must already contain
                // the values read from the unit.
                m_inputs[i].Read(m_kinds[i], params);
                PutDA2TunerParams(record, params);
                // The record must be complete by now, with output and tuner fields both in, since
                // this places it in the outgoing block.
                PutDA2ChannelRecord(block, c, record);
                // The kind bytes have their own offset in the block, one per channel, so they are
                // written apart from the record.
                block[kDA2InputKindOffset + c] = char(m_kinds[i]);
                modes[c] = char(mode);
            }
        },
        [&](const TCollectedBlocks &blocks) {
            // In turn, each only once the unit answered the one before: an answer counts only when it
            // begins with 'G', the type and the command of its request; any other answer, or silence,
            // stops the write. The packet modes are kept once the unit answered them.
            const QString ip = GetDeviceIp();
            // Address and port are taken once, so all four writes go to the same unit even if the
            // panel's address changes between steps.
            const int port = GetDevicePort();
            // Returns a closure with its own copies of the requests and the block, so a step does
            // not depend on `blocks` still existing when it runs. A negative result from the
            // exchange counts as failure.
            const auto write = [ip, port](const TBlockRequests &requests, const QByteArray &block) {
                return [ip, port, requests, block] {
                    return SendHeaderAndData(ip, port, da2Bytes(requests.writeHeader), da2Bytes(block),
                                             requests.writeTimeoutMs)
                           >= 0;
                };
            };
            // The closing 0, 1 and 2 match the indexes in `blocks`. The packet modes are not a
            // collected block, so their step has no index and instead carries a callback that
            // stores them.
            return TWriteSteps{
                {QStringLiteral("parameters"), write(m_params->requests(), blocks[0]), {}, 0},
                {QStringLiteral("packet modes"),
                 [ip, port, modes] {
                     return SendHeaderAndData(ip, port, da2Bytes(kDA2PacketModesHeader), da2Bytes(modes), kDA2TimeoutMs)
                            >= 0;
                 },
                 [&] {
                     // Reads `modes` through a reference to onSet's local, so this callback must
                     // run before onSet returns. Updating here keeps the next Set's fallback equal
                     // to what the unit accepted.
                     for (int c = 0; c < kDA2Channels; ++c)
                         m_packetModes[std::size_t(c)] = std::uint8_t(modes[c]);
                 }},
                {QStringLiteral("SFN"), write(m_sfn->requests(), blocks[1]), {}, 1},
                {QStringLiteral("gateway"), write(m_gateway->requests(), blocks[2]), {}, 2}};
        });
}

// Waits for the reply on the calling thread, whereas PollStatus sends the same query off the GUI
// thread.
void TfmDA2::UpdateFeatures()
{
    TDevFeatures features;
    const bool ok = QueryDeviceFeatures(GetDeviceIp(), GetDevicePort(), features) >= 0;
    applyFeatures(ok, features);
}

void TfmDA2::applyFeatures(bool ok, const TDevFeatures &features)
{
    // A failed query keeps the present tabs and captions, and an unchanged answer, the usual case
    // when polling, touches no widget.
    if (!ok || features == m_features)
        return;
    m_features = features;
    const std::uint32_t inputs = features.firstCount;
    const std::uint32_t outputsShown = features.secondCount;
    for (int c = 0; c < kDA2Channels; ++c) {
        const auto i = std::size_t(c);
        // Channels below the count are shown: with firstCount 6, indexes 0 to 5 stay and the two
        // ASI rows disappear. A count above the number of channels simply shows them all. Inputs
        // and outputs have separate counts, so their tabs can differ.
        const bool input = std::uint32_t(c) < inputs;
        pgcIn->setTabVisible(c, input);
        pgcOut->setTabVisible(c, std::uint32_t(c) < outputsShown);
        lblChannel[i]->setVisible(input);
        lockLamps[i]->setVisible(input);
        overflowLamps[i]->setVisible(input);
    }
    // A single input is captioned "Input" without a number. The caption is set either way, so it
    // returns to "Channel 1" when the count changes from 1 to 2.
    const QString first = inputs == 1 ? QStringLiteral("Input") : da2ChannelCaption(0);
    lblChannel[0]->setText(first);
    pgcIn->setTabText(0, first);
    // Hides the row only; Get and Set still handle the SFN block.
    const bool sfn = features.variant4Flag != 0;
    lblSFN->setVisible(sfn);
    cbSFN->setVisible(sfn);
}

// Address, port and requests are copied here because the first callback runs off the GUI thread
// and must not touch the panel. Only the second one uses `this`. With no address there is nothing
// to poll.
void TfmDA2::PollStatus()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    if (ip.isEmpty())
        return;
    const TBlockRequests requests = m_params->requests();
    PollOffGuiThread<TDA2PollAnswer>(
        this, m_pollBusy,
        [ip, port, requests] {
            TDA2PollAnswer answer;
            answer.featuresOk = QueryDeviceFeatures(ip, port, answer.features) >= 0;
            answer.status = QByteArray(kDA2BlockSize, '\0');
            // Read even if the feature query failed, so the lamps do not depend on that answer.
            answer.statusOk = ReadDeviceBlock(ip, port, requests, answer.status) == BlockExchangeResult::Ok;
            return answer;
        },
        [this](const TDA2PollAnswer &answer) {
            applyFeatures(answer.featuresOk, answer.features);
            // A failed read shows no lock, no overflow and empty gauges.
            showStatus(answer.statusOk ? answer.status : QByteArray(kDA2BlockSize, '\0'));
        });
}

void TfmDA2::showStatus(const QByteArray &block)
{
    // Lamps and gauges only: the parameter controls keep what the last Get showed.
    m_status->binder().Show(block);
    // Signal data takes 4 bytes per channel, of which the first two go to the gauges: channel
    // index 2 uses the bytes at offset + 8 and + 9. The block must therefore have its full size,
    // which PollStatus provides even after a failed read.
    for (int c = 0; c < kDA2Channels; ++c)
        m_inputs[std::size_t(c)].ShowSignal(std::uint8_t(block[kDA2SignalOffset + 4 * c]),
                                            std::uint8_t(block[kDA2SignalOffset + 4 * c + 1]));
}

// Returns the panel before InitUI has run; the caller has to run it before activating or polling
// the panel.
TfmDev *CreateTfmDA2(QWidget *owner)
{
    return new TfmDA2(owner);
}

} // namespace orvik
