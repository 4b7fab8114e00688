/*
 * Shows and edits a stand-alone scrambler: channel settings, the streams to scramble per program,
 * the AC table and the link lamps. Reads run mostly as one device job whose answers are applied in
 * order: program tree first, then the configuration block, which marks the tree and fills the
 * controls, then AC table and versions. m_block is the shared state; AC indices and ECM PIDs are
 * written into it at once, the other settings only at Confirm. Kept items record which node each
 * part was read from and gate what may be written. A poller thread feeds the lamps through queued
 * calls.
 */
#include "pages/scrambler_page.h"

#include "editors/programs/frm_ca_section_form.h"
#include "editors/programs/frm_pmt_sec.h"
#include "pages/core/scrambler_config_file.h"
#include "pages/page_host.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/psi/scrambler_sections.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/settings/conversions.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/row_position.h"
#include "toolbox/transport/silent_unit_scope.h"
#include "toolbox/transport/udp_socket.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtCore/QThreadPool>
#include <QtGui/QColor>
#include <QtGui/QHideEvent>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <utility>

namespace orvik::pages {

namespace {

namespace ScrPageRec = ScramblerRecordField;

const char *const kScrTabNames[kScramblerChannels] = {"TabSheet27", "TabSheet36", "TabSheet37", "TabSheet38"};

QLineEdit *scrEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

void scrShowMessage(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QStringLiteral("Information"));
}

// Whether a key filter is strict depends on the channel as well as on the kind of edit, so the
// same edit can behave differently on two channel tabs.
KeyFilterKind scrKeyKind(ScramblerKeyEdit edit, int channel)
{
    const bool strict = ScramblerKeyStrict(edit, channel);
    switch (edit) {
    case ScramblerKeyEdit::Ip: return strict ? KeyFilterKind::AddressStrict : KeyFilterKind::Address;
    case ScramblerKeyEdit::DecimalNumber:
    case ScramblerKeyEdit::EmmgPort: return strict ? KeyFilterKind::DecimalStrict : KeyFilterKind::Decimal;
    case ScramblerKeyEdit::EmmPid:
    case ScramblerKeyEdit::HexNumber: return strict ? KeyFilterKind::HexStrict : KeyFilterKind::Hex;
    }
    // Reached only for a value outside the enumerators, since each case above returns by itself.
    return KeyFilterKind::Decimal;
}

// Tree item data: the slot of a program node, the mark of a stream row.
constexpr int kScrSlotRole = Qt::UserRole;
constexpr int kScrMarkRole = Qt::UserRole + 1;
// Rows 0 to 2 below a program are its number, PMT PID and PCR PID, so stream j sits in row j + 3
// and is bit j of the program's mask. This must follow the rows buildProgramTree adds.
constexpr int kScrFirstStreamRow = 3;
const QString kScrCommFault = QStringLiteral("\u901A\u8BAF\u9519\u8BEF");

// Red stands for scrambled, green for clear. The icon is only the display; the state itself is
// kept under kScrMarkRole.
QIcon scrMarkIcon(bool scrambled)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(scrambled ? QColor(200, 40, 40) : QColor(40, 160, 40));
    return QIcon(pixmap);
}

// The top byte comes first: 0x01020304 gives the numbers 1, 2, 3 and 4 with dots between them.
QString scrIpText(std::int64_t value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((value >> 24) & 0xFF)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}

} // namespace

