/*
 * Extends the common QAM card page with packet count and data share groups and a tab of tuner
 * inputs that travel as one device block. The constructor builds the widgets; SetupPage then makes
 * the tuner frames, and until it has run, showing or writing tuners returns early. Get stores the
 * block it read and loads the frames from it. Set puts the frames' values into a copy of that
 * block, so a read from the same unit has to come first. The tick reads the same block again but
 * passes on only signal strength and quality, leaving the kept block alone.
 */
#include "panels/d4d/d4d_card_page.h"

#include "editors/frames/d88_tuner_frames.h"
#include "panels/core/qam_tuner_blocks.h"
#include "panels/qam/qam_card_groups.h"
#include "panels/qam/qam_card_profiles.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace orvik {

namespace {

constexpr int kD4DType = 0x4D;
constexpr int kD4DTunerTimeoutMs = 1000;

// A request header is three bytes: 0x47, the device type, the command. The tuner read is therefore
// 47 4D 25 and the write header 47 4D 26.
QByteArray d4dTunerRequest(std::uint8_t command)
{
    return QByteArray("\x47", 1) + char(kD4DType) + char(command);
}

// The tuner block read: only an echoed reply with the whole block counts.
std::optional<QByteArray> d4dReadTuners(const QString &ip, int port)
{
    return ReadWholeBlock(ip, port, d4dTunerRequest(0x25), panels::kTunerBlock6.size, kD4DTunerTimeoutMs);
}

} // namespace

TfmD4DParam::TfmD4DParam(QWidget *parent) : TQamCardPage(parent, QamCardPanelProfile(kD4DType).card)
{
    setObjectName(QStringLiteral("fmD4DParam"));
    // The address is looked up each time a getter is called, so the groups follow a later change
    // of unit. Without an address they yield an empty string and port -1.
    TAddressGetters getters{[this] { return address().ip ? address().ip() : QString(); },
                            [this] { return address().port ? address().port() : -1; }};
    // The cast is unchecked: the base page must have given tabParams a QVBoxLayout.
    auto *params = static_cast<QVBoxLayout *>(tabParams->layout());
    TQamPacketCountGroup packets = MakeQamPacketCountGroup(tabParams, kD4DType, getters);
    GroupBox4 = packets.group;
    edtPkt_count = packets.edit;
    btnPktCountGet = packets.get;
    btnPktCountSet = packets.set;
    m_packetCount = packets.binding;
    TQamDataShareGroup share = MakeQamDataShareGroup(tabParams, kD4DType, getters);
    GroupBox3 = share.group;
    chkShareEMM = share.shareEmm;
    chkShareNIT = share.shareNit;
    chkFilterInputCaInfo = share.filterInputCaInfo;
    btnGetData_share = share.get;
    btnSetData_share = share.set;
    m_dataShare = share.binding;
    // Inserting at count - 1 keeps the layout's last item last. With three items the first group
    // goes in at index 2, the second at index 3, and the old last item ends at index 4.
    params->insertWidget(params->count() - 1, GroupBox4);
    params->insertWidget(params->count() - 1, GroupBox3);
    buildTunerTab();
    // The tuner block belongs to the unit it was read from.
    m_tunerRead = new TKeptItem(this, QStringLiteral("tuner block"), [this] {
        // ShowTuners ignores a block of any other size, so a full-size zero block is needed to
        // reset the frames. It is cleared straight afterwards so that it cannot pass for a block
        // that was read.
        m_tunerKept = QByteArray(panels::kTunerBlock6.size, '\0');
        ShowTuners();
        m_tunerKept.clear();
    });
}

TfmD4DParam::~TfmD4DParam() = default;

