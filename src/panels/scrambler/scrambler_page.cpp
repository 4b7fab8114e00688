#include "panels/scrambler/scrambler_page.h"

#include "panels/base/tfm_dev.h"
#include "panels/core/ac_table.h"
#include "panels/core/scrambler_checks.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

constexpr int kScramblerPageGetTimeoutMs = 500;
constexpr int kScramblerPageSetTimeoutMs = 1000;
constexpr int kScramblerPageAcTimeoutMs = 1000;
constexpr int kScramblerPageLinkTimeoutMs = 1000;
constexpr int kScramblerPageGetBuffer = 8192;
constexpr int kScramblerPageSetBuffer = 1376;
constexpr int kScramblerPageAcDatagram = 2006;
constexpr int kScramblerPageAcStreamMax = 8005;
constexpr int kScramblerPageAcSendMax = 8048;
constexpr int kScramblerPageAcChunk = 1000;
constexpr int kScramblerPageFirstComponent = 3; // program number, PMT PID and PCR PID come first

// The role that marks a program node with its position.
constexpr int kScramblerPositionRole = Qt::UserRole + 1;

const QColor kScramblerLampUp(0, 128, 0);
const QColor kScramblerLampDown(255, 0, 0);

template <class Widget>
Widget *scramblerMake(QWidget *parent, const QString &name)
{
    auto *w = new Widget(parent);
    w->setObjectName(name);
    return w;
}

QLabel *scramblerLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = scramblerMake<QLabel>(parent, name);
    label->setText(text);
    return label;
}

QLineEdit *scramblerEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *edit = scramblerMake<QLineEdit>(parent, name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QString scramblerHex4(unsigned value)
{
    return QString::number(value, 16).toUpper().rightJustified(4, u'0');
}

QString scramblerChannelName(const char *pattern, int channel)
{
    return QString::fromLatin1(pattern).arg(channel + 1);
}

} // namespace

// ---- Construction and form ------------------------------------------------------------------------

TfmScramblerPage::TfmScramblerPage(const ScramblerProfile &profile, QWidget *parent)
    : QFrame(parent)
    , TypeByte(profile.typeByte)
    , m_profile(profile)
{
    setObjectName(QLatin1String(profile.className + 1));
    buildForm();
}

TfmScramblerPage::~TfmScramblerPage() = default;