// Creates the kept items, then all widgets under fixed object names, and only at the end looks the
// channel controls up by those names and connects them.
TScramblerPage::TScramblerPage(TPageHost &host, QWidget *parent)
    : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("tabStandAloneScramble"));
    // The configuration block belongs to the node it was read from; the controls are cleared when
    // the next node shows.
    m_config = new TKeptItem(this, QStringLiteral("configuration"), [this] {
        // With a channel count of 0 the loops that show and collect channels do nothing until a
        // configuration is read again.
        m_block = ScramblerBlock{};
        m_channelCount = 0;
    });
    m_versions = new TKeptItem(this, QStringLiteral("protocol versions"), [this] {
        // The table of controls is filled at the end of the constructor, so the pointers can still
        // be null here.
        for (const TScramblerChannelControls &c : Channels)
            if (c.ProtocolVersion)
                c.ProtocolVersion->setEditText(QString());
    });
    // Has no forget action of its own: m_acRows may keep old rows, and BitBtn23Click asks for the
    // stamp before it shows them.
    m_acTable = new TKeptItem(this, QStringLiteral("AC table"));
    auto *layout = new QVBoxLayout(this);

    PageControl10 = new QTabWidget(this);
    PageControl10->setObjectName(QStringLiteral("PageControl10"));
    for (int ch = 0; ch < kScramblerChannels; ++ch) {
        auto *tab = new QWidget(PageControl10);
        tab->setObjectName(QLatin1String(kScrTabNames[ch]));
        auto *form = new QFormLayout(tab);
        const QString n = QString::number(ch + 1);
        // Builds names such as edtScramblerCh1EcmgIp. BindScramblerControls puts the same pieces
        // together to find the edit, so a field name has to change in both places.
        auto edit = [&](const char *field, const QString &caption) {
            QLineEdit *e = scrEdit(tab, QStringLiteral("edtScramblerCh%1%2").arg(n, QLatin1String(field)));
            form->addRow(caption, e);
            return e;
        };
        edit("EcmgIp", QStringLiteral("ECMG IP Address"));
        edit("EcmgPort", QStringLiteral("ECMG Port"));
        edit("EcmgRebundIp", QStringLiteral("ECMG IP Address"));
        edit("EcmgRebundPort", QStringLiteral("ECMG Port"));
        auto *mode = new QComboBox(tab);
        mode->setObjectName(QStringLiteral("cbScramblerCh%1EmmgCommType").arg(n));
        // The row is the mode value in the block: TCP is 0, UDP is 1.
        mode->addItems({QStringLiteral("TCP"), QStringLiteral("UDP")});
        form->addRow(QStringLiteral("EMMG Mode"), mode);
        edit("EmmgTcpPort", QStringLiteral("EMMG Port(TCP)"));
        edit("EmmgUdpPort", QStringLiteral("EMMG Port(UDP)"));
        edit("EmmPid", QStringLiteral("EMM PID(0x)"));
        edit("EcmChId", QStringLiteral("ECM CH ID"));
        edit("Super_CAS_ID", QStringLiteral("Super CAS ID(0x)"));
        auto *enable = new QCheckBox(QStringLiteral("Activate CH%1").arg(n), tab);
        enable->setObjectName(QStringLiteral("cbScramblerCh%1Enable").arg(n));
        form->addRow(enable);
        auto *protocol = new QComboBox(tab);
        protocol->setObjectName(QStringLiteral("cbScramblerCh%1Protocol_version").arg(n));
        // Editable, so that a version other than 2 and 3 can be shown as read and sent back.
        protocol->setEditable(true);
        protocol->addItems({QStringLiteral("2"), QStringLiteral("3")});
        protocol->setEditText(QStringLiteral("2"));
        form->addRow(QStringLiteral("Protocol Version"), protocol);
        PageControl10->addTab(tab, QStringLiteral("CH%1 Property").arg(n));
    }
    layout->addWidget(PageControl10);

    auto *panel1 = new QGroupBox(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *programForm = new QFormLayout(panel1);
    Edit45 = scrEdit(panel1, QStringLiteral("Edit45"));
    Edit45->setReadOnly(true);
    programForm->addRow(QStringLiteral("Program Name"), Edit45);
    // These pairs belong to the program selected in the tree, not to the channel as a whole;
    // SelectScramblerProgram refills them for each program.
    for (int ch = 0; ch < kScramblerChannels; ++ch) {
        const QString n = QString::number(ch + 1);
        auto *ac = new QComboBox(panel1);
        ac->setObjectName(QStringLiteral("cbScramblerCh%1AcIndex").arg(n));
        programForm->addRow(QStringLiteral("CH%1 AC Index").arg(n), ac);
        programForm->addRow(QStringLiteral("ECM PID:0x"), scrEdit(panel1, QStringLiteral("edtScramblerCh%1EcmPid").arg(n)));
    }
    layout->addWidget(panel1);

    auto *group = new QGroupBox(QStringLiteral("Basic Property"), this);
    group->setObjectName(QStringLiteral("GroupBox31"));
    auto *basic = new QFormLayout(group);
    Edit38 = scrEdit(group, QStringLiteral("Edit38"));
    Edit38->setReadOnly(true);
    basic->addRow(QStringLiteral("IP Address"), Edit38);
    edtScramblerOutputStream = scrEdit(group, QStringLiteral("edtScramblerOutputStream"));
    edtScramblerOutputStream->setText(QStringLiteral("50.000"));
    basic->addRow(QStringLiteral("Output Bitrate (Mbps)"), edtScramblerOutputStream);
    edtCryptoPeriod = scrEdit(group, QStringLiteral("edtCryptoPeriod"));
    basic->addRow(QStringLiteral("Crypto Period (Sec)"), edtCryptoPeriod);
    edtScramblerParseTimeout = scrEdit(group, QStringLiteral("edtScramblerParseTimeout"));
    edtScramblerParseTimeout->setReadOnly(true);
    basic->addRow(QStringLiteral("Time-out (s)"), edtScramblerParseTimeout);
    layout->addWidget(group);

    TreeView4 = new QTreeWidget(this);
    TreeView4->setObjectName(QStringLiteral("TreeView4"));
    TreeView4->setHeaderHidden(true);
    TreeView4->setContextMenuPolicy(Qt::CustomContextMenu);
    ScramblerRoot = new QTreeWidgetItem(TreeView4, {QStringLiteral("ASI IN (0 Mbps)")});
    layout->addWidget(TreeView4, 1);
    // A click that toggles a program's box raises both signals: itemChanged marks or clears all
    // its streams, itemClicked selects the program and then sets the boxes anew from the marks.
    connect(TreeView4, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { TreeView4Click(item); });
    connect(TreeView4, &QTreeWidget::itemChanged, this, &TScramblerPage::treeItemChanged);
    connect(TreeView4, &QWidget::customContextMenuRequested, this, &TScramblerPage::treeContextMenu);
    pmScrambler = new QMenu(this);
    pmScrambler->setObjectName(QStringLiteral("pmScrambler"));
    pmiScramblerCat = pmScrambler->addAction(QStringLiteral("Edit CAT"), this, &TScramblerPage::pmiScramblerCatClick);
    pmiScramblerCat->setObjectName(QStringLiteral("pmiScramblerCat"));
    pmiScramblerPmt = pmScrambler->addAction(QStringLiteral("Edit PMT"), this, &TScramblerPage::pmiScramblerPmtClick);
    pmiScramblerPmt->setObjectName(QStringLiteral("pmiScramblerPmt"));

    auto *buttons = new QHBoxLayout;
    Label49 = new QLabel(this);
    Label49->setObjectName(QStringLiteral("Label49"));
    buttons->addWidget(Label49);
    auto *lamps = new QHBoxLayout;
    shpEcmg1 = new TYesNoShape(this);
    shpEcmg1->setObjectName(QStringLiteral("shpEcmg1"));
    Label155 = new QLabel(QStringLiteral("ECMG1"), this);
    Label155->setObjectName(QStringLiteral("Label155"));
    shpEmmg1 = new TYesNoShape(this);
    shpEmmg1->setObjectName(QStringLiteral("shpEmmg1"));
    Label258 = new QLabel(QStringLiteral("EMMG1"), this);
    Label258->setObjectName(QStringLiteral("Label258"));
    for (QWidget *w : {static_cast<QWidget *>(shpEcmg1), static_cast<QWidget *>(Label155),
                       static_cast<QWidget *>(shpEmmg1), static_cast<QWidget *>(Label258)})
        lamps->addWidget(w);
    lamps->addStretch(1);
    layout->insertLayout(layout->indexOf(TreeView4), lamps);

    BitBtn24 = new QPushButton(QStringLiteral("Refresh"), this);
    BitBtn24->setObjectName(QStringLiteral("BitBtn24"));
    buttons->addWidget(BitBtn24);
    connect(BitBtn24, &QPushButton::clicked, this, &TScramblerPage::BitBtn24Click);
    BitBtn23 = new QPushButton(QStringLiteral("AC Table"), this);
    BitBtn23->setObjectName(QStringLiteral("BitBtn23"));
    buttons->addWidget(BitBtn23);
    connect(BitBtn23, &QPushButton::clicked, this, &TScramblerPage::BitBtn23Click);
    btnScramblerSiEdit = new QPushButton(QStringLiteral("SI Edit"), this);
    btnScramblerSiEdit->setObjectName(QStringLiteral("btnScramblerSiEdit"));
    buttons->addWidget(btnScramblerSiEdit);
    connect(btnScramblerSiEdit, &QPushButton::clicked, this, [this] { ShowTableEditor(m_host.SelectedIp(), 2); });
    BitBtn22 = new QPushButton(QStringLiteral("Parse Prg"), this);
    BitBtn22->setObjectName(QStringLiteral("BitBtn22"));
    buttons->addWidget(BitBtn22);
    connect(BitBtn22, &QPushButton::clicked, this, &TScramblerPage::BitBtn22Click);
    BitBtn21 = new QPushButton(QStringLiteral("Confirm"), this);
    BitBtn21->setObjectName(QStringLiteral("BitBtn21"));
    buttons->addWidget(BitBtn21);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(BitBtn21, &QPushButton::clicked, this, &TScramblerPage::BitBtn21Click);
    DeclareControl(BitBtn24, DeviceButtonRole::Reads);
    DeclareControl(BitBtn22, DeviceButtonRole::Reads);
    // Counts as a write because accepting the dialog sends the table.
    DeclareControl(BitBtn23, DeviceButtonRole::Writes);
    DeclareControl(BitBtn21, DeviceButtonRole::Writes);
    // The section editors read the section from the node, and write back what the operator confirmed.
    DeclareControl(pmiScramblerCat, DeviceButtonRole::Writes);
    DeclareControl(pmiScramblerPmt, DeviceButtonRole::Writes);
    // The hand-sent reads: the configuration, the protocol versions, and the CAT section.
    DeclareReadRequests(this, {{QByteArray("\x47\x40\x03\x00", 4), 0}, {QByteArray("\x47\x40\x0b\x00", 4), 0},
                               {QByteArray("\x47\x40\x08\x00\x01", 5), 0}});

    // Comes last because findChild sees only widgets that already exist.
    BindScramblerControls();
}

TScramblerPage::~TScramblerPage()
{
    // Stopping waits a limited time for the thread. A poller still inside an exchange after that
    // lives on alone; its results are dropped, as its guarded pointer to the page is then null.
    StopScramblerLinkPoll();
}

