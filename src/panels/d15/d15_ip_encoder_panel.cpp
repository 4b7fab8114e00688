/*
 * Drives an encoder panel whose profile chooses the block layout, the requests, the identity and
 * whether the extra controls exist. The constructor builds the widgets, and InitUI later sets
 * captions, binds the blocks and gives the bars their ranges. Fields the binder does not handle
 * join the parameter block through two hooks, one after a show and one after a collect. With the
 * fuller profile, Get reads the audio gain and three blocks, and Set checks everything first and
 * then writes the four parts in turn; otherwise the parameter block alone is exchanged.
 */
#include "panels/d15/d15_ip_encoder_panel.h"

#include "panels/base/t_main_interface.h"
#include "panels/core/ip_encoder_blocks.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/hue_byte.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/named_widget.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <span>
#include <utility>

namespace orvik {

using namespace panels;

namespace {

// The report list's image of a device event that went wrong.

const TfmIp_Encoder::Profile &ipEncProfile();

// Captions in the current language, by label name (the kit's "lbl" + control) or control name.
const std::pair<const char *, TextId> kIpEncCaptions[] = {
    {"lbledtVideoPID", TextId::VideoPidHex},
    {"lbledtAudioPID", TextId::AudioPidHex},
    {"lbledtPCRPID", TextId::PcrPid},
    {"lbledtPMTPID", TextId::PmtPid},
    {"lblcbVideoFieldMode", TextId::VideoFieldMode},
    {"lblcbAudioESMode", TextId::AudioEsMode},
    {"lblcbAudioSamplingFreq", TextId::AudioSamplingFrequency},
    {"lblcbAudioBitRate", TextId::AudioBitrate},
    {"lblcbAudioLayer", TextId::AudioLayer},
    {"lblcbResolution", TextId::Resolution},
    {"lblcbAudioInputPort", TextId::AudioInputInterface},
    {"lblcbVideoInputMode", TextId::VideoInputMode},
    {"lbledtorg_network_id", TextId::OriginalNetworkIdHex},
    {"lbledtPrg_number", TextId::ProgramNumber},
    {"lbledtTrans_stream_id", TextId::TransportStreamIdHex},
    {"lbledtprovider_name", TextId::ProviderName},
    {"lbledtprogram_name", TextId::ProgramName},
    {"lbledtService_ip", TextId::ServiceIp},
    {"lbledtMask", TextId::ServiceMask},
    {"lbledtGateway", TextId::ServiceGateway},
    {"lbledtMac1", TextId::ServiceMac},
    {"lblBitrateCtrlMode", TextId::BitrateMode},
};
// The hue label has another name in this table than in the next one, because build() makes its own
// hue row, "lblVideoHue", when the profile's ipEncoder flag is set.
const std::pair<const char *, TextId> kIpEncPictureCaptions[] = {
    {"lblscbVideoBrightness", TextId::Brightness},
    {"lblscbVideoContrast", TextId::Contrast},
    {"lblscbVideoSaturation", TextId::Saturation},
    {"lblVideoHue", TextId::Hue},
};
const std::pair<const char *, TextId> kSdiEncPictureCaptions[] = {
    {"lblscbVideoBrightness", TextId::YBrightness},
    {"lblscbVideoContrast", TextId::YContrast},
    {"lblscbVideoSaturation", TextId::PbSaturation},
    {"lblscbVideoHue", TextId::PrSaturation},
};

} // namespace

// Delegates to the profile constructor, so the widgets are already built when the object name is
// set.
TfmIp_Encoder::TfmIp_Encoder(QWidget *owner) : TfmIp_Encoder(owner, ipEncProfile())
{
    setObjectName(QStringLiteral("TfmIp_Encoder"));
}

// m_profile is set in the initialiser list because build() reads it throughout.
TfmIp_Encoder::TfmIp_Encoder(QWidget *owner, const Profile &profile) : TfmDev(owner), m_profile(profile)
{
    FDevType = profile.panelType;
    build();
}

void TfmIp_Encoder::build()
{
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    // The level bars, found by the rows of their fields.
    auto bar = [this](const char *name) { return Named(new TExtrScrollBar(this), QLatin1String(name)); };
    // The bars must exist before the LayOut calls below, which look for them. scbGop_size follows
    // the same rule further down: it is created just ahead of the layout for delay and GOP.
    scbVideoBrightness = bar("scbVideoBrightness");
    scbVideoContrast = bar("scbVideoContrast");
    scbVideoSaturation = bar("scbVideoSaturation");
    scbVideoHue = bar("scbVideoHue");
    scbOutput_stream = bar("scbOutput_stream");

    m_params = new TBlockBinding(this, *m_profile.layout, m_profile.requests(), address);
    auto *grid = new QGridLayout;
    m_params->binder().LayOut(grid);
    // `line` is the next free grid row. addRow takes one row and moves it on; after a further
    // LayOut it is read again from rowCount, since that call adds rows of its own.
    int line = grid->rowCount();
    // The label gets an object name because InitUI finds it by that name to set the translated
    // caption; the text given here stands until then.
    auto addRow = [this, grid, &line](const QString &labelName, const QString &caption, QWidget *control) {
        grid->addWidget(Named(new QLabel(caption, this), labelName), line, 0);
        grid->addWidget(control, line++, 1);
    };
    edtprovider_name = Named(new QLineEdit(this), QStringLiteral("edtprovider_name"));
    edtprogram_name = Named(new QLineEdit(this), QStringLiteral("edtprogram_name"));
    addRow(QStringLiteral("lbledtprovider_name"), QStringLiteral("Provider Name"), edtprovider_name);
    addRow(QStringLiteral("lbledtprogram_name"), QStringLiteral("Program Name"), edtprogram_name);
    // Qt makes radio buttons exclusive among those with the same parent, so a parent of their own
    // keeps this pair independent of any other radio button on the panel.
    auto *rates = new QWidget(this);
    auto *ratesLayout = new QHBoxLayout(rates);
    ratesLayout->setContentsMargins(0, 0, 0, 0);
    rbCBR = Named(new QRadioButton(QStringLiteral("CBR"), rates), QStringLiteral("rbCBR"));
    rbVBR = Named(new QRadioButton(QStringLiteral("VBR"), rates), QStringLiteral("rbVBR"));
    rbCBR->setChecked(true);
    ratesLayout->addWidget(rbCBR);
    ratesLayout->addWidget(rbVBR);
    addRow(QStringLiteral("lblBitrateCtrlMode"), QStringLiteral("Bitrate Mode"), rates);

    // The controls and the two bindings made in this branch exist only for a profile with
    // ipEncoder set. Code that uses them has to test the flag, or the pointer, first.
    if (m_profile.ipEncoder) {
        // The hue is the panel's own rule here (sign and magnitude).
        addRow(QStringLiteral("lblVideoHue"), QStringLiteral("Hue"), scbVideoHue);
        gbE1Out = Named(new QGroupBox(QStringLiteral("E1Out"), this), QStringLiteral("gbE1Out"));
        auto *e1 = new QHBoxLayout(gbE1Out);
        for (int i = 0; i < 4; ++i) {
            chkChannelOut[std::size_t(i)] = Named(new QCheckBox(QStringLiteral("Out%1").arg(i + 1), gbE1Out),
                                                       QStringLiteral("chkChannel%1Out").arg(i + 1));
            e1->addWidget(chkChannelOut[std::size_t(i)]);
        }
        grid->addWidget(gbE1Out, line++, 0, 1, 3);
        scbAudio_gain = bar("scbAudio_gain");
        addRow(QStringLiteral("lblAudio_gain"), QStringLiteral("Audio Gain"), scbAudio_gain);
        scbGop_size = bar("scbGop_size");
        m_delayGop = new TBlockBinding(this, kIpEncoderDelayGopLayout, IpEncoderDelayGopRequests(), address);
        m_delayGop->binder().LayOut(grid, line);
        line = grid->rowCount();
        m_service = new TBlockBinding(this, kIpEncoderServiceLayout, IpEncoderServiceRequests(), address);
        m_service->binder().LayOut(grid, line);
        // What the form hides.
        for (const char *hidden : {"scbOutput_stream", "lblscbOutput_stream", "chkEnableInsertNIT"}) {
            // A name with no widget behind it is passed over.
            if (auto *w = findChild<QWidget *>(QLatin1String(hidden)))
                w->hide();
        }
    }

    btnGet = Named(new QPushButton(QStringLiteral("Get"), this), QStringLiteral("btnGet"));
    btnSet = Named(new QPushButton(QStringLiteral("Set"), this), QStringLiteral("btnSet"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    if (m_profile.ipEncoder) {
        btnTessaly = Named(new QPushButton(QStringLiteral("PSI/SI Editor"), this), QStringLiteral("btnTessaly"));
        buttons->addWidget(btnTessaly);
        connect(btnTessaly, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 2); });
    }
    buttons->addStretch();
    auto *page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addLayout(buttons);
    page->addStretch();

    // The hooks carry the fields the panel handles itself: names, bitrate mode, hue and E1
    // outputs. The second one gets the block by reference and writes into the bytes the binder has
    // just collected.
    m_params->afterShow = [this](const QByteArray &block) { showOwnFields(block); };
    m_params->afterCollect = [this](QByteArray &block) { collectOwnFields(block); };
    connect(btnGet, &QPushButton::clicked, this, &TfmIp_Encoder::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmIp_Encoder::btnSetClick);
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    if (m_profile.ipEncoder) {
        // The explicit length keeps the final zero byte, which a length taken from the string's
        // terminator would drop.
        DeclareReadRequests(this, {{QByteArray("\x47\x56\x05\x01\x00", 5), 5}}); // the audio gain
        // The gain goes back only when it was read from the bound unit or moved by the operator for it.
        m_gainItem = new TKeptItem(this, QStringLiteral("Audio Gain"), [this] {
            m_gain = 0;
            scbAudio_gain->SetPosition(m_gain); // shows nothing of the unit left behind
        });
        // Moving the bar marks the gain as filled for the current address, which lets Set pass
        // RequireFilled without a gain read before.
        connect(scbAudio_gain, &TExtrScrollBar::scrolled, this,
                [this] { m_gainItem->Filled({GetDeviceIp(), GetDevicePort(), {}}); });
    }
}

// Only the first call does anything; later calls return at once and leave captions, lists and
// ranges as they are.
void TfmIp_Encoder::InitUI()
{
    if (m_uiReady)
        return;
    m_uiReady = true;
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    if (btnTessaly)
        btnTessaly->setText(Text(TextId::PsiSiEditor));
    // Labels that this profile did not create are skipped, so one caption table can serve both
    // profiles.
    auto caption = [this](const char *name, TextId id) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(Text(id));
    };
    for (const auto &[name, id] : kIpEncCaptions)
        caption(name, id);
    // Both tables must have the same number of entries. The span's type includes the array's
    // length, so a fifth row in just one table would give the two branches different types and the
    // expression would not compile.
    for (const auto &[name, id] : m_profile.ipEncoder ? std::span(kIpEncPictureCaptions) : std::span(kSdiEncPictureCaptions))
        caption(name, id);
    // Fills every list (first item selected) and binds the edits' checks.
    m_params->binder().Bind();
    if (auto *broadcast = findChild<QCheckBox *>(QStringLiteral("chkBroadcast")))
        broadcast->setText(m_profile.ipEncoder ? QStringLiteral("Radio Server")
                                               : QStringLiteral("Video Multiplexing Availability"));
    for (TExtrScrollBar *level : {scbVideoBrightness, scbVideoContrast, scbVideoSaturation}) {
        level->SetMin(0);
        level->SetMax(255);
    }
    // The hue bar has a range of its own when the panel encodes the byte itself; otherwise it
    // covers a plain byte, like the bars above.
    scbVideoHue->SetMin(m_profile.ipEncoder ? kHueByteMinimum : 0);
    scbVideoHue->SetMax(m_profile.ipEncoder ? kHueByteMaximum : 255);
    scbOutput_stream->SetMin(0);
    scbOutput_stream->SetMax(20000);
    if (m_profile.ipEncoder) {
        m_delayGop->binder().Bind();
        m_service->binder().Bind();
        scbAudio_gain->SetMin(-11);
        scbAudio_gain->SetMax(11);
        scbGop_size->SetMin(0);
        scbGop_size->SetMax(255);
        // A MAC address has six bytes, and each edit takes the two hex digits of one. The names
        // count from 1.
        for (int i = 1; i <= 6; ++i) {
            if (auto *mac = findChild<QLineEdit *>(QStringLiteral("edtMac%1").arg(i)))
                mac->setMaxLength(2);
        }
    }
}