void TfmScramblerPage::buildForm()
{
    auto *outer = new QVBoxLayout(this);
    PageControl2 = scramblerMake<QTabWidget>(this, QStringLiteral("PageControl2"));
    outer->addWidget(PageControl2);
    auto *program = scramblerMake<QWidget>(PageControl2, QStringLiteral("TabProgram"));
    auto *parameters = scramblerMake<QWidget>(PageControl2, QStringLiteral("tabScramblerParm"));
    PageControl2->addTab(program, QStringLiteral("Program"));
    PageControl2->addTab(parameters, QStringLiteral("Parameters"));
    PageControl2->setTabVisible(1, false);

    auto *grid = new QGridLayout(program);
    PrgTree = scramblerMake<QTreeWidget>(program, QStringLiteral("PrgTree"));
    PrgTree->setHeaderHidden(true);
    PrgTree->setColumnCount(1);
    auto *rootItem = new QTreeWidgetItem(PrgTree, QStringList{QStringLiteral("ASI IN (0 Mbps)")});
    rootItem->setFlags(rootItem->flags() & ~Qt::ItemIsUserCheckable);
    grid->addWidget(PrgTree, 0, 0, 3, 1);

    // CA channel tabs.
    pgc = scramblerMake<QTabWidget>(program, QStringLiteral("pgc"));
    static const int kEcmgIpLabels[] = {194, 200, 208, 216};
    static const int kSuperCasLabels[] = {197, 205, 213, 222};
    for (int c = 0; c < kScramblerChannels; ++c) {
        ChannelControls &ch = Channels[std::size_t(c)];
        auto *tab = scramblerMake<QWidget>(pgc, scramblerChannelName("tabCH%1Property", c));
        pgc->addTab(tab, scramblerChannelName("CH%1 Property", c));
        auto *form = new QGridLayout(tab);
        const auto name = [c](const char *pattern) { return scramblerChannelName(pattern, c); };
        ch.ecmgIp = scramblerEdit(tab, name("edtScramblerCh%1EcmgIp"), 15);
        ch.ecmgPort = scramblerEdit(tab, name("edtScramblerCh%1EcmgPort"), 5);
        ch.emmgTcpPort = scramblerEdit(tab, name("edtScramblerCh%1EmmgTcpPort"), 5);
        ch.emmgUdpPort = scramblerEdit(tab, name("edtScramblerCh%1EmmgUdpPort"), 5);
        ch.superCasId = scramblerEdit(tab, name("edtScramblerCh%1Super_CAS_ID"), 8);
        ch.enable = scramblerMake<QCheckBox>(tab, name("cbScramblerCh%1Enable"));
        ch.enable->setText(name("CH%1 Activate Setting"));
        ch.ecmChId = scramblerEdit(tab, name("edtScramblerCh%1EcmChId"), 4);
        ch.emmPid = scramblerEdit(tab, name("edtScramblerCh%1EmmPid"), 4);
        ch.emmgMode = scramblerMake<QComboBox>(tab, name("cbScramblerCh%1EmmgCommType"));
        ch.emmgMode->addItems({QStringLiteral("TCP"), QStringLiteral("UDP")});
        ch.protocolVersion = scramblerMake<QComboBox>(tab, name("cbScramblerCh%1ProtocolVersion"));
        ch.protocolVersion->setEditable(true);
        ch.protocolVersion->addItems({QStringLiteral("2"), QStringLiteral("3")});
        int row = 0;
        form->addWidget(scramblerLabel(tab, QStringLiteral("Label%1").arg(kEcmgIpLabels[c]),
                                       QStringLiteral("ECMG IP Address")), row, 0);
        form->addWidget(ch.ecmgIp, row++, 1, 1, 2);
        form->addWidget(scramblerLabel(tab, name("lblECMGPort%1"), QStringLiteral("ECMG Port")), row, 0);
        form->addWidget(ch.ecmgPort, row++, 1, 1, 2);
        form->addWidget(scramblerLabel(tab, name("lblEMMGTCPPort%1"), QStringLiteral("EMMG Port(TCP)")), row, 0);
        form->addWidget(ch.emmgTcpPort, row++, 1, 1, 2);
        form->addWidget(scramblerLabel(tab, name("lblEMMGUDPPort%1"), QStringLiteral("EMMG Port(UDP)")), row, 0);
        form->addWidget(ch.emmgUdpPort, row++, 1, 1, 2);
        form->addWidget(scramblerLabel(tab, QStringLiteral("Label%1").arg(kSuperCasLabels[c]),
                                       QStringLiteral("Super_CAS_ID")), row, 0);
        form->addWidget(ch.superCasId, row, 1);
        form->addWidget(scramblerLabel(tab, name("lbl4Bytes%1"), QStringLiteral("(4Bytes)")), row++, 2);
        form->addWidget(ch.enable, row++, 0, 1, 3);
        form->addWidget(scramblerLabel(tab, name("lblECMCHID%1"), QStringLiteral("ECM CH ID")), row, 0);
        form->addWidget(ch.ecmChId, row++, 1, 1, 2);
        form->addWidget(scramblerLabel(tab, name("lblEMMPID%1"), QStringLiteral("EMM PID(0x)")), row, 0);
        form->addWidget(ch.emmPid, row++, 1, 1, 2);
        form->addWidget(scramblerLabel(tab, name("lblEMMGMode%1"), QStringLiteral("EMMG Mode")), row, 0);
        form->addWidget(ch.emmgMode, row++, 1, 1, 2);
        form->addWidget(scramblerLabel(tab, name("lblProtocolVersion%1"), QStringLiteral("Protocol Version")), row, 0);
        form->addWidget(ch.protocolVersion, row++, 1, 1, 2);
    }
    grid->addWidget(pgc, 0, 1);

    // Link lamps and the selected program's fields.
    auto *panel = scramblerMake<QFrame>(program, QStringLiteral("Panel1"));
    auto *fields = new QGridLayout(panel);
    shpEcmg1 = scramblerMake<TYesNoShape>(panel, QStringLiteral("shpEcmg1"));
    shpEmmg1 = scramblerMake<TYesNoShape>(panel, QStringLiteral("shpEmmg1"));
    for (TYesNoShape *lamp : {shpEcmg1, shpEmmg1}) {
        lamp->setFixedSize(16, 16);
        lamp->setBrushColor(kScramblerLampDown);
    }
    Label155 = scramblerLabel(panel, QStringLiteral("Label155"), QStringLiteral("ECMG1"));
    Label258 = scramblerLabel(panel, QStringLiteral("Label258"), QStringLiteral("EMMG1"));
    fields->addWidget(shpEcmg1, 0, 0);
    fields->addWidget(Label155, 0, 1);
    fields->addWidget(shpEmmg1, 0, 2);
    fields->addWidget(Label258, 0, 3);
    Edit45 = scramblerEdit(panel, QStringLiteral("Edit45"), 0);
    Edit45->setReadOnly(true);
    fields->addWidget(scramblerLabel(panel, QStringLiteral("lblProgramName"), QStringLiteral("Program Name")), 1, 0, 1, 2);
    fields->addWidget(Edit45, 1, 2, 1, 5);
    fields->addWidget(scramblerLabel(panel, QStringLiteral("lblACIndex"), QStringLiteral("AC Index")), 2, 2);
    fields->addWidget(scramblerLabel(panel, QStringLiteral("lblEcmPid"), QStringLiteral("ECM PID")), 2, 4);
    fields->addWidget(scramblerLabel(panel, QStringLiteral("lblEcmId"), QStringLiteral("ECM ID")), 2, 6);
    for (int c = 0; c < kScramblerChannels; ++c) {
        ChannelControls &ch = Channels[std::size_t(c)];
        const auto name = [c](const char *pattern) { return scramblerChannelName(pattern, c); };
        ch.acIndex = scramblerMake<QComboBox>(panel, name("cbScramblerCh%1AcIndex"));
        if (c >= 2)
            ch.acIndex->addItems({QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333"),
                                  QStringLiteral("4444"), QStringLiteral("5555")});
        ch.acIndex->setCurrentIndex(-1);
        ch.ecmPid = scramblerEdit(panel, name("edtScramblerCh%1EcmPid"), 4);
        ch.ecmId = scramblerEdit(panel, name("edtScramblerCh%1EcmId"), 4);
        const int row = 3 + c;
        fields->addWidget(scramblerLabel(panel, name("lblCH%1ACIndex"), name("CH%1")), row, 0, 1, 2);
        fields->addWidget(ch.acIndex, row, 2);
        fields->addWidget(scramblerLabel(panel, name("lblCH%1EcmPid0x"), QStringLiteral("0x")), row, 3);
        fields->addWidget(ch.ecmPid, row, 4);
        fields->addWidget(scramblerLabel(panel, name("lblCH%1EcmId0x"), QStringLiteral("0x")), row, 5);
        fields->addWidget(ch.ecmId, row, 6);
    }
    grid->addWidget(panel, 1, 1);

    // Basic property and buttons.
    auto *basic = scramblerMake<QGroupBox>(program, QStringLiteral("gbBasicProperty"));
    basic->setTitle(QStringLiteral("Basic Property"));
    auto *basicGrid = new QGridLayout(basic);
    pnlIp = scramblerMake<QFrame>(basic, QStringLiteral("pnlIp"));
    new QHBoxLayout(pnlIp);
    pnlIp->layout()->setContentsMargins(0, 0, 0, 0);
    edtCryptoPeriod = scramblerEdit(basic, QStringLiteral("edtCryptoPeriod"), 20);
    edtScramblerOutputStream = scramblerEdit(basic, QStringLiteral("edtScramblerOutputStream"), 6);
    edtScramblerOutputStream->setText(QStringLiteral("50.000"));
    basicGrid->addWidget(scramblerLabel(basic, QStringLiteral("lblIPAddress"), QStringLiteral("IP Address")), 0, 0);
    basicGrid->addWidget(pnlIp, 0, 1, 1, 2);
    basicGrid->addWidget(scramblerLabel(basic, QStringLiteral("lblCryptoPeriod"), QStringLiteral("Crypto Period")), 1, 0);
    basicGrid->addWidget(edtCryptoPeriod, 1, 1);
    basicGrid->addWidget(scramblerLabel(basic, QStringLiteral("lblSec"), QStringLiteral("Sec")), 1, 2);
    basicGrid->addWidget(scramblerLabel(basic, QStringLiteral("lblOutputStream"), QStringLiteral("Output Bitrate")), 2, 0);
    basicGrid->addWidget(edtScramblerOutputStream, 2, 1);
    basicGrid->addWidget(scramblerLabel(basic, QStringLiteral("lblMbps"), QStringLiteral("Mbps")), 2, 2);
    grid->addWidget(basic, 2, 1);

    auto *buttons = new QHBoxLayout;
    const auto button = [program, buttons](QPushButton *&target, const char *name, const char *caption) {
        target = scramblerMake<QPushButton>(program, QLatin1String(name));
        target->setText(QLatin1String(caption));
        buttons->addWidget(target);
    };
    button(btnParsePrg, "btnParsePrg", "Parse Prg");
    button(btnTessaly, "btnTessaly", "PSI/SI Editor");
    buttons->addStretch();
    button(btnTableAC, "btnTableAC", "AC Table");
    button(btnRefresh, "btnRefresh", "Refresh");
    button(btnConfirm, "btnConfirm", "Confirm");
    btnParsePrg->hide();
    btnTessaly->setVisible(m_profile.psiSiButton);
    btnConfirm->setEnabled(false);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(btnRefresh, &QPushButton::clicked, this, &TfmScramblerPage::btnRefreshClick);
    connect(btnConfirm, &QPushButton::clicked, this, &TfmScramblerPage::btnConfirmClick);
    connect(btnTableAC, &QPushButton::clicked, this, &TfmScramblerPage::btnTableACClick);
    connect(btnTessaly, &QPushButton::clicked, this, &TfmScramblerPage::btnTessalyClick);
    connect(PrgTree, &QTreeWidget::currentItemChanged, this, &TfmScramblerPage::PrgTreeChange);
    connect(PrgTree, &QTreeWidget::itemChanged, this, &TfmScramblerPage::PrgTreeItemChanged);
    connect(pgc, &QTabWidget::currentChanged, this, &TfmScramblerPage::pgcChange);
    for (int c = 0; c < kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        connect(ch.enable, &QCheckBox::toggled, this, [this, c] { channelEnableClick(c); });
        connect(ch.acIndex, &QComboBox::currentIndexChanged, this, [this, c] { acIndexChange(c); });
        BindEditExit(ch.ecmPid, [this, c](QLineEdit *) { ecmPidExit(c); });
        BindEditExit(ch.ecmId, [this, c](QLineEdit *) { ecmIdExit(c); });
        channelEnableClick(c);
    }
}