// Every per-channel loop of the page reaches the controls through this one table.
void TScramblerPage::BindScramblerControls()
{
    // A name spelled differently from the constructor's gives a null pointer here, and the lines
    // below use the pointers without a check.
    for (int ch = 0; ch < kScramblerChannels; ++ch) {
        const QString n = QString::number(ch + 1);
        auto edit = [&](const char *field) {
            return findChild<QLineEdit *>(QStringLiteral("edtScramblerCh%1%2").arg(n, QLatin1String(field)));
        };
        auto combo = [&](const char *field) {
            return findChild<QComboBox *>(QStringLiteral("cbScramblerCh%1%2").arg(n, QLatin1String(field)));
        };
        TScramblerChannelControls &c = Channels[std::size_t(ch)];
        c.EcmgIp = edit("EcmgIp");
        c.EcmgPort = edit("EcmgPort");
        c.EcmgRebundIp = edit("EcmgRebundIp");
        c.EcmgRebundPort = edit("EcmgRebundPort");
        c.EmmPid = edit("EmmPid");
        c.EmmgTcpPort = edit("EmmgTcpPort");
        c.EmmgUdpPort = edit("EmmgUdpPort");
        c.SuperCasId = edit("Super_CAS_ID");
        c.EmmgCommType = combo("EmmgCommType");
        c.EcmChId = edit("EcmChId");
        c.Enable = findChild<QCheckBox *>(QStringLiteral("cbScramblerCh%1Enable").arg(n));
        c.AcIndex = combo("AcIndex");
        c.EcmPid = edit("EcmPid");
        c.ProtocolVersion = combo("Protocol_version");

        BindKeyFilter(c.EcmgIp, scrKeyKind(ScramblerKeyEdit::Ip, ch));
        BindKeyFilter(c.EcmgRebundIp, scrKeyKind(ScramblerKeyEdit::Ip, ch));
        for (QLineEdit *e : {c.EcmgPort, c.EcmgRebundPort, c.EcmChId})
            BindKeyFilter(e, scrKeyKind(ScramblerKeyEdit::DecimalNumber, ch));
        for (QLineEdit *e : {c.EmmgTcpPort, c.EmmgUdpPort})
            BindKeyFilter(e, scrKeyKind(ScramblerKeyEdit::EmmgPort, ch));
        BindKeyFilter(c.EmmPid, scrKeyKind(ScramblerKeyEdit::EmmPid, ch));
        BindKeyFilter(c.SuperCasId, scrKeyKind(ScramblerKeyEdit::HexNumber, ch));
        BindKeyFilter(c.EcmPid, scrKeyKind(ScramblerKeyEdit::HexNumber, ch));

        // Channels 3 and 4 check only their PIDs on exit.
        if (ch < 2) {
            for (QLineEdit *e : {c.EcmgIp, c.EcmgRebundIp})
                connect(e, &QLineEdit::editingFinished, this, [this, e] { ipExit(e); });
            for (QLineEdit *e : {c.EcmgPort, c.EcmgRebundPort, c.EmmgTcpPort, c.EmmgUdpPort})
                connect(e, &QLineEdit::editingFinished, this, [this, e] { portExit(e); });
            connect(c.EcmChId, &QLineEdit::editingFinished, this, [this, e = c.EcmChId] { ecmChIdExit(e); });
            connect(c.SuperCasId, &QLineEdit::editingFinished, this, [this, e = c.SuperCasId] { superCasExit(e); });
            // Only the first two channels let the port edits follow the operator's choice of mode.
            // showChannels calls emmgModeChanged itself for every channel it shows.
            connect(c.EmmgCommType, &QComboBox::currentIndexChanged, this, [this, ch] { emmgModeChanged(ch); });
        }
        connect(c.EmmPid, &QLineEdit::editingFinished, this,
                [this, ch, e = c.EmmPid] { pidExit(ScramblerPidEdit::EmmPid, ch, e); });
        connect(c.EcmPid, &QLineEdit::editingFinished, this,
                [this, ch, e = c.EcmPid] { pidExit(ScramblerPidEdit::EcmPid, ch, e); });
        // The clicked signal comes from the operator alone. setChecked, as used when a
        // configuration is shown, does not raise it, so the rule about the last active channel is
        // not applied to what the device reports.
        connect(c.Enable, &QCheckBox::clicked, this, [this, ch] { activateClicked(ch); });
        // This signal also comes when code moves the combo. Code that empties or refills the
        // combos therefore blocks it, or the selected program's index in the block would be
        // overwritten.
        connect(c.AcIndex, &QComboBox::currentIndexChanged, this, [this, ch] { acIndexChanged(ch); });
    }
    connect(PageControl10, &QTabWidget::currentChanged, this, &TScramblerPage::channelTabShown);
    // A running poll keeps its thread and only learns which channel's faults to show; without a
    // poller there is nothing to tell.
    connect(PageControl10, &QTabWidget::currentChanged, this, [this](int channel) {
        if (m_poller)
            m_poller->SetChannel(channel);
    });
    // The first tab became current while the tabs were being added, before the signal was
    // connected, so its colouring is done by hand.
    channelTabShown(PageControl10->currentIndex());
}

// ---- Device exchanges ------------------------------------------------------------------------------

void TScramblerPage::GetScramblerConfig()
{
    applyConfig(ReadScramblerConfig(m_host.SelectedIp(), m_host.SelectedPort()));
}

// Without an answer the page stays as it is and gets no new stamp. The tree has to be built before
// this runs, because the masks are shown on its stream rows.
void TScramblerPage::applyConfig(const std::optional<ScramblerConfigRead> &read)
{
    if (!read)
        return;
    m_block = read->block;
    m_channelCount = read->channelCount;
    m_config->Filled(selectedUnit());
    // The masks are kept apart from the block, as the base that CollectScrambleMasks later puts
    // the operator's clicks on.
    for (int slot = 0; slot < kScramblerSlots; ++slot)
        m_masks[std::size_t(slot)] = m_block.mask(slot);
    showMasksInTree();
    showChannels();
}

void TScramblerPage::showChannels()
{
    // Goes only as far as the channel count of the last read; the controls of channels past it
    // keep what they show.
    for (int ch = 0; ch < m_channelCount; ++ch) {
        const TScramblerChannelControls &c = Channels[std::size_t(ch)];
        c.EcmgIp->setText(scrIpText(m_block.get(ch, ScrPageRec::EcmgIp)));
        // The second ECMG's address and port are not among the channel's record fields; they are
        // reached through rows of their own.
        c.EcmgRebundIp->setText(scrIpText(m_block.get(ScramblerRedundantIpRow(ch))));
        c.EcmgPort->setText(QString::number(m_block.get(ch, ScrPageRec::EcmgPort)));
        c.EcmgRebundPort->setText(QString::number(m_block.get(ScramblerRedundantPortRow(ch))));
        c.EcmChId->setText(QString::number(m_block.get(ch, ScrPageRec::EcmChId)));
        c.EmmPid->setText(QString::number(m_block.get(ch, ScrPageRec::EmmPid), 16).toUpper());
        c.SuperCasId->setText(QString::number(m_block.get(ch, ScrPageRec::SuperCasId), 16).toUpper());
        const auto mode = int(m_block.get(ch, ScrPageRec::EmmgMode));
        SelectRowOrTell(c.EmmgCommType, mode);
        emmgModeChanged(ch); // the port edits follow the mode shown
        // The block has one port per channel, shown in the UDP edit for any mode but 0 and in the
        // TCP edit for 0. It is set after emmgModeChanged, which empties the edit of the unused
        // mode.
        const QString emmgPort = QString::number(m_block.get(ch, ScrPageRec::EmmgPort));
        (mode != 0 ? c.EmmgUdpPort : c.EmmgTcpPort)->setText(emmgPort);
        c.Enable->setChecked(m_block.get(ch, ScrPageRec::Active) != 0);
        c.AcIndex->setEnabled(c.Enable->isChecked());
        c.EcmPid->setEnabled(c.Enable->isChecked());
    }
    edtScramblerOutputStream->setText(ScramblerBitrateText(std::uint32_t(m_block.get(ScramblerField::OutputBitrate))));
    edtCryptoPeriod->setText(QString::number(m_block.get(ScramblerField::CryptoPeriod)));
    // Shows the selected program's ECM PIDs and AC indices from the new block; without it the
    // panel would keep those of the block before.
    SelectScramblerProgram(m_selectedProgram);
}

void TScramblerPage::GetScramblerProtocolVersions()
{
    applyProtocolVersions(ReadScramblerProtocolVersions(m_host.SelectedIp(), m_host.SelectedPort()));
}

void TScramblerPage::applyProtocolVersions(const std::optional<std::array<std::uint8_t, kScramblerChannels>> &versions)
{
    if (!versions)
        return;
    // All four versions come in one answer and are stamped together, which is what lets Confirm
    // write them back.
    for (int ch = 0; ch < kScramblerChannels; ++ch)
        Channels[std::size_t(ch)].ProtocolVersion->setEditText(QString::number((*versions)[std::size_t(ch)]));
    m_versions->Filled(selectedUnit());
}

void TScramblerPage::SetScramblerProtocolVersions()
{
    std::array<std::uint8_t, kScramblerChannels> versions{};
    // One byte goes per channel, the low one of the number typed: 258 would go as 2.
    for (int ch = 0; ch < kScramblerChannels; ++ch)
        versions[std::size_t(ch)] = std::uint8_t(TextToInt(Channels[std::size_t(ch)].ProtocolVersion->currentText()) & 0xFF);
    SendScramblerProtocolVersions(m_host.SelectedIp(), m_host.SelectedPort(), versions);
}