void TfmD4DParam::buildTunerTab()
{
    tabTuner = new QWidget(PageControl1);
    tabTuner->setObjectName(QStringLiteral("tabTuner"));
    PageControl1->addTab(tabTuner, QStringLiteral("Tuner"));
    auto *layout = new QVBoxLayout(tabTuner);
    pgcTuner = new QTabWidget(tabTuner);
    pgcTuner->setObjectName(QStringLiteral("pgcTuner"));
    for (int ch = 1; ch <= kTunerChannels; ++ch) {
        auto *tab = new QWidget(pgcTuner);
        tab->setObjectName(QStringLiteral("tabChannel%1").arg(ch));
        pgcTuner->addTab(tab, QStringLiteral("CH%1").arg(ch));
    }
    layout->addWidget(pgcTuner, 1);
    auto *Panel1 = new QWidget(tabTuner);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    btnTunerGet = new QPushButton(QStringLiteral("Get"), Panel1);
    btnTunerGet->setObjectName(QStringLiteral("btnTunerGet"));
    btnTunerSet = new QPushButton(QStringLiteral("Set"), Panel1);
    btnTunerSet->setObjectName(QStringLiteral("btnTunerSet"));
    buttons->addStretch();
    buttons->addWidget(btnTunerGet);
    buttons->addWidget(btnTunerSet);
    layout->addWidget(Panel1);
    connect(btnTunerGet, &QPushButton::clicked, this, &TfmD4DParam::btnTunerGetClick);
    connect(btnTunerSet, &QPushButton::clicked, this, &TfmD4DParam::btnTunerSetClick);
    DeclareControl(btnTunerGet, DeviceButtonRole::Reads);
    DeclareControl(btnTunerSet, DeviceButtonRole::Writes);
}

// Makes one set of frames inside each channel tab the constructor added, so tab index and frame
// index stay the same channel.
void TfmD4DParam::SetupPage()
{
    TQamCardPage::SetupPage();
    pgcTuner->setCurrentIndex(0);
    m_tuners = std::make_unique<std::array<TD4DInputFrames, kTunerChannels>>();
    for (int ch = 0; ch < kTunerChannels; ++ch)
        (*m_tuners)[std::size_t(ch)] = TD4DInputFrames::Make(pgcTuner->widget(ch));
    setCaptions();
}

// Call only after SetupPage, since the frames do not exist before it. The channel counts from 0,
// and one out of range throws std::out_of_range.
const TD4DInputFrames &TfmD4DParam::tunerFrames(int channel) const
{
    return m_tuners->at(std::size_t(channel));
}

void TfmD4DParam::setCaptions()
{
    auto caption = [this](QWidget *tab, const QString &text) {
        PageControl1->setTabText(PageControl1->indexOf(tab), text);
    };
    caption(tabIp, Text(TextId::In).trimmed());
    caption(tabMul, Text(TextId::Output).trimmed());
    caption(tabCh, Text(TextId::Out).trimmed());
    caption(tabMonitor, Text(TextId::Monitor).trimmed());
    caption(tabParams, Text(TextId::System).trimmed());
    caption(tabTuner, Text(TextId::Tuner).trimmed());
    // Channels count from 0 in code and from 1 on screen: index 0 is captioned with the number 1.
    for (int ch = 0; ch < kTunerChannels; ++ch)
        pgcTuner->setTabText(ch, Text(TextId::Ch).trimmed() + QString::number(ch + 1));
    for (QPushButton *b : {btnGetXX, btnGet, btnGetData_share, btnTunerGet, btnPktCountGet})
        b->setText(Text(TextId::Get).trimmed());
    for (QPushButton *b : {btnSetXX, btnSet, btnSetData_share, btnTunerSet, btnPktCountSet})
        b->setText(Text(TextId::Set).trimmed());
    btnPsiEdit->setText(Text(TextId::PsiSiEditor).trimmed());
}

void TfmD4DParam::btnTunerGetClick()
{
    if (!address().isSet())
        return;
    // The address is taken once, so the block is recorded under the very unit it was asked from.
    const TUnitPart from{address().ip(), address().port(), {}};
    if (const std::optional<QByteArray> block = d4dReadTuners(from.ip, from.port)) {
        m_tunerKept = *block;
        m_tunerRead->Filled(from);
        NoteDeviceRead(this);
    }
    // A failed read shows the stored block again (nothing before the first good read).
    ShowTuners();
}