void TfmScramblerPage::applyCaptions()
{
    btnRefresh->setText(QStringLiteral("Refresh"));
    btnConfirm->setText(QStringLiteral("Confirm"));
    btnParsePrg->setText(QStringLiteral("Parse Prg"));
    btnTableAC->setText(QStringLiteral("AC Table"));
    btnTessaly->setText(Text(TextId::PsiSiEditor));
    if (m_profile.keepsFormCaptions) {
        // The 0x91 form's own texts.
        findChild<QLabel *>(QStringLiteral("Label194"))->setText(QStringLiteral("ECMG IP Address   "));
        for (const char *name : {"Label200", "Label208", "Label216"})
            findChild<QLabel *>(QLatin1String(name))->setText(QStringLiteral("ECMG IP Address    "));
        for (const char *name : {"Label197", "Label205", "Label213", "Label222"})
            findChild<QLabel *>(QLatin1String(name))->setText(QStringLiteral("Super_CAS_ID   "));
        return;
    }
    PageControl2->setTabText(0, Text(TextId::ProgramLower));
    PageControl2->setTabText(1, Text(TextId::Parameters));
    for (const char *name : {"Label194", "Label200", "Label208", "Label216"})
        findChild<QLabel *>(QLatin1String(name))->setText(Text(TextId::EcmgIpAddress));
    for (const char *name : {"Label197", "Label205", "Label213", "Label222"})
        findChild<QLabel *>(QLatin1String(name))->setText(Text(TextId::SuperCasId));
}