void TScramblerPage::BitBtn21Click()
{
    if (!GuardConversion([&] { RequireFilled({m_config}, selectedUnit(), BitBtn21, QStringLiteral("Stand Alone Scrambler")); },
                         this))
        return;
    // Everything is collected into a copy, so a refusal leaves m_block untouched and nothing is
    // sent. The copy already holds the AC indices and ECM PIDs, which went into m_block when they
    // were edited.
    ScramblerBlock block = m_block;
    for (int ch = 0; ch < m_channelCount; ++ch) {
        const TScramblerChannelControls &c = Channels[std::size_t(ch)];
        ScramblerChannelTexts texts;
        texts.ecmgIp = c.EcmgIp->text();
        texts.ecmgPort = c.EcmgPort->text();
        texts.redundantIp = c.EcmgRebundIp->text();
        texts.redundantPort = c.EcmgRebundPort->text();
        texts.emmPid = c.EmmPid->text();
        texts.tcpPort = c.EmmgTcpPort->text();
        texts.udpPort = c.EmmgUdpPort->text();
        texts.superCasId = c.SuperCasId->text();
        texts.ecmChId = c.EcmChId->text();
        // A mode no item carries shows no item and goes back as read.
        texts.emmgMode = c.EmmgCommType->currentIndex() < 0 ? int(m_block.get(ch, ScrPageRec::EmmgMode))
                                                            : c.EmmgCommType->currentIndex();
        texts.active = c.Enable->isChecked();
        // The first channel refused ends the Confirm, with its tab brought to the front so that
        // the message and the faulty edit are seen together.
        if (const auto refused = CollectScramblerChannel(block, ch, texts)) {
            PageControl10->setCurrentIndex(ch);
            scrShowMessage(this, *refused);
            return;
        }
    }
    // Runs before the last check without losing anything on a refusal: the clicks are merged into
    // m_masks and noted as shown, so the next Confirm neither drops nor repeats them.
    CollectScrambleMasks();
    for (int slot = 0; slot < kScramblerSlots; ++slot)
        block.setMask(slot, m_masks[std::size_t(slot)]);
    if (const auto refused = CollectScramblerBasics(block, edtScramblerOutputStream->text(), edtCryptoPeriod->text())) {
        scrShowMessage(this, *refused);
        return;
    }
    m_block = block;
    SendScramblerConfig(m_host.SelectedIp(), m_host.SelectedPort(), m_block, m_channelCount);
    // Versions that were not read from this node are not written back (as zeros or as another's).
    if (m_versions->IsFilledFor(selectedUnit()))
        SetScramblerProtocolVersions();
}

// ---- Program panel ---------------------------------------------------------------------------------

void TScramblerPage::SelectScramblerProgram(int slot)
{
    // A slot outside the block is ignored and the earlier program stays selected.
    if (slot < 0 || slot >= kScramblerSlots)
        return;
    // Set before the combos are filled: if one raises currentIndexChanged, acIndexChanged writes
    // into this slot, and with the old number it would overwrite the index of the program just
    // left.
    m_selectedProgram = slot;
    for (int ch = 0; ch < kScramblerChannels; ++ch) {
        const TScramblerChannelControls &c = Channels[std::size_t(ch)];
        c.EcmPid->setText(QString::number(m_block.ecmPid(ch, slot), 16).toUpper());
        // By position in the AC table's rows (a table read apart); 0xFF is "none".
        SelectRowOrTell(c.AcIndex, m_block.acIndex(ch, slot), 0xFF);
    }
}

// Writes straight into the block, for the selected program only. No row selected, index -1, is
// stored as 0xFF, the value that SelectScramblerProgram takes for "none".
void TScramblerPage::acIndexChanged(int channel)
{
    const int index = Channels[std::size_t(channel)].AcIndex->currentIndex();
    m_block.setAcIndex(channel, m_selectedProgram, index < 0 ? 0xFF : std::uint8_t(index));
}

// ---- Program tree ----------------------------------------------------------------------------------

void TScramblerPage::SetScramblerParseTimeout(int ms)
{
    // The exact milliseconds are used for the parse; the edit shows whole seconds cut down, so
    // 2500 shows as 2.
    m_parseTimeoutMs = ms;
    edtScramblerParseTimeout->setText(QString::number(ms / 1000));
}

// Gives null past the last program, so callers can loop over all slots of the block and stop or
// skip where the tree has no node.
QTreeWidgetItem *TScramblerPage::ProgramNode(int k) const
{
    return k >= 0 && k < ScramblerRoot->childCount() ? ScramblerRoot->child(k) : nullptr;
}

bool TScramblerPage::IsNodeChecked(const QTreeWidgetItem *node)
{
    // A node without a box reads as unchecked, because Qt takes a missing check state for
    // Unchecked.
    return node->checkState(0) != Qt::Unchecked;
}

void TScramblerPage::SetNodeChecked(QTreeWidgetItem *node, bool checked)
{
    // The flag is put back to its earlier value and not simply to false: this is called inside
    // larger updates, and clearing it here would let the rest of such an update pass for the
    // operator's clicks.
    const bool was = m_treeUpdating;
    m_treeUpdating = true;
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    m_treeUpdating = was;
}

bool TScramblerPage::IsStreamScrambled(const QTreeWidgetItem *row)
{
    // A row never marked has no data under the role, which reads as false.
    return row->data(0, kScrMarkRole).toBool();
}

void TScramblerPage::setStreamMark(QTreeWidgetItem *row, bool scrambled)
{
    const bool was = m_treeUpdating;
    m_treeUpdating = true;
    // Mark and icon change only here, together. The mask is collected from the mark, so an icon
    // set alone would show something that is never sent.
    row->setData(0, kScrMarkRole, scrambled);
    row->setIcon(0, scrMarkIcon(scrambled));
    m_treeUpdating = was;
}

// Turns a program's marks into its mask, bit j for stream j: marks in rows 3 and 5 give bits 0 and
// 2, that is 0x05. Streams past kScramblerMaxStreams have no bit and are left out.
std::uint8_t TScramblerPage::marksOf(const QTreeWidgetItem *program) const
{
    std::uint8_t mask = 0;
    for (int j = 0; j + kScrFirstStreamRow < program->childCount() && j < kScramblerMaxStreams; ++j)
        if (IsStreamScrambled(program->child(j + kScrFirstStreamRow)))
            mask |= std::uint8_t(1u << j);
    return mask;
}

void TScramblerPage::clearPrograms()
{
    const bool was = m_treeUpdating;
    m_treeUpdating = true;
    qDeleteAll(ScramblerRoot->takeChildren());
    m_treeUpdating = was;
}

// Adds the programs in the order of the list, so child k is slot k of the block; ProgramNode and
// the mask functions depend on it. All streams start unmarked, and the marks of a configuration
// are put on afterwards by showMasksInTree.
void TScramblerPage::buildProgramTree(const std::vector<ScramblerProgram> &programs, bool parsed)
{
    const bool was = m_treeUpdating;
    m_treeUpdating = true;
    clearPrograms();
    const QString hex4 = QStringLiteral("%1");
    auto h4 = [&](int v) { return hex4.arg(v, 4, 16, QLatin1Char('0')).toUpper(); };
    for (std::size_t k = 0; k < programs.size(); ++k) {
        const ScramblerProgram &p = programs[k];
        auto *node = new QTreeWidgetItem(ScramblerRoot, {(parsed ? QStringLiteral("Prg Name:") : QStringLiteral("Prg Name: ")) + p.name});
        // Programs past the block get their number too; the click handler needs it to refuse them.
        node->setData(0, kScrSlotRole, int(k));
        // The block has settings for the first 32 programs only; the others are listed without a box.
        if (k < std::size_t(kScramblerSlots)) {
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
            node->setCheckState(0, Qt::Unchecked);
        }
        // The first three rows have a fixed order, because streams are counted from row 3. The PMT
        // row is also read back as text: pmiScramblerPmtClick looks for "PMT" and takes the hex
        // digits after "0x".
        new QTreeWidgetItem(node, {QStringLiteral("Program Number:") + h4(p.number)});
        new QTreeWidgetItem(node, {(parsed ? QStringLiteral("PMT PID:0x") : QStringLiteral("PMT PID: 0x")) + h4(p.pmtPid)});
        new QTreeWidgetItem(node, {QStringLiteral("PCR PID:0x") + h4(p.pcrPid)});
        for (const ScramblerStream &stream : p.streams) {
            auto *row = new QTreeWidgetItem(
                node, {QStringLiteral("%1: 0x%2").arg(StreamTypeName(stream.type),
                                                     QStringLiteral("%1").arg(stream.pid, 2, 16, QLatin1Char('0')))});
            setStreamMark(row, false);
        }
        if (k == 0) {
            Edit45->setText(p.name);
            ScramblerRoot->setExpanded(true);
        }
    }
    m_treeUpdating = was;
    // Notes the unmarked state as the one shown. If no configuration follows, later clicks are
    // still told apart from what was there before.
    noteMarksShown();
    TreeView4->viewport()->update();
}