void TfmIp_Encoder::SetActive(bool active)
{
    // The base class goes first so that IsActive() below answers for the new state.
    TfmDev::SetActive(active);
    // click() does nothing on a disabled button, so the automatic read follows the same rule as a
    // press by the operator.
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

void TfmIp_Encoder::FactorySetting()
{
    btnGet->click();
}

TfmDev::DeviceProbe TfmIp_Encoder::IdentityProbe() const
{
    // The wire type is copied into the lambda, so the probe does not refer to the panel. A failed
    // query counts as no match, whatever type value it returned.
    return [wireType = m_profile.wireType](const QString &ip, int port) {
        bool ok = false;
        const std::uint16_t type = QueryDeviceType(ip, port, &ok);
        return ok && type == wireType;
    };
}

void TfmIp_Encoder::btnGetClick()
{
    if (!m_profile.ipEncoder) {
        m_params->Get();
        return;
    }
    // The blocks are read each as a job; a Cancel of one ends the Get: no later block is read.
    const TJobRequestScope request;
    // An empty result leaves both m_gain and the filled mark as they were.
    if (const std::optional<std::int32_t> gain = ReadIpEncoderGain(GetDeviceIp(), GetDevicePort())) {
        m_gain = *gain;
        m_gainItem->Filled({GetDeviceIp(), GetDevicePort(), {}});
    }
    if (m_params->Get() == BlockExchangeResult::Ok)
        scbAudio_gain->SetPosition(m_gain);
    // These two reads do not depend on the result of the parameter block; what stops them is a
    // Cancel, through the request scope above.
    m_delayGop->Get();
    m_service->Get();
}

void TfmIp_Encoder::btnSetClick()
{
    // Every field of every block is checked before the first datagram goes out.
    QByteArray params;
    QByteArray delayGop;
    QByteArray service;
    // The three arrays are declared outside so that they survive the guard. If a field fails its
    // check, the result is false and the method returns with nothing sent.
    const bool checked = GuardConversion(
        [&] {
            params = m_params->Collect();
            if (m_profile.ipEncoder) {
                // The gain must have been filled for this very address. One read from or set for
                // another unit does not count.
                RequireFilled({m_gainItem}, {GetDeviceIp(), GetDevicePort(), {}}, scbAudio_gain,
                              QStringLiteral("Parameters"));
                delayGop = m_delayGop->Collect();
                service = m_service->Collect();
            }
        },
        this);
    if (!checked)
        return;
    // Set() is not handed the bytes collected above, so with this profile that collection serves
    // only as the check.
    if (!m_profile.ipEncoder) {
        if (m_params->Set() != BlockExchangeResult::Ok)
            reportSet();
        return;
    }
    // The block, the gain, the delay and GOP and the service address, each only once the one before
    // was echoed (the last two are not answered: they count once they left), each waiting: a job with
    // the progress form and Cancel. Each is kept as the unit's only once it went.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // Makes one write step: its name, the send, and the action for when it went. The bytes are
    // copied into the step, so what is kept afterwards is what was sent, even if the operator
    // changed a control in the meantime.
    const auto block = [ip, port](TBlockBinding *binding, const QString &name, const QByteArray &bytes) {
        return TWriteStep{name,
                          BlockWriteSend(ip, port, binding->requests(), bytes),
                          [binding, bytes] { binding->setKept(bytes); }};
    };
    // The position is taken before the job starts and copied into the step, so the write itself
    // does not touch the bar.
    const std::int32_t gain = scbAudio_gain->GetPosition();
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the parameters"),
                              {ip, port, QString(), QStringLiteral("part of the parameters")},
                              {block(m_params, QStringLiteral("parameters"), params),
                               {QStringLiteral("audio gain"), [ip, port, gain] { return WriteIpEncoderGain(ip, port, gain); },
                                [this, gain] { m_gain = gain; }},
                               block(m_delayGop, QStringLiteral("delay and GOP"), delayGop),
                               block(m_service, QStringLiteral("service address"), service)},
                              QStringLiteral("Parameters"));
}

