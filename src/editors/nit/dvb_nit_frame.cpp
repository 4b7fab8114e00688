/*
 * Extends the common NIT page with a satellite list, a choice of target channel, a logical channel
 * descriptor and sending to a device. NitFrameBase supplies the shared controls and the building
 * of sections and packets; methods here provide the satellite rows, the version number and the
 * extra descriptors. Sending builds the packets, puts a 9-byte header in front and makes one
 * exchange with the device. The descriptor settings live in m_lcn, which the dialog edits and
 * extraDescriptors encodes.
 */
#include "editors/nit/dvb_nit_frame.h"

#include "toolbox/texts/language.h"
#include "editors/core/nit_tree.h"
#include "editors/nit/nit_entry_list.h"
#include "editors/nit/tfrm_lcn.h"
#include "toolbox/psi/lcn_descriptor.h"
#include "toolbox/psi/ts_packetizer.h"
#include "toolbox/transport/selection.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/last_picked.h"

#include <QtCore/QDebug>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <array>

namespace orvik {

TfmNIT::TfmNIT(QWidget *parent) : NitFrameBase(parent), m_lcn(std::make_unique<TLcnBlock>())
{
    setObjectName(QStringLiteral("fmNIT1"));
    lvSatellite = new NitEntryList(NitEntryList::Kind::Satellite, GroupBox141);
    lvSatellite->setObjectName(QStringLiteral("lvSatellite"));
    // This list, its Add button and the two channel boxes start disabled; replaceControls returns
    // the same four.
    lvSatellite->setEnabled(false);
    m_lists->insertWidget(1, lvSatellite);
    btnQPSK_Add = new QToolButton(GroupBox141);
    btnQPSK_Add->setFocusPolicy(Qt::NoFocus);
    btnQPSK_Add->setEnabled(false);
    m_buttons->insertWidget(1, btnQPSK_Add);
    // Modify, Delete and Clear act on the list the operator picked in last, wherever the click puts
    // the focus (in the main window the panel's scroll area takes it from the buttons).
    m_pickedList = new TLastPicked(this, {lvCable, lvSatellite});
    rbToCh1 = new QCheckBox(GroupBox141);
    rbToCh2 = new QCheckBox(GroupBox141);
    rbToCh1->setChecked(true);
    rbToCh1->setEnabled(false);
    rbToCh2->setEnabled(false);
    m_buttons->addWidget(rbToCh1);
    m_buttons->addWidget(rbToCh2);
    btnLcn = new QPushButton(QStringLiteral("LCN"), gbNitParameters);
    btnLcn->hide();
    m_params->addWidget(btnLcn, 1, 2);
    Button1 = new QPushButton(QStringLiteral("Check"), gbNitParameters);
    Button1->hide();
    m_params->addWidget(Button1, 1, 3);

    connect(btnQPSK_Add, &QToolButton::clicked, this, &TfmNIT::btnQPSK_AddClick);
    connect(btnLcn, &QPushButton::clicked, this, &TfmNIT::btnLcnClick);
    connect(Button1, &QPushButton::clicked, this, &TfmNIT::Button1Click);
    setSendHandler([this] { btnSendClick(); });
    // Has to follow the creation of the controls, as it writes to the lists, buttons and boxes
    // made above.
    InitTexts();
}

// Defined here because unique_ptr needs the complete TLcnBlock to delete it.
TfmNIT::~TfmNIT() = default;

void TfmNIT::InitTexts()
{
    setCommonTexts();
    btnQPSK_Add->setText(Text(TextId::Add));
    chkDesc->setText(Text(TextId::InsertPrivateDescription));
    rbToCh1->setText(Text(TextId::ToAChannel));
    rbToCh2->setText(Text(TextId::ToBChannel));
    lvCable->setColumnTitles({Text(TextId::TsId), Text(TextId::OriginalNetworkIdHex),
                              Text(TextId::FrequencyMHz), Text(TextId::SymbolRate),
                              Text(TextId::Constellation)});
    lvSatellite->setColumnTitles({Text(TextId::TsId), Text(TextId::OriginalNetworkIdHex),
                                  Text(TextId::FrequencyGHz), Text(TextId::SymbolRate),
                                  Text(TextId::Polarization)});
}

// Besides the base's choices, this ticks channel A alone and drops the logical channel settings
// made in the dialog.
void TfmNIT::ForgetChoices()
{
    NitFrameBase::ForgetChoices();
    rbToCh1->setChecked(true);
    rbToCh2->setChecked(false);
    *m_lcn = TLcnBlock();
}

// The version is handled in two steps: this asks for a number and versionUsed commits it. The
// counter is reached through static calls, so it is not tied to one frame.
std::optional<int> TfmNIT::nextVersion()
{
    return NitVersionCounter::next();
}

void TfmNIT::versionUsed(int version)
{
    NitVersionCounter::commit(version);
}

// The tag chooses the builder: 0x83 the first form of the descriptor, 0x87 the second. With
// another tag nothing is built and the result is empty without an error. A negative count from a
// builder sets *error, so the caller has to look at that as well as at the bytes.
QByteArray TfmNIT::extraDescriptors(QString *error)
{
    QByteArray out;
    int written = 0;
    if (m_lcn->descriptorTag == 0x83)
        written = BuildLcnDescriptor(out, *m_lcn);
    else if (m_lcn->descriptorTag == 0x87)
        written = BuildLcnV2Descriptor(out, *m_lcn);
    if (written < 0)
        *error = QStringLiteral("The logical channel descriptor holds more than 255 bytes; "
                                "remove services or channel lists.");
    return out;
}

NitEntryList *TfmNIT::targetList() const
{
    return m_pickedList->as<NitEntryList>();
}

QList<QWidget *> TfmNIT::replaceControls() const
{
    return {lvSatellite, btnQPSK_Add, rbToCh1, rbToCh2};
}

QList<NitEntryRow> TfmNIT::satelliteRows() const
{
    return lvSatellite->rows();
}

void TfmNIT::appendLoaded(const NitContent &content)
{
    for (const NitEntryRow &row : content.satellite)
        lvSatellite->appendRow(row);
}

void TfmNIT::btnQPSK_AddClick()
{
    editEntry(lvSatellite, nullptr);
}

void TfmNIT::btnSendClick()
{
    if (m_deviceIp.isEmpty()) {
        showError(QStringLiteral("No device address is set for sending the NIT."));
        return;
    }
    const QByteArray packets = BuildNitPackets();
    if (packets.isEmpty())
        return;
    std::array<std::uint8_t, 2048> buffer{};
    const int count = static_cast<int>(packets.size());
    // Byte 3 is 7 when the first channel box is ticked and 8 otherwise. The last two bytes hold
    // the length of the packets without this header, low byte first: two 188-byte packets are 376
    // = 0x178, sent as 0x78 0x01.
    const std::uint8_t header[9] = {0x47, 0x47, 0x02, static_cast<std::uint8_t>(rbToCh1->isChecked() ? 7 : 8),
                                    0x00, 0x01, 0x00, static_cast<std::uint8_t>(count & 0xFF),
                                    static_cast<std::uint8_t>((count >> 8) & 0xFF)};
    std::memcpy(buffer.data(), header, 9);
    std::memcpy(buffer.data() + 9, packets.constData(), static_cast<size_t>(count));
    // The page shows nothing of the reply; a unit that does not echo the header is told through the
    // transport's note, as silence is.
    const std::span<const std::uint8_t> request(buffer.data(), static_cast<size_t>(9 + count));
    // A port set for this page wins; 0 or less falls back to the selected port.
    ExchangeOnce(m_deviceIp, m_devicePort > 0 ? m_devicePort : SelectedPort(), request, buffer, kOpenRecvTimeoutMs,
                 TReplyRule{request.first(3)});
}

void TfmNIT::btnLcnClick()
{
    if (!m_lcnDialog)
        m_lcnDialog = new TfrmLcn(this);
    // The dialog is kept between openings, so loading it afresh replaces what a cancelled edit
    // left behind. exec returns 1 when the dialog is accepted, and m_lcn changes only then.
    m_lcnDialog->LoadBlock(*m_lcn);
    if (m_lcnDialog->exec() == 1)
        m_lcnDialog->SaveBlock(*m_lcn);
}

void TfmNIT::Button1Click()
{
    const QByteArray section = BuildNitSection();
    if (section.isEmpty())
        return;
    QByteArray packets;
    PacketizeSection(packets, section, kNitPid, 0);
    QString error;
    const QList<QByteArray> back = NitTree::reassemble(packets, &error);
    // Exactly one section must come back. The comparison stops at the built length, so bytes after
    // it do not count as a difference.
    const bool same = back.size() == 1 && back[0].left(section.size()) == section;
    qDebug().noquote() << (same ? "NIT packets reassemble to the built section"
                                : "NIT packets do not reassemble to the built section");
    const NitTreeParse parsed = NitTree::parseSection(section);
    const auto trace = [](const NitTreeNode &loop) {
        for (const NitTreeNode &d : loop.children) {
            if (d.tag != 0x83 || d.bytes.size() < 2)
                continue;
            // Starts behind the tag and length bytes and takes 4 bytes an entry: a 16-bit service
            // id, then a number in the low 10 bits. The bytes 00 65 FD 0A print service 101 and
            // number 1 << 8 | 10 = 266. An incomplete entry at the end is left out.
            for (qsizetype i = 2; i + 4 <= d.bytes.size(); i += 4) {
                const auto b = [&](qsizetype k) { return static_cast<unsigned char>(d.bytes.at(k)); };
                qDebug().noquote() << QString::asprintf("service_id:%d,logical_channel_number:%d",
                                                        b(i) << 8 | b(i + 1), (b(i + 2) & 0x03) << 8 | b(i + 3));
            }
        }
    };
    // The fixed child positions used below rely on a section that parsed.
    if (!parsed.ok())
        return;
    // Child 1 is the loop of the network's own descriptors and child 2 the list of transport
    // streams, each with its descriptor loop as child 1.
    trace(parsed.section.children[1]);
    for (const NitTreeNode &ts : parsed.section.children[2].children)
        trace(ts.children[1]);
}

} // namespace orvik