void TfmScramblerPage::InitUI()
{
    if (m_initialised)
        return;
    m_initialised = true;
    pgc->setCurrentIndex(0);
    applyCaptions();
    for (const ChannelControls &ch : Channels)
        TKeyPress_Value16_Limit::instance().Bind(ch.ecmId);
    pgcChange();

    static_cast<QFrame *>(pnlIp)->setFrameShape(QFrame::NoFrame);
    IpEdit = new TIPEdit(pnlIp);
    IpEdit->setObjectName(QStringLiteral("IpEdit"));
    pnlIp->layout()->addWidget(IpEdit);
    for (int field = 0; field < 4; ++field)
        IpEdit->SetFieldRange(field, FieldRange(0, 255));
    ensureBinder();
    bindChecks();
}

void TfmScramblerPage::ensureBinder()
{
    const TBlockLayout &layout = ScramblerConfigLayout(order());
    if (m_binder && &m_binder->layout() == &layout)
        return;
    m_binder = std::make_unique<TBlockBinder>(this, layout);
    m_binder->Bind();
}

// ---- Owner operations -------------------------------------------------------------------------------

void TfmScramblerPage::Reserved() {}

void TfmScramblerPage::SetCard(std::uint32_t card)
{
    m_cardNo = card;
    invalidateConfig();
}

void TfmScramblerPage::SetOutCh(std::uint32_t outCh)
{
    m_outCh = outCh;
    invalidateConfig();
}

std::uint8_t TfmScramblerPage::typeByte() const
{
    return std::uint8_t(TypeByte);
}

WireOrder TfmScramblerPage::order() const
{
    return !m_profile.ownerSetsByteOrder || SwapBytes ? WireOrder::BigEndian : WireOrder::LittleEndian;
}

std::array<std::uint8_t, 5> TfmScramblerPage::header(std::uint8_t command) const
{
    return ScramblerHeader(typeByte(), command, m_cardNo, m_outCh);
}

QString TfmScramblerPage::ownerIp() const
{
    return Owner ? Owner->GetDeviceIp() : QString();
}

int TfmScramblerPage::ownerPort() const
{
    return Owner ? Owner->GetDevicePort() : 0;
}

TfmScramblerPage::ConfigSource TfmScramblerPage::currentSource() const
{
    return ConfigSource{ownerIp(), ownerPort(), m_cardNo, m_outCh, typeByte(), order()};
}

bool TfmScramblerPage::configValidForCurrent() const
{
    return m_configSource && *m_configSource == currentSource();
}

void TfmScramblerPage::invalidateConfig()
{
    m_configSource.reset();
    btnConfirm->setEnabled(false);
}

QTreeWidgetItem *TfmScramblerPage::root() const
{
    return PrgTree->topLevelItem(0);
}

// ---- Refresh and the configuration block ------------------------------------------------------------

void TfmScramblerPage::btnRefreshClick()
{
    ReadConfig();
    BuildProgramTree();
    ReadAcTable();
    checkMarksFromMasks();
    for (const ChannelControls &ch : Channels) {
        const QSignalBlocker quiet(ch.acIndex);
        ch.acIndex->setCurrentIndex(-1);
    }
    if (m_profile.showsProtocolVersions) {
        for (int c = 0; c < kScramblerChannels; ++c)
            Channels[std::size_t(c)].protocolVersion->setCurrentText(QString::number(m_config.protocolVersion(c)));
    }
}

bool TfmScramblerPage::ReadConfig()
{
    if (!Owner || !m_initialised)
        return false;
    const auto request = header(kScramblerConfigGet);
    std::vector<std::uint8_t> reply(kScramblerPageGetBuffer);
    CUdpSocket socket;
    if (socket.Open(ownerIp(), ownerPort()) < 0)
        return false;
    socket.SetRecvTimeout(kScramblerPageGetTimeoutMs);
    socket.Send(request);
    const int received = socket.Recv(reply);
    socket.Close();
    // Only a whole block that echoes the request is taken.
    if (received < 5 + kScramblerBlockSize || !std::equal(request.begin(), request.end(), reply.begin()))
        return false;

    m_config = ScramblerConfig(order());
    m_config.bytes = QByteArray(reinterpret_cast<const char *>(reply.data()) + 5, kScramblerBlockSize);
    ensureBinder();
    m_binder->Show(m_config.bytes);
    for (int c = 0; c < kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        QLineEdit *port = m_config.emmgMode(c) != 0 ? ch.emmgUdpPort : ch.emmgTcpPort;
        port->setText(QString::number(m_config.emmgPort(c)));
        channelEnableClick(c);
    }
    m_configSource = currentSource();
    btnConfirm->setEnabled(true);
    return true;
}