void TfmD4DParam::ShowTuners()
{
    // An empty block, as before the first good read, fails the size test and leaves the frames as
    // they are.
    if (m_tunerKept.size() != panels::kTunerBlock6.size || !m_tuners)
        return;
    // The block itself says which kind each input is, so a new read can change the frame a channel
    // shows. All channels are switched to their kind before values are loaded.
    for (int ch = 0; ch < kTunerChannels; ++ch)
        (*m_tuners)[std::size_t(ch)].ShowKind(panels::TunerKindOf(m_tunerKept, panels::kTunerBlock6, ch));
    for (int ch = 0; ch < kTunerChannels; ++ch)
        (*m_tuners)[std::size_t(ch)].Load(panels::TunerInputOf(m_tunerKept, ch));
}

void TfmD4DParam::btnTunerSetClick()
{
    if (!address().isSet() || !m_tuners)
        return;
    // Work on a copy: a field that fails to convert halfway through the channels must not leave
    // the kept block partly changed.
    QByteArray block = m_tunerKept;
    // The block read from this unit, every channel converted, before anything is sent.
    const bool read = GuardConversion(
        [&] {
            // This check comes before the loop because the kept block is empty until a read
            // succeeds, and the loop takes every channel's kind and parameters from it.
            RequireFilled({m_tunerRead}, {address().ip(), address().port(), {}}, btnTunerSet, QStringLiteral("Tuner"));
            for (int ch = 0; ch < kTunerChannels; ++ch) {
                // Starting from the block's own values means that whatever the frame does not fill
                // in goes back to the unit as it was read.
                TTunerInputParams params = panels::TunerInputOf(block, ch);
                (*m_tuners)[std::size_t(ch)].Read(panels::TunerKindOf(block, panels::kTunerBlock6, ch), params);
                panels::PutTunerInput(block, ch, params);
            }
        },
        this);
    // One failed channel stops the whole write, as all channels share the block.
    if (!read)
        return;
    const QByteArray header = d4dTunerRequest(0x26);
    // One datagram waiting up to 3 s for its echo: a job on copies of the address and the block. The
    // block is the unit's only once it echoed it.
    const QString ip = address().ip();
    const int port = address().port();
    const TDeviceJobResult<bool> wrote = RunDeviceJob<bool>(
        this, QStringLiteral("Writing the tuners"),
        TJobWrites{ip, port, QStringLiteral("Tuner"), QStringLiteral("the tuner block")},
        [ip, port, header, block](TDeviceJobState &) {
            return WriteWholeBlock(ip, port, header, block, 3000);
        });
    // The first test asks whether the job gave a result, the second whether the unit echoed the
    // block. Otherwise the kept block stays as it was, and the next failed Get shows those older
    // values again.
    if (wrote && *wrote)
        m_tunerKept = block;
}

// The block's size is not checked here, so callers must pass a whole tuner block; the tick passes
// only what d4dReadTuners accepted.
void TfmD4DParam::ShowTunerSignals(const QByteArray &block)
{
    if (!m_tuners)
        return;
    for (int ch = 0; ch < kTunerChannels; ++ch)
        (*m_tuners)[std::size_t(ch)].ShowSignal(panels::TunerStrengthOf(block, panels::kTunerBlock6, ch),
                                               panels::TunerQualityOf(block, panels::kTunerBlock6, ch));
}

void TfmD4DParam::RefreshActiveTab()
{
    TQamCardPage::RefreshActiveTab();
    // The block is polled only while the tuner tab is in front, which spares the unit a request on
    // every other tick.
    if (PageControl1->currentWidget() != tabTuner || !address().isSet())
        return;
    // The address is copied here because the read runs off the GUI thread and must not reach into
    // the page.
    const QString ip = address().ip();
    const int port = address().port();
    // A failed read leaves the gauges.
    PollOffGuiThread<std::optional<QByteArray>>(
        this, m_tunerBusy, [ip, port] { return d4dReadTuners(ip, port); },
        [this](const std::optional<QByteArray> &block) {
            if (block)
                ShowTunerSignals(*block);
        });
}

} // namespace orvik