// Runs after the binder has shown a block. The block must reach past every offset used here, since
// at() does not extend it.
void TfmIp_Encoder::showOwnFields(const QByteArray &block)
{
    edtprovider_name->setText(IpEncoderName(block, kIpEncoderProviderNameAt));
    edtprogram_name->setText(IpEncoderName(block, kIpEncoderProgramNameAt));
    // Any non-zero byte shows as VBR; collectOwnFields makes sure that such a value is not
    // flattened by a Set.
    const bool vbr = block.at(m_profile.vbrAt) != 0;
    rbVBR->setChecked(vbr);
    rbCBR->setChecked(!vbr);
    if (!m_profile.ipEncoder)
        return;
    scbVideoHue->SetPosition(DecodeHueByte(std::uint8_t(block.at(kIpEncoderHueAt))));
    // The low four bits stand for the four boxes, lowest bit first: 0x05 checks Out1 and Out3 and
    // clears the others.
    const auto e1 = std::uint8_t(block.at(kIpEncoderE1At));
    for (int i = 0; i < 4; ++i)
        chkChannelOut[std::size_t(i)]->setChecked((e1 >> i) & 1);
}

// Runs after the binder has collected its fields, and compares with the block last kept, so that
// block must be long enough for the offsets read here.
void TfmIp_Encoder::collectOwnFields(QByteArray &block)
{
    SetIpEncoderName(block, kIpEncoderProviderNameAt, edtprovider_name->text(), QStringLiteral("Provider Name"));
    SetIpEncoderName(block, kIpEncoderProgramNameAt, edtprogram_name->text(), QStringLiteral("Program Name"));
    // The CBR/VBR pair left as the read showed it keeps the byte read.
    const auto mode = std::uint8_t(m_params->kept().at(m_profile.vbrAt));
    // A byte of 3, say, was shown as VBR; while VBR stays selected, 3 goes back unchanged.
    block[m_profile.vbrAt] = char(TwoStateValue(rbVBR->isChecked(), mode != 0, mode));
    if (!m_profile.ipEncoder)
        return;
    // A hue byte no position makes (0x80) goes back as read while the bar shows it.
    const auto readHue = std::uint8_t(m_params->kept().at(kIpEncoderHueAt));
    // Encoding without this comparison would replace such a byte even though nobody moved the bar.
    // When the positions agree, the byte already in the block is left alone.
    if (scbVideoHue->GetPosition() != DecodeHueByte(readHue))
        block[kIpEncoderHueAt] = char(EncodeHueByte(scbVideoHue->GetPosition()));
    // With Out1 and Out4 checked, e1 becomes 1 | 8 = 0x09. If the byte in the block is 0xA6, its
    // upper half 0xA0 is kept and 0xA9 is stored.
    std::uint32_t e1 = 0;
    for (int i = 0; i < 4; ++i)
        e1 |= chkChannelOut[std::size_t(i)]->isChecked() ? (1u << i) : 0u;
    // Bits the panel has no box for go back as read.
    block[kIpEncoderE1At] = char((std::uint8_t(block.at(kIpEncoderE1At)) & 0xF0) | e1);
}

// Used for the profile that sends a single block; the write job of the other one reports its own
// outcome.
void TfmIp_Encoder::reportSet()
{
    ReportDeviceFailure(QStringLiteral("Set: the device did not confirm the parameters"));
}

namespace {

const TfmIp_Encoder::Profile &ipEncProfile()
{
    // The static is built on the first call and lasts until the program ends, so the reference
    // stays valid for every panel. The values are positional and must follow the order of the
    // fields in Profile.
    static const TfmIp_Encoder::Profile profile{kIpEncoderWireType, kIpEncoderTreeType, &kIpEncoderLayout,
                                                &IpEncoderRequests, kIpEncoderVbrAt, true};
    return profile;
}

} // namespace

TfmDev *CreateTfmIp_Encoder(QWidget *owner)
{
    return new TfmIp_Encoder(owner);
}

} // namespace orvik