ScramblerConfig TfmScramblerPage::collectConfig() const
{
    ScramblerConfig next(order());
    next.bytes = m_binder->Collect(m_config.bytes);
    TFieldRow port = WholeRow("", 0, 2);
    TFieldRow version = WholeRow("", 0, 1);
    for (int c = 0; c < kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        QLineEdit *portEdit = next.emmgMode(c) != 0 ? ch.emmgUdpPort : ch.emmgTcpPort;
        try {
            next.setEmmgPort(c, std::uint16_t(FieldValueFromText(port, portEdit->text())));
        } catch (const ConversionError &) {
            portEdit->setFocus();
            throw;
        }
        try {
            next.setProtocolVersion(c, std::uint8_t(FieldValueFromText(version, ch.protocolVersion->currentText())));
        } catch (const ConversionError &) {
            ch.protocolVersion->setFocus();
            throw;
        }
    }
    masksFromCheckMarks(next);
    return next;
}

void TfmScramblerPage::btnConfirmClick()
{
    if (!configValidForCurrent()) {
        invalidateConfig();
        return;
    }
    GuardConversion(
        [this] {
            const ScramblerConfig next = collectConfig();
            const auto head = header(kScramblerConfigSet);
            std::vector<std::uint8_t> buffer(kScramblerPageSetBuffer);
            std::copy(head.begin(), head.end(), buffer.begin());
            std::copy(next.bytes.begin(), next.bytes.end(), buffer.begin() + 5);
            m_config = next;
            SendRequest(ownerIp(), ownerPort(), buffer, 5 + kScramblerBlockSize, kScramblerPageSetTimeoutMs);
        },
        this);
}

void TfmScramblerPage::btnTessalyClick()
{
    ShowTableEditor(ownerIp(), 2);
}

// ---- AC table ----------------------------------------------------------------------------------------

void TfmScramblerPage::ReadAcTable()
{
    if (!Owner)
        return;
    const auto request = header(kScramblerAcGet);
    CUdpSocket socket;
    if (socket.Open(ownerIp(), ownerPort()) < 0)
        return;
    socket.Send(request);
    QByteArray stream;
    std::vector<std::uint8_t> datagram(kScramblerPageAcDatagram);
    int count = 1;
    for (int attempt = 0; attempt < count; ++attempt) {
        socket.SetRecvTimeout(kScramblerPageAcTimeoutMs);
        const int received = socket.Recv(datagram);
        if (received < 0) {
            if (attempt == 0) {
                socket.Close();
                return;
            }
            continue;
        }
        if (received == 8)
            break;
        if (received < 8)
            continue; // no data to take
        if (attempt == 0)
            count = datagram[7];
        const qsizetype room = kScramblerPageAcStreamMax - stream.size();
        stream.append(reinterpret_cast<const char *>(datagram.data()) + 8, std::min<qsizetype>(received - 8, room));
    }
    socket.Close();

    if (AboutBox10)
        AboutBox10->ClearRows();
    for (const ChannelControls &ch : Channels) {
        const QSignalBlocker quiet(ch.acIndex);
        ch.acIndex->clear();
    }
    for (const AcTableEntry &entry : ParseAcTableStream(stream)) {
        const QString name = DecodeDeviceText(entry.name);
        for (const ChannelControls &ch : Channels) {
            const QSignalBlocker quiet(ch.acIndex);
            ch.acIndex->addItem(name);
            ch.acIndex->setCurrentIndex(-1);
        }
        if (!entry.data.isEmpty() && AboutBox10)
            AboutBox10->AppendRow(AcTableRowOf(entry));
    }
}