void TScramblerPage::ReadScramblerProgramList()
{
    // Emptied before the exchange, so a list without an answer leaves no programs of an earlier
    // read.
    clearPrograms();
    const auto programs =
        ReadScramblerPrograms(m_host.SelectedIp(), m_host.SelectedPort(), kScramblerListPrograms, kScramblerListTimeoutMs);
    if (programs)
        buildProgramTree(*programs, false);
}

namespace {
// Carries the answers out of a job's work. An empty optional means no answer came; linkPolled
// tells that apart from a status that was not asked for, which must not turn the lamps red.
struct ScrJobResult
{
    std::optional<std::vector<ScramblerProgram>> programs;
    std::optional<ScramblerConfigRead> config;
    std::optional<ScramblerLinkStatus> link;
    bool linkPolled = false;
    int linkChannel = 0;
    ScramblerAcTableRead ac;
    std::optional<std::array<std::uint8_t, kScramblerChannels>> versions;
};
} // namespace

// The stamp given to the kept items and compared with them. It is read from the window at each
// call, so it follows the tree's selection.
TUnitPart TScramblerPage::selectedUnit() const
{
    return {m_host.SelectedIp(), m_host.SelectedPort(), {}};
}

TShownUnit TScramblerPage::ShownUnit() const
{
    return TShownUnit{m_host.SelectedIp(), m_host.SelectedPort(), 0};
}

void TScramblerPage::BitBtn22Click()
{
    runDeviceJob(true);
}

void TScramblerPage::BitBtn24Click()
{
    runDeviceJob(false);
}

// The parse and the refresh: their exchanges run as a device job (progress form with Cancel); what
// they bring is shown only while the page still shows the node they read.
void TScramblerPage::runDeviceJob(bool parse)
{
    // Refresh and parse share this flag, so neither can start while the other's job is under way.
    if (m_parseRunning)
        return;
    m_parseRunning = true;
    BitBtn22->setEnabled(false);
    BitBtn24->setEnabled(false);
    // Done before the job starts, so after a Cancel the tree is empty while the channel controls
    // keep their contents.
    clearPrograms();

    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    const int timeoutMs = m_parseTimeoutMs;
    const int channel = PageControl10->currentIndex();
    // The page can be destroyed before the job returns; no member may be touched until this
    // pointer has been checked.
    QPointer<TScramblerPage> self(this);
    const std::optional<ScrJobResult> done = RunDeviceJob<ScrJobResult>(
        this, parse ? QStringLiteral("Parsing the programs") : QStringLiteral("Reading the scrambler"),
        [parse, ip, port, timeoutMs, channel](TDeviceJobState &job) {
            constexpr int kSteps = 5;
            ScrJobResult r;
            r.linkChannel = channel;
            job.Step(0, kSteps);
            r.programs = parse ? ReadScramblerPrograms(ip, port, kScramblerParsePrograms, timeoutMs)
                               : ReadScramblerPrograms(ip, port, kScramblerListPrograms, kScramblerListTimeoutMs);
            // A parse without an answer skips the configuration and the link status and goes on to
            // the versions; a refresh asks for everything even without a program list.
            if (r.programs || !parse) {
                job.Step(1, kSteps);
                r.config = ReadScramblerConfig(ip, port);
                job.Step(2, kSteps);
                r.link = ReadScramblerLinkStatus(ip, port);
                r.linkPolled = true;
            }
            if (!parse) {
                job.Step(3, kSteps);
                // The namespace is spelled out because the page has a method of the same name,
                // which would be found first.
                r.ac = pages::ReadScramblerAcTable(ip, port);
            }
            job.Step(4, kSteps);
            r.versions = ReadScramblerProtocolVersions(ip, port);
            return r;
        });
    if (!self)
        return;
    m_parseRunning = false;
    BitBtn22->setEnabled(true);
    BitBtn24->setEnabled(true);
    if (!done)
        return; // cancelled, or the tree moved to another node meanwhile: nothing of it is shown
    const ScrJobResult &r = *done;
    if (!parse) {
        // The table is read again: until it comes whole there is none to send.
        setAcIndexNames({});
        AcTableDialog()->ClearRows();
        m_acRows.clear();
        m_acTable->Clear();
    }
    // The tree comes before the configuration because applyConfig marks its streams. The other way
    // round, the new nodes would all show as unscrambled.
    if (r.programs)
        buildProgramTree(*r.programs, parse);
    applyConfig(r.config);
    if (r.linkPolled)
        showLinkStatus(r.link, r.linkChannel);
    if (!parse)
        applyAcTable(r.ac);
    applyProtocolVersions(r.versions);
}

// Puts the masks of the block on the tree: 0x05 marks the first and third stream red and the
// others green.
void TScramblerPage::showMasksInTree()
{
    const bool was = m_treeUpdating;
    m_treeUpdating = true;
    for (int k = 0; k < kScramblerSlots; ++k) {
        QTreeWidgetItem *program = ProgramNode(k);
        if (!program)
            break;
        const std::uint8_t mask = m_block.mask(k);
        for (int j = 0; j + kScrFirstStreamRow < program->childCount(); ++j)
            setStreamMark(program->child(j + kScrFirstStreamRow), (mask >> j) & 1);
        // Only ticks and does not untick, since buildProgramTree creates the boxes unticked. A
        // mask whose bits all lie past the listed streams ticks the box as well.
        if (mask != 0)
            SetNodeChecked(program, true);
    }
    m_treeUpdating = was;
    // What was just shown becomes the base for telling the operator's clicks; without this every
    // stream marked by the device would look clicked.
    noteMarksShown();
}

void TScramblerPage::noteMarksShown()
{
    // Slots without a node in the tree get 0.
    m_marksShown.fill(0);
    for (int k = 0; k < kScramblerSlots; ++k)
        if (const QTreeWidgetItem *program = ProgramNode(k))
            m_marksShown[std::size_t(k)] = marksOf(program);
}

void TScramblerPage::CollectScrambleMasks()
{
    // Each mask as read with only the streams the operator marked or cleared put over it: a stream
    // left as shown, a bit past the program's streams and a program the tree does not list keep the
    // mask read.
    for (int k = 0; k < kScramblerSlots; ++k)
        if (const QTreeWidgetItem *program = ProgramNode(k)) {
            const std::uint8_t marks = marksOf(program);
            // The exclusive-or leaves the bits that differ from what was shown. With 0x83 read and
            // three streams listed, 0x03 was shown; clearing the first and marking the third gives
            // marks 0x06 and clicked 0x05. The new mask is (0x83 & ~0x05) | (0x06 & 0x05) = 0x86,
            // with bit 7 kept.
            const std::uint8_t clicked = marks ^ m_marksShown[std::size_t(k)];
            m_masks[std::size_t(k)] = std::uint8_t((m_masks[std::size_t(k)] & ~clicked) | (marks & clicked));
            // The marks just merged are the new base, so collecting twice changes nothing the
            // second time.
            m_marksShown[std::size_t(k)] = marks;
        }
}

// Sets each program's box from its streams: ticked as soon as one is marked, unticked when none
// is.
void TScramblerPage::UpdateProgramCheckStates()
{
    for (int k = 0; k < kScramblerSlots; ++k) {
        QTreeWidgetItem *program = ProgramNode(k);
        if (!program)
            break;
        if (program->childCount() <= kScrFirstStreamRow)
            continue; // no streams: never counts as scrambled
        SetNodeChecked(program, marksOf(program) != 0);
    }
}

void TScramblerPage::SetProgramScrambled(QTreeWidgetItem *program, bool scrambled)
{
    // The box is set first for the sake of a program without streams: the update below skips such
    // a program, so it keeps the state given here.
    SetNodeChecked(program, scrambled);
    for (int row = kScrFirstStreamRow; row < program->childCount(); ++row)
        setStreamMark(program->child(row), scrambled);
    UpdateProgramCheckStates();
    TreeView4->viewport()->update();
}

// Returns true when the program has no slot in the block, after telling so; slot 31 passes and
// slot 32 is refused. The callers then leave the selection and the marks alone.
bool TScramblerPage::refuseSlotPastBlock(int k)
{
    if (k < kScramblerSlots)
        return false;
    scrShowMessage(this, QStringLiteral("Only the first %1 programs have scrambling settings.").arg(kScramblerSlots));
    return true;
}

// A check box toggled by the operator (mouse or space key) marks all the program's streams.
void TScramblerPage::treeItemChanged(QTreeWidgetItem *item, int column)
{
    // New texts, icons and marks raise this signal as well. The flag filters out the page's own
    // updates, and the parent check drops the root, whose text changes with the input rate outside
    // the flag.
    if (m_treeUpdating || column != 0 || item->parent() != ScramblerRoot)
        return;
    SetProgramScrambled(item, IsNodeChecked(item));
}

// A click on a program selects it for the panel. A click on a stream row flips that stream's mark,
// while the three rows above the streams only make the program current.
void TScramblerPage::TreeView4Click(QTreeWidgetItem *node)
{
    if (node && node->parent() == ScramblerRoot) {
        const int k = node->data(0, kScrSlotRole).toInt();
        if (refuseSlotPastBlock(k))
            return;
        SelectScramblerProgram(k);
        QString name = node->text(0);
        // Cuts up to the first colon only, so a name with a colon of its own survives: "Prg Name:
        // A:B" gives "A:B". The one blank dropped after it is there in listed programs but not in
        // parsed ones.
        name.remove(0, name.indexOf(QLatin1Char(':')) + 1);
        Edit45->setText(name.startsWith(QLatin1Char(' ')) ? name.mid(1) : name);
        TreeView4->setCurrentItem(node);
        TreeView4->setFocus();
    } else if (node && node->parent() && node->parent()->parent() == ScramblerRoot) {
        QTreeWidgetItem *program = node->parent();
        if (refuseSlotPastBlock(program->data(0, kScrSlotRole).toInt()))
            return;
        if (program->indexOfChild(node) >= kScrFirstStreamRow)
            setStreamMark(node, !IsStreamScrambled(node));
        // The program becomes the current item, not the stream row, because the context menu and
        // Edit PMT work on the current item and look for the PID among its children.
        TreeView4->setCurrentItem(program);
        TreeView4->setFocus();
    }
    UpdateProgramCheckStates();
    TreeView4->viewport()->update();
}

void TScramblerPage::treeContextMenu(const QPoint &at)
{
    QTreeWidgetItem *selected = TreeView4->currentItem();
    if (!selected)
        return;
    pmiScramblerCat->setEnabled(true);
    // The menu acts on the current item, which need not be the one under the pointer. The root
    // stands for no program, so it offers only the CAT.
    pmiScramblerPmt->setEnabled(selected != ScramblerRoot);
    pmScrambler->popup(TreeView4->viewport()->mapToGlobal(at));
}

void TScramblerPage::pmiScramblerCatClick()
{
    // Created at the first use and kept for later ones, with the page as owner.
    if (!CatEditor)
        CatEditor = new TfrmCA_SectionForm(this);
    // Taken once, before the dialog opens, so that the edited section goes back to the device it
    // was read from even if another node is selected by then.
    const QString ip = m_host.SelectedIp();
    if (GetScramblerPmtV1(CatEditor->Section, ip) < 1) {
        ShowMessageBox(this, kScrCommFault, QStringLiteral("Orvik"));
        return;
    }
    if (CatEditor->exec() != QDialog::Accepted)
        return;
    if (const int sent = SendScramblerPmtV1(CatEditor->Section, ip); sent < 0)
        scrShowMessage(this, ScramblerResultText(sent));
}

void TScramblerPage::pmiScramblerPmtClick()
{
    QTreeWidgetItem *selected = TreeView4->currentItem();
    if (!selected)
        return;
    std::optional<std::uint16_t> pid;
    // Stops at the first row with a PMT PID: "PMT PID: 0x0100" gives 256. A row that cannot be
    // read ends the action, and an item without such a row, like a stream, leaves pid empty and
    // does nothing.
    for (int i = 0; i < selected->childCount() && !pid; ++i) {
        const QString text = selected->child(i)->text(0);
        if (!text.contains(QLatin1String("PMT")))
            continue;
        bool ok = false;
        const uint value = text.mid(text.indexOf(QLatin1String("0x")) + 2).toUInt(&ok, 16);
        if (!ok)
            return;
        pid = std::uint16_t(value);
    }
    if (!pid)
        return;
    if (!PmtEditor)
        PmtEditor = new TfrmPmtSec(this);
    const QString ip = m_host.SelectedIp();
    if (GetScramblerPmt(PmtEditor->Pmt, *pid, ip) <= 0) {
        ShowMessageBox(this, kScrCommFault, QStringLiteral("Orvik"));
        return;
    }
    PmtEditor->setWindowTitle(QStringLiteral("PMT 0x%1").arg(QStringLiteral("%1").arg(*pid, 4, 16, QLatin1Char('0')).toUpper()));
    if (PmtEditor->exec() != QDialog::Accepted)
        return;
    if (const int sent = SendScramblerPmt(PmtEditor->Pmt, ip); sent < 0)
        scrShowMessage(this, ScramblerResultText(sent));
}

// ---- Refresh, link status, AC table ----------------------------------------------------------------

TScramblerLinkPoller::TScramblerLinkPoller(QString ip, int port, int channel, Show show)
    : m_ip(std::move(ip)), m_port(port), m_channel(channel), m_show(std::move(show))
{
}

TScramblerLinkPoller::~TScramblerLinkPoller()
{
    // The thread uses the object's members until run returns, so the destructor waits without a
    // limit.
    Stop();
    wait();
}

void TScramblerLinkPoller::Stop()
{
    {
        // The flag is set under the mutex the sleeping thread waits with. Otherwise a stop could
        // fall between its look at the flag and its sleep, and the wake-up would be lost for a
        // whole period.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

// Asks for the status, hands it to the main thread and sleeps one period, until stopped. The
// widgets are never touched from here: the queued call carries copies, so it can still be
// delivered after the poller is gone.
void TScramblerLinkPoller::run()
{
    // A stop also ends a receive under way.
    SetThreadExchangeCancel(&m_stop);
    KeepThreadOutOfSilentScopes();
    while (!m_stop) {
        const std::optional<ScramblerLinkStatus> status = ReadScramblerLinkStatus(m_ip, m_port);
        // Read after the exchange, so the result is shown for the tab chosen while the answer was
        // awaited.
        const int channel = m_channel;
        // A stop during the exchange makes the result worthless, so it is not queued.
        if (m_stop)
            break;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [show = m_show, status, channel] { show(status, channel); },
                                      Qt::QueuedConnection);
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(kScramblerLinkPeriodMs), [this] { return m_stop.load(); });
    }
    // Takes back the pointer to m_stop before the thread ends, since the flag goes with the
    // poller.
    SetThreadExchangeCancel(nullptr);
}

namespace {
constexpr unsigned long kScrPollStopWaitMs = 3000;
} // namespace

void TScramblerPage::StartScramblerLinkPoll()
{
    // Ends an earlier poll first, so the page has one poller at most. The address is fixed for a
    // poller's life; another node needs a new one.
    StopScramblerLinkPoll();
    QPointer<TScramblerPage> self(this);
    m_poller = new TScramblerLinkPoller(
        m_host.SelectedIp(), m_host.SelectedPort(), PageControl10->currentIndex(),
        [self](const std::optional<ScramblerLinkStatus> &status, int channel) {
            // A result that arrives after the poller was stopped shows nothing.
            if (self && self->m_poller)
                self->showLinkStatus(status, channel);
        });
    m_poller->start();
}

void TScramblerPage::StopScramblerLinkPoll()
{
    // The member is emptied before the wait, so a result already queued finds no poller and shows
    // nothing.
    TScramblerLinkPoller *poller = std::exchange(m_poller, nullptr);
    if (!poller)
        return;
    poller->Stop();
    if (poller->wait(kScrPollStopWaitMs)) {
        delete poller;
        return;
    }
    // Still inside an exchange past the wait: it frees itself when it ends.
    connect(poller, &QThread::finished, poller, &QObject::deleteLater);
}