void TfmScramblerPage::WriteAcTable()
{
    if (!Owner)
        return;
    const QList<AcTableRow> rows = AboutBox10 ? AboutBox10->Rows() : QList<AcTableRow>();
    // Every row is checked before anything is cleared or sent.
    const AcTableStreamBuild built = BuildAcTableStream(rows, kScramblerPageAcSendMax);
    if (!built.ok()) {
        ShowMessageBox(this, built.error, QStringLiteral("AC Table"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    for (const ChannelControls &ch : Channels) {
        const QSignalBlocker quiet(ch.acIndex);
        ch.acIndex->clear();
        for (const QByteArray &name : built.names)
            ch.acIndex->addItem(DecodeDeviceText(name));
        ch.acIndex->setCurrentIndex(-1);
    }
    CUdpSocket socket;
    if (socket.Open(ownerIp(), ownerPort()) < 0)
        return;
    for (const QByteArray &datagram : AcTableSetDatagrams(header(kScramblerAcSet), built.stream, kScramblerPageAcChunk))
        socket.Send({reinterpret_cast<const std::uint8_t *>(datagram.constData()), std::size_t(datagram.size())});
    socket.Close();
}

void TfmScramblerPage::btnTableACClick()
{
    if (!AboutBox10)
        return;
    AboutBox10->btnConfirm->show();
    AboutBox10->ShowModal();
    if (AboutBox10->Confirmed())
        WriteAcTable();
}

// ---- Program tree --------------------------------------------------------------------------------

void TfmScramblerPage::BuildProgramTree()
{
    const QSignalBlocker quiet(PrgTree);
    const QScopedValueRollback updating(m_updatingTree, true);
    QTreeWidgetItem *rootItem = root();
    qDeleteAll(rootItem->takeChildren());
    m_programs.clear();
    const int count = GetPrgCount ? std::max(0, GetPrgCount(ownerIp(), ownerPort(), int(m_cardNo), int(m_outCh))) : 0;
    for (int p = 0; p < count; ++p) {
        // A record the function leaves alone starts cleared.
        std::array<std::uint8_t, kOutputProgramRecordSize> record{};
        if (GetPrgInfo)
            GetPrgInfo(ownerIp(), ownerPort(), record, int(m_cardNo), int(m_outCh), p);
        m_programs.push_back(DecodeOutputProgramRecord(record));
        const OutputProgramRecord &program = m_programs.back();

        auto *node = new QTreeWidgetItem(rootItem, QStringList{QStringLiteral("Prg Name: ") + program.name});
        node->setData(0, kScramblerPositionRole, p);
        const bool hasSlot = ScramblerConfig::HasSlot(p);
        if (hasSlot)
            node->setCheckState(0, Qt::Unchecked);
        else
            node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
        if (p == 0) {
            Edit45->setText(program.name);
            rootItem->setExpanded(true);
        }
        for (const QString &detail : {QStringLiteral("Program Number:") + scramblerHex4(program.number),
                                      QStringLiteral("PMT PID: 0x") + scramblerHex4(program.pmtPid),
                                      QStringLiteral("PCR PID:0x") + scramblerHex4(program.pcrPid)}) {
            auto *item = new QTreeWidgetItem(node, QStringList{detail});
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
        for (const OutputProgramStream &stream : program.streams) {
            const QString caption = StreamTypeName(int(stream.type)) + QStringLiteral(": 0x")
                                    + QString::number(stream.pid, 16).toUpper().rightJustified(2, u'0');
            auto *component = new QTreeWidgetItem(node, QStringList{caption});
            if (hasSlot)
                component->setCheckState(0, Qt::Unchecked);
            else
                component->setFlags(component->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    PrgTree->viewport()->update();
}

void TfmScramblerPage::checkMarksFromMasks()
{
    const QSignalBlocker quiet(PrgTree);
    QTreeWidgetItem *rootItem = root();
    for (int p = 0; p < rootItem->childCount() && ScramblerConfig::HasSlot(p); ++p) {
        QTreeWidgetItem *node = rootItem->child(p);
        const std::uint32_t mask = m_config.mask(p);
        bool all = true;
        for (int k = 0; k < 32 && kScramblerPageFirstComponent + k < node->childCount(); ++k) {
            const bool set = (mask >> k & 1u) != 0;
            node->child(kScramblerPageFirstComponent + k)->setCheckState(0, set ? Qt::Checked : Qt::Unchecked);
            all = all && set;
        }
        node->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    }
}

void TfmScramblerPage::masksFromCheckMarks(ScramblerConfig &config) const
{
    QTreeWidgetItem *rootItem = root();
    for (int p = 0; p < rootItem->childCount() && ScramblerConfig::HasSlot(p); ++p) {
        QTreeWidgetItem *node = rootItem->child(p);
        std::uint32_t mask = 0;
        for (int k = 0; k < 32 && kScramblerPageFirstComponent + k < node->childCount(); ++k) {
            if (node->child(kScramblerPageFirstComponent + k)->checkState(0) == Qt::Checked)
                mask |= 1u << k;
        }
        config.setMask(p, mask);
    }
}

void TfmScramblerPage::PrgTreeItemChanged(QTreeWidgetItem *item)
{
    if (m_updatingTree || !item || !item->parent())
        return;
    const QScopedValueRollback updating(m_updatingTree, true);
    const QSignalBlocker quiet(PrgTree);
    if (item->parent() == root()) {
        // The program's box: every component follows it.
        for (int k = kScramblerPageFirstComponent; k < item->childCount(); ++k)
            item->child(k)->setCheckState(0, item->checkState(0));
    } else {
        QTreeWidgetItem *program = item->parent();
        bool any = false;
        for (int k = kScramblerPageFirstComponent; k < program->childCount(); ++k)
            any = any || program->child(k)->checkState(0) == Qt::Checked;
        program->setCheckState(0, any ? Qt::Checked : Qt::Unchecked);
    }
    PrgTree->viewport()->update();
}

int TfmScramblerPage::CurrentProgramIndex() const
{
    const QTreeWidgetItem *item = PrgTree->currentItem();
    if (!item)
        return -1;
    if (item == root())
        return 0;
    while (item->parent() && item->parent() != root())
        item = item->parent();
    return root()->indexOfChild(const_cast<QTreeWidgetItem *>(item));
}

void TfmScramblerPage::PrgTreeChange()
{
    const QTreeWidgetItem *item = PrgTree->currentItem();
    if (!item || item->parent() != root())
        return;
    showProgramFields();
    const int p = root()->indexOfChild(const_cast<QTreeWidgetItem *>(item));
    if (p >= 0 && std::size_t(p) < m_programs.size())
        Edit45->setText(m_programs[std::size_t(p)].name);
    PrgTree->setFocus();
}

void TfmScramblerPage::showProgramFields()
{
    const int p = CurrentProgramIndex();
    const bool hasSlot = ScramblerConfig::HasSlot(p);
    for (int c = 0; c < kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        const QSignalBlocker quietList(ch.acIndex);
        if (hasSlot) {
            const std::uint8_t index = m_config.acIndex(c, p);
            ch.acIndex->setCurrentIndex(index == kScramblerNoAcIndex || index >= ch.acIndex->count() ? -1 : index);
            ch.ecmPid->setText(scramblerHex4(m_config.ecmPid(c, p)));
            ch.ecmId->setText(scramblerHex4(m_config.ecmId(c, p)));
        } else {
            ch.acIndex->setCurrentIndex(-1);
            ch.ecmPid->clear();
            ch.ecmId->clear();
        }
        channelEnableClick(c);
    }
}

// ---- Per-program fields --------------------------------------------------------------------------

void TfmScramblerPage::channelEnableClick(int channel)
{
    const ChannelControls &ch = Channels[std::size_t(channel)];
    // Positions past the block's 32 have no per-program entries.
    const bool on = ch.enable->isChecked() && CurrentProgramIndex() < kScramblerProgramSlots;
    ch.acIndex->setEnabled(on);
    ch.ecmPid->setEnabled(on);
    ch.ecmId->setEnabled(on);
}

void TfmScramblerPage::acIndexChange(int channel)
{
    const int p = CurrentProgramIndex();
    if (!ScramblerConfig::HasSlot(p))
        return;
    const int index = Channels[std::size_t(channel)].acIndex->currentIndex();
    m_config.setAcIndex(channel, p, index < 0 || index > 254 ? kScramblerNoAcIndex : std::uint8_t(index));
}

void TfmScramblerPage::ecmIdExit(int channel)
{
    const int p = CurrentProgramIndex();
    if (!ScramblerConfig::HasSlot(p))
        return;
    const QString text = Channels[std::size_t(channel)].ecmId->text();
    GuardConversion(
        [&] {
            if (text.trimmed().isEmpty())
                throw ConversionError::notNumber(text);
            const int value = HexTextToInt(text);
            if (value < 0 || value > 0xFFFF)
                throw ConversionError(QStringLiteral("'%1' is out of range (0 to FFFF)").arg(text));
            m_config.setEcmId(channel, p, std::uint16_t(value));
        },
        this);
}

void TfmScramblerPage::ecmPidExit(int channel)
{
    const int p = CurrentProgramIndex();
    applyExit(Channels[std::size_t(channel)].ecmPid, [this, channel, p](const QString &text) {
        ScramblerExit result = ScramblerEcmPidExit(channel, text);
        if (result.value && ScramblerConfig::HasSlot(p))
            m_config.setEcmPid(channel, p, *result.value);
        return result;
    });
}

// ---- Colours, view reset and link status -----------------------------------------------------------

void TfmScramblerPage::pgcChange()
{
    const int selected = pgc->currentIndex();
    for (int c = 0; c < kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        const QColor colour = palette().color(c == selected ? QPalette::Base : QPalette::Button);
        for (QWidget *w : std::initializer_list<QWidget *>{ch.acIndex, ch.ecmPid, ch.ecmId}) {
            QPalette shade = w->palette();
            shade.setColor(QPalette::Base, colour);
            w->setPalette(shade);
        }
    }
}

QString TfmScramblerPage::rootPrefix() const
{
    return m_profile.inputRootCaption ? Text(TextId::Input).trimmed() : QStringLiteral("ASI IN");
}

bool TfmScramblerPage::rootCaptionRefreshes() const
{
    if (root()->isHidden())
        return false;
    if (m_profile.rootRefresh == ScramblerRootRefresh::WhileNotScrolledAbove)
        return PrgTree->verticalScrollBar()->value() == 0;
    return true;
}

void TfmScramblerPage::setLamps(int channel, bool ecmgUp, bool emmgUp)
{
    shpEcmg1->setBrushColor(ecmgUp ? kScramblerLampUp : kScramblerLampDown);
    shpEmmg1->setBrushColor(emmgUp ? kScramblerLampUp : kScramblerLampDown);
    if (channel >= 0) {
        Label155->setText(QStringLiteral("ECMG%1").arg(channel + 1));
        Label258->setText(QStringLiteral("EMMG%1").arg(channel + 1));
    }
}

void TfmScramblerPage::ResetView(bool full)
{
    setLamps(-1, false, false);
    if (!full)
        return;
    QTreeWidgetItem *rootItem = root();
    rootItem->setData(0, Qt::CheckStateRole, QVariant());
    rootItem->setFlags(rootItem->flags() & ~Qt::ItemIsUserCheckable);
    rootItem->setText(0, rootPrefix() + QStringLiteral(" (0 Mbps)"));
}

void TfmScramblerPage::PollLinkStatus()
{
    if (!Owner)
        return;
    const auto request = header(kScramblerLinkStatus);
    std::vector<std::uint8_t> reply(1024);
    int received = -1;
    CUdpSocket socket;
    if (socket.Open(ownerIp(), ownerPort()) >= 0) {
        socket.SetRecvTimeout(kScramblerPageLinkTimeoutMs);
        socket.Send(request);
        received = socket.Recv(reply);
        socket.Close();
    }
    const std::optional<ScramblerLinkStatus> status =
        received < 0 ? std::nullopt
                     : DecodeScramblerLinkStatus(QByteArrayView(reinterpret_cast<const char *>(reply.data()), received),
                                                 order());
    if (!status) {
        setLamps(-1, false, false);
        return;
    }
    if (rootCaptionRefreshes())
        root()->setText(0, rootPrefix() + QStringLiteral(" (") + ScramblerRateText(status->inputRateKbps)
                               + QStringLiteral(" Mbps)"));
    const int c = std::clamp(pgc->currentIndex(), 0, kScramblerChannels - 1);
    setLamps(c, status->ecmg[std::size_t(c)], status->emmg[std::size_t(c)]);
}

// ---- Input checks -----------------------------------------------------------------------------------

// The key filters of the four CA channels, in the order ECMG IP, ECMG port, EMMG TCP port, EMMG UDP
// port, ECM channel id, EMM PID. CH3 and CH4 take no pasted text in several fields, on purpose.
constexpr KeyFilterKind kScramblerPageKeyFilters[kScramblerChannels][6] = {
    {KeyFilterKind::Address, KeyFilterKind::Decimal, KeyFilterKind::Hex, KeyFilterKind::Decimal,
     KeyFilterKind::Decimal, KeyFilterKind::Hex},
    {KeyFilterKind::Address, KeyFilterKind::Decimal, KeyFilterKind::Decimal, KeyFilterKind::Decimal,
     KeyFilterKind::Decimal, KeyFilterKind::Hex},
    {KeyFilterKind::AddressStrict, KeyFilterKind::Decimal, KeyFilterKind::DecimalStrict,
     KeyFilterKind::DecimalStrict, KeyFilterKind::Decimal, KeyFilterKind::Hex},
    {KeyFilterKind::AddressStrict, KeyFilterKind::DecimalStrict, KeyFilterKind::DecimalStrict,
     KeyFilterKind::DecimalStrict, KeyFilterKind::DecimalStrict, KeyFilterKind::HexStrict},
};

void TfmScramblerPage::bindChecks()
{
    using Check = ScramblerExit (*)(const QString &);
    const auto bindExit = [this](QLineEdit *edit, std::function<ScramblerExit(const QString &)> check) {
        BindEditExit(edit, [this, check = std::move(check)](QLineEdit *e) { applyExit(e, check); });
    };
    for (int c = 0; c < kScramblerChannels; ++c) {
        const ChannelControls &ch = Channels[std::size_t(c)];
        const KeyFilterKind *filters = kScramblerPageKeyFilters[c];
        BindKeyFilter(ch.ecmgIp, filters[0]);
        BindKeyFilter(ch.ecmgPort, filters[1]);
        BindKeyFilter(ch.emmgTcpPort, filters[2]);
        BindKeyFilter(ch.emmgUdpPort, filters[3]);
        BindKeyFilter(ch.ecmChId, filters[4]);
        BindKeyFilter(ch.emmPid, filters[5]);
        BindKeyFilter(ch.superCasId, KeyFilterKind::Hex);
        BindKeyFilter(ch.ecmPid, KeyFilterKind::Hex);
        bindExit(ch.emmPid, [c](const QString &text) { return ScramblerEmmPidExit(c, text); });
        if (c >= 2)
            continue;
        bindExit(ch.ecmgIp, Check(ScramblerAddressExit));
        for (QLineEdit *port : {ch.ecmgPort, ch.emmgTcpPort, ch.emmgUdpPort})
            bindExit(port, Check(ScramblerPortExit));
        bindExit(ch.ecmChId, Check(ScramblerChannelIdExit));
        bindExit(ch.superCasId, Check(ScramblerSuperCasIdExit));
        connect(ch.emmgMode, &QComboBox::currentIndexChanged, this, [this, c] { emmgModeChange(c); });
    }
    BindKeyFilter(edtCryptoPeriod, KeyFilterKind::Decimal);
    const int minimum = m_profile.cryptoPeriodMinimum;
    bindExit(edtCryptoPeriod, [minimum](const QString &text) { return ScramblerCryptoPeriodExit(minimum, text); });
    bindExit(edtScramblerOutputStream, Check(ScramblerBitrateExit));
}

void TfmScramblerPage::applyExit(QLineEdit *edit, const std::function<ScramblerExit(const QString &)> &check)
{
    GuardConversion(
        [&] {
            const ScramblerExit result = check(edit->text());
            if (result.text != edit->text())
                edit->setText(result.text);
            if (!result.message.isEmpty())
                ShowMessageBox(this, result.message, QString(), QMessageBox::Ok, QMessageBox::NoIcon);
            if (result.focusBack)
                edit->setFocus();
        },
        this);
}

void TfmScramblerPage::emmgModeChange(int channel)
{
    const ChannelControls &ch = Channels[std::size_t(channel)];
    const bool udp = ch.emmgMode->currentIndex() != 0;
    ch.emmgUdpPort->setEnabled(udp);
    ch.emmgTcpPort->setEnabled(!udp);
    (udp ? ch.emmgTcpPort : ch.emmgUdpPort)->clear();
}

// ---- The four page classes ----------------------------------------------------------------------------

TfmD91Scrambler::TfmD91Scrambler(QWidget *parent)
    : TfmScramblerPage(kScramblerProfileD91, parent)
{
}

TfmD4AScrambler::TfmD4AScrambler(QWidget *parent)
    : TfmScramblerPage(kScramblerProfileD4A, parent)
{
}

TfmD4DScrambler::TfmD4DScrambler(QWidget *parent)
    : TfmScramblerPage(kScramblerProfileD4D, parent)
{
}

TfmD4FScrambler::TfmD4FScrambler(QWidget *parent)
    : TfmScramblerPage(kScramblerProfileD4F, parent)
{
}

} // namespace orvik