void TScramblerPage::hideEvent(QHideEvent *event)
{
    // Leaving the page stops the poll; a minimised window does not.
    if (!event->spontaneous())
        StopScramblerLinkPoll();
    QWidget::hideEvent(event);
}

void TScramblerPage::PollScramblerLinkStatus()
{
    showLinkStatus(ReadScramblerLinkStatus(m_host.SelectedIp(), m_host.SelectedPort()), PageControl10->currentIndex());
}

void TScramblerPage::showLinkStatus(const std::optional<ScramblerLinkStatus> &status, int channel)
{
    // No answer counts as a fault of both links. The input rate and the captions keep their last
    // values.
    if (!status) {
        shpEcmg1->setLamp(LampColour::Red);
        shpEmmg1->setLamp(LampColour::Red);
        return;
    }
    ScramblerRoot->setText(0, ScramblerInputRateText(ScramblerInputKbits(status->count)));
    // One status carries the faults of the channels together; the pair for the given channel is
    // picked out, and the captions below name that channel, counted from 1.
    const ScramblerLinkFaults faults = ScramblerChannelLinkFaults(status->faults, channel);
    shpEmmg1->setLamp(faults.emmg ? LampColour::Red : LampColour::Green);
    shpEcmg1->setLamp(faults.ecmg ? LampColour::Red : LampColour::Green);
    Label258->setText(QStringLiteral("EMMG%1").arg(channel + 1));
    Label155->setText(QStringLiteral("ECMG%1").arg(channel + 1));
}

void TScramblerPage::ShowScramblerNode(const QString &ip)
{
    shpEcmg1->setLamp(LampColour::Red);
    shpEmmg1->setLamp(LampColour::Red);
    // The old node's poll ends before anything new is shown, so its results cannot turn the lamps
    // for the new node.
    StopScramblerLinkPoll();
    m_selectedProgram = 0;
    Edit38->setText(ip);
    ScramblerRoot->setText(0, QStringLiteral("ASI IN (0 Mbps)"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BitBtn22->setEnabled(false);
    // The refresh runs a job during which the page can be destroyed. The cursor belongs to the
    // application and is restored in any case, the button only if the page still exists.
    QPointer<TScramblerPage> self(this);
    RefreshScramblerTab();
    QApplication::restoreOverrideCursor();
    if (self)
        BitBtn22->setEnabled(!m_parseRunning);
}

void TScramblerPage::RefreshScramblerTab()
{
    // Nothing kept from a read before stays for Confirm or the AC table to write.
    ForgetKeptState(this);
    for (const TScramblerChannelControls &c : Channels) {
        for (QLineEdit *e : {c.EcmgIp, c.EcmgPort, c.EcmgRebundIp, c.EcmgRebundPort, c.EmmgTcpPort, c.EmmgUdpPort,
                             c.SuperCasId, c.EcmChId, c.EmmPid, c.EcmPid})
            e->clear();
        // Without the blocker, emptying the combo would run acIndexChanged and write 0xFF into the
        // block.
        const QSignalBlocker quiet(c.AcIndex);
        ShowNoRow(c.AcIndex);
        c.EmmgCommType->setCurrentIndex(0);
    }
    Channels[0].Enable->setChecked(false);
    Channels[1].Enable->setChecked(false);
    Edit45->clear();
    edtScramblerOutputStream->clear();
    edtCryptoPeriod->clear();
    PageControl10->setCurrentIndex(0);
    clearPrograms();
    setAcIndexNames({});
    AcTableDialog()->ClearRows();

    if (!m_host.SelectedOnline()) {
        // An offline node is asked for its protocol versions only, directly and without a job; the
        // rest of the page stays empty and no poll starts.
        GetScramblerProtocolVersions();
        return;
    }
    // An online node: its program list, block, AC table (page after page) and protocol versions,
    // each waiting for its answer, as one job whose work holds only the address. What it read is
    // shown once it is Done for this node; a Cancel shows nothing and starts nothing more. The
    // device's versions and the link poll come after it, so that no exchange mixes with the job's.
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    QPointer<TScramblerPage> self(this);
    const std::optional<ScrJobResult> done =
        RunDeviceJob<ScrJobResult>(this, QStringLiteral("Reading the scrambler"), [ip, port](TDeviceJobState &job) {
            constexpr int kSteps = 4;
            ScrJobResult r;
            job.Step(0, kSteps);
            r.programs = ReadScramblerPrograms(ip, port, kScramblerListPrograms, kScramblerListTimeoutMs);
            job.Step(1, kSteps);
            r.config = ReadScramblerConfig(ip, port);
            job.Step(2, kSteps);
            r.ac = pages::ReadScramblerAcTable(ip, port);
            job.Step(3, kSteps);
            r.versions = ReadScramblerProtocolVersions(ip, port);
            return r;
        });
    // Either the page is gone, or the job was not completed; in the second case the page stays
    // emptied and without a poll.
    if (!self || !done)
        return;
    if (done->programs)
        buildProgramTree(*done->programs, false);
    applyConfig(done->config);
    applyAcTable(done->ac);
    applyProtocolVersions(done->versions);
    m_host.ShowDeviceVersion();
    StartScramblerLinkPoll();
}

// Gives the application's shared dialog if there is one, else a dialog of the page's own, made at
// first use. The result is never null, so callers use it unchecked.
TAboutBox10 *TScramblerPage::AcTableDialog()
{
    if (TAboutBox10 *shared = AboutBox10.get())
        return shared;
    if (!m_ownAcDialog)
        m_ownAcDialog = new TAboutBox10(this);
    return m_ownAcDialog;
}

// The AC index combos list the table's entries by name; filling them keeps the block's indices.
void TScramblerPage::setAcIndexNames(const QStringList &names)
{
    for (const TScramblerChannelControls &c : Channels) {
        // Emptying and refilling a combo moves its index. Unblocked, acIndexChanged would store
        // each move as the operator's choice.
        const QSignalBlocker quiet(c.AcIndex);
        c.AcIndex->clear();
        c.AcIndex->addItems(names);
    }
    // The rows are selected again from the block, whose indices the refill did not touch.
    SelectScramblerProgram(m_selectedProgram);
}

void TScramblerPage::ReadScramblerAcTable()
{
    applyAcTable(pages::ReadScramblerAcTable(m_host.SelectedIp(), m_host.SelectedPort()));
}

void TScramblerPage::applyAcTable(const ScramblerAcTableRead &read)
{
    // A page missing in the middle is told, and the page keeps what it had without a new stamp.
    // Results other than a full or an empty table are dropped silently below.
    if (read.result == ScramblerAcReadResult::MissingPage) {
        scrShowMessage(this, QStringLiteral("Server Get Fault"));
        return;
    }
    // The empty table (a whole first page without data) is a table read as well: the dialog's rows
    // may then be sent to this node.
    if (read.result != ScramblerAcReadResult::Read && read.result != ScramblerAcReadResult::Empty)
        return;
    m_acRows.clear();
    QStringList names;
    // Rows and names keep the order of the entries, because the block refers to an entry by its
    // position: combo row 2 is the third entry, stored as 2.
    for (const AcTableEntry &entry : read.entries) {
        const AcTableRow row = AcTableRowOf(entry);
        m_acRows.append(row);
        names.append(row.acIndex);
    }
    AcTableDialog()->SetRows(m_acRows);
    setAcIndexNames(names);
    m_acTable->Filled(selectedUnit());
}

void TScramblerPage::BitBtn23Click()
{
    // The dialog shows the selected node's table as read, never what another scrambler left in it.
    if (AcTableDialog()->EditTableOf(m_acTable->IsFilledFor(selectedUnit()) ? m_acRows : QList<AcTableRow>()))
        SendScramblerAcTable();
}

void TScramblerPage::SendScramblerAcTable()
{
    // The whole table goes: only the one read from this node, as the operator edited it.
    if (!GuardConversion([&] { RequireFilled({m_acTable}, selectedUnit(), BitBtn23, QStringLiteral("AC Table")); },
                         this))
        return;
    const QList<AcTableRow> rows = AcTableDialog()->Rows();
    // The rows are packed as a whole before the first page goes, so a row that cannot be packed
    // stops the sending altogether.
    const AcTableStreamBuild packed = PackScramblerAcTable(rows);
    if (!packed.ok()) {
        scrShowMessage(this, packed.error);
        return;
    }
    QStringList names;
    for (const AcTableRow &row : rows)
        names.append(row.acIndex);
    // The index names are the unit's only once the whole table went.
    if (SendScramblerAcPages(m_host.SelectedIp(), m_host.SelectedPort(), ScramblerAcTablePages(packed.stream))) {
        // If the sending fails, m_acRows and the combos keep the table as last read, while the
        // dialog still holds the edited rows.
        m_acRows = rows;
        setAcIndexNames(names);
    }
}

// ---- Settings file -----------------------------------------------------------------------------------

bool TScramblerPage::SaveScramblerConfigFile(const QString &path, const QString &ip)
{
    const int port = m_host.SelectedPort();
    const std::optional<ScramblerConfigRecording> job = RunDeviceJob<ScramblerConfigRecording>(
        this, QStringLiteral("Reading the scrambler's configuration"),
        [ip, port](TDeviceJobState &state) { return RecordScramblerConfig(ip, port, &state); });
    if (!job)
        return false; // the runner told how the job ended: no file is written
    const ScramblerConfigRecording &recording = *job;
    if (!recording.ok()) {
        scrShowMessage(this, recording.error);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only at commit. A failed open,
    // a short write or a failed commit therefore leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(recording.file) != recording.file.size() || !file.commit()) {
        scrShowMessage(this, QStringLiteral("The file %1 could not be written.").arg(path));
        return false;
    }
    return true;
}

// Sends the records of a saved file to the device one after another. The page's own block and
// controls are not read again here.
bool TScramblerPage::LoadScramblerConfigFile(const QString &path, const QString &ip)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        scrShowMessage(this, QStringLiteral("The file %1 could not be read.").arg(path));
        return false;
    }
    // The whole file is parsed before the first record goes, so a file that does not parse changes
    // nothing in the device.
    const ScramblerConfigRecords records = ParseScramblerConfigFile(file.readAll());
    if (!records.ok()) {
        scrShowMessage(this, records.error);
        return false;
    }
    const int port = m_host.SelectedPort();
    const QList<QByteArray> sent = records.records;
    const TJobWrites writing{ip, port, QString(), QStringLiteral("part of the file")};
    const std::optional<TWritesInTurn> replay = RunDeviceJob<TWritesInTurn>(
        this, QStringLiteral("Sending the configuration file"), writing,
        [ip, port, sent](TDeviceJobState &state) { return ReplayScramblerConfig(ip, port, sent, &state); });
    // Cancelled or stopped at a record the unit did not take: part of the file may be in the device,
    // which is never reported as done. The runner told how a job that did not end by itself ended (a
    // cancelled one gives nothing back); a record not taken is told in one row naming what went and
    // what did not.
    if (!replay)
        return false;
    TellWritesInTurn(*replay, ip, port, PageCaptionOf(this), QStringLiteral("Local Load"));
    // True only when every record was taken; a replay that stopped part way has been told above
    // and returns false.
    return replay->complete();
}

// ---- Channel handlers ------------------------------------------------------------------------------

void TScramblerPage::activateClicked(int channel)
{
    TScramblerChannelControls &c = Channels[std::size_t(channel)];
    // Only channels 3 and 4, index 2 and 3, refuse to be switched off as the last active one; the
    // first two skip this check. Setting the box back does not raise clicked, so the handler is
    // not entered again.
    if (!c.Enable->isChecked() && channel >= 2) {
        bool othersOff = true;
        for (int other = 0; other < kScramblerChannels; ++other)
            if (other != channel && Channels[std::size_t(other)].Enable->isChecked())
                othersOff = false;
        if (othersOff) {
            ShowMessageBox(this, QStringLiteral("not less than one channel!"), QStringLiteral("Warning"),
                           QMessageBox::Ok, QMessageBox::Warning);
            c.Enable->setChecked(true);
        }
    }
    // Follows the box as it stands after the check, so a channel that was switched back on keeps
    // its edits enabled.
    c.AcIndex->setEnabled(c.Enable->isChecked());
    c.EcmPid->setEnabled(c.Enable->isChecked());
}

void TScramblerPage::emmgModeChanged(int channel)
{
    TScramblerChannelControls &c = Channels[std::size_t(channel)];
    // No row selected, index -1, counts as UDP. showChannels likewise puts the port of any mode
    // but 0 into the UDP edit, so the port of an unlisted mode stays visible.
    const bool udp = c.EmmgCommType->currentIndex() != 0;
    c.EmmgUdpPort->setEnabled(udp);
    c.EmmgTcpPort->setEnabled(!udp);
    (udp ? c.EmmgTcpPort : c.EmmgUdpPort)->clear();
}

// Gives the shown channel's AC index and ECM PID the normal background and the others the button
// colour. This is colour only; whether they can be edited depends on the channel's check box.
void TScramblerPage::channelTabShown(int channel)
{
    for (int ch = 0; ch < kScramblerChannels; ++ch) {
        const QPalette::ColorRole role = ch == channel ? QPalette::Base : QPalette::Button;
        for (QWidget *w : {static_cast<QWidget *>(Channels[std::size_t(ch)].AcIndex),
                           static_cast<QWidget *>(Channels[std::size_t(ch)].EcmPid)}) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, palette().color(role));
            w->setPalette(p);
        }
    }
}

// ---- Exit checks -----------------------------------------------------------------------------------

// The message box takes the focus from the edit, which would end the edit again.
bool TScramblerPage::exitGuard()
{
    return m_inExitCheck;
}

void TScramblerPage::ipExit(QLineEdit *edit)
{
    if (exitGuard())
        return;
    // Held until after setFocus, so that the focus changes caused by the message and by the return
    // to the edit do not start another check. An empty address is told but does not pull the focus
    // back.
    m_inExitCheck = true;
    if (edit->text().isEmpty()) {
        scrShowMessage(this, QStringLiteral("param not allow empty"));
    } else if (!ScramblerIpv4Ok(edit->text())) {
        scrShowMessage(this, QStringLiteral("IP Address Error"));
        edit->setFocus();
    }
    m_inExitCheck = false;
}

void TScramblerPage::portExit(QLineEdit *edit)
{
    if (exitGuard())
        return;
    m_inExitCheck = true;
    // The exception is caught here so that the flag is lowered on both ways out; left raised, it
    // would switch off the exit checks of the page. After an error the text stays as typed.
    try {
        edit->setText(ScramblerPortExitText(edit->text()));
    } catch (const ConversionError &e) {
        scrShowMessage(this, e.message());
    }
    m_inExitCheck = false;
}

void TScramblerPage::ecmChIdExit(QLineEdit *edit)
{
    if (exitGuard() || !edit->text().isEmpty())
        return;
    m_inExitCheck = true;
    scrShowMessage(this, QStringLiteral("channel param not allow empty"));
    m_inExitCheck = false;
}

void TScramblerPage::superCasExit(QLineEdit *edit)
{
    if (exitGuard())
        return;
    m_inExitCheck = true;
    const ScramblerExitCheck check = CheckScramblerSuperCasExit(edit->text());
    // The check's text replaces the typed one before any message appears, so the edit already
    // shows it while the box is open.
    edit->setText(check.text);
    if (!check.message.isEmpty())
        scrShowMessage(this, check.message);
    m_inExitCheck = false;
}

void TScramblerPage::pidExit(ScramblerPidEdit kind, int channel, QLineEdit *edit)
{
    if (exitGuard())
        return;
    m_inExitCheck = true;
    try {
        const ScramblerExitCheck check = CheckScramblerPidExit(kind, channel, edit->text());
        edit->setText(check.text);
        if (!check.message.isEmpty())
            scrShowMessage(this, check.message);
        if (check.focusBack)
            edit->setFocus();
        // An ECM PID goes into the block at once, because the edit is reused for the next program
        // selected and Confirm does not read it. An EMM PID belongs to the channel and is
        // collected from its edit at Confirm.
        if (check.pid && kind == ScramblerPidEdit::EcmPid)
            m_block.setEcmPid(channel, m_selectedProgram, *check.pid);
    } catch (const ConversionError &e) {
        scrShowMessage(this, e.message());
    }
    m_inExitCheck = false;
}

} // namespace orvik::pages
