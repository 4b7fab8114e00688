#include "pages/scrambler_page.h"

#include "pages/page_host.h"
#include "toolbox/settings/conversions.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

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
    return KeyFilterKind::Decimal;
}

QString scrIpText(std::int64_t value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((value >> 24) & 0xFF)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}

} // namespace

TScramblerPage::TScramblerPage(TPageHost &host, QWidget *parent)
    : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("tabStandAloneScramble"));
    auto *layout = new QVBoxLayout(this);

    PageControl10 = new QTabWidget(this);
    PageControl10->setObjectName(QStringLiteral("PageControl10"));
    for (int ch = 0; ch < kScramblerChannels; ++ch) {
        auto *tab = new QWidget(PageControl10);
        tab->setObjectName(QLatin1String(kScrTabNames[ch]));
        auto *form = new QFormLayout(tab);
        const QString n = QString::number(ch + 1);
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

    auto *buttons = new QHBoxLayout;
    BitBtn21 = new QPushButton(QStringLiteral("Confirm"), this);
    BitBtn21->setObjectName(QStringLiteral("BitBtn21"));
    buttons->addWidget(BitBtn21);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(BitBtn21, &QPushButton::clicked, this, &TScramblerPage::BitBtn21Click);

    BindScramblerControls();
}

// Every per-channel loop of the page reaches the controls through this one table.
void TScramblerPage::BindScramblerControls()
{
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
            connect(c.EmmgCommType, &QComboBox::currentIndexChanged, this, [this, ch] { emmgModeChanged(ch); });
        }
        connect(c.EmmPid, &QLineEdit::editingFinished, this,
                [this, ch, e = c.EmmPid] { pidExit(ScramblerPidEdit::EmmPid, ch, e); });
        connect(c.EcmPid, &QLineEdit::editingFinished, this,
                [this, ch, e = c.EcmPid] { pidExit(ScramblerPidEdit::EcmPid, ch, e); });
        connect(c.Enable, &QCheckBox::clicked, this, [this, ch] { activateClicked(ch); });
        connect(c.AcIndex, &QComboBox::currentIndexChanged, this, [this, ch] { acIndexChanged(ch); });
    }
    connect(PageControl10, &QTabWidget::currentChanged, this, &TScramblerPage::channelTabShown);
    channelTabShown(PageControl10->currentIndex());
}

// ---- Device exchanges ------------------------------------------------------------------------------

void TScramblerPage::GetScramblerConfig()
{
    const auto read = ReadScramblerConfig(m_host.SelectedIp(), m_host.SelectedPort());
    if (!read)
        return;
    m_block = read->block;
    m_channelCount = read->channelCount;
    for (int slot = 0; slot < kScramblerSlots; ++slot)
        m_masks[std::size_t(slot)] = m_block.mask(slot);
    showChannels();
}

void TScramblerPage::showChannels()
{
    for (int ch = 0; ch < m_channelCount; ++ch) {
        const TScramblerChannelControls &c = Channels[std::size_t(ch)];
        c.EcmgIp->setText(scrIpText(m_block.get(ch, ScrPageRec::EcmgIp)));
        c.EcmgRebundIp->setText(scrIpText(m_block.get(ScramblerRedundantIpRow(ch))));
        c.EcmgPort->setText(QString::number(m_block.get(ch, ScrPageRec::EcmgPort)));
        c.EcmgRebundPort->setText(QString::number(m_block.get(ScramblerRedundantPortRow(ch))));
        c.EcmChId->setText(QString::number(m_block.get(ch, ScrPageRec::EcmChId)));
        c.EmmPid->setText(QString::number(m_block.get(ch, ScrPageRec::EmmPid), 16).toUpper());
        c.SuperCasId->setText(QString::number(m_block.get(ch, ScrPageRec::SuperCasId), 16).toUpper());
        const auto mode = int(m_block.get(ch, ScrPageRec::EmmgMode));
        c.EmmgCommType->setCurrentIndex(mode < c.EmmgCommType->count() ? mode : -1);
        const QString emmgPort = QString::number(m_block.get(ch, ScrPageRec::EmmgPort));
        (mode != 0 ? c.EmmgUdpPort : c.EmmgTcpPort)->setText(emmgPort);
        c.Enable->setChecked(m_block.get(ch, ScrPageRec::Active) != 0);
        c.AcIndex->setEnabled(c.Enable->isChecked());
        c.EcmPid->setEnabled(c.Enable->isChecked());
    }
    edtScramblerOutputStream->setText(ScramblerBitrateText(std::uint32_t(m_block.get(ScramblerField::OutputBitrate))));
    edtCryptoPeriod->setText(QString::number(m_block.get(ScramblerField::CryptoPeriod)));
    SelectScramblerProgram(m_selectedProgram);
}

void TScramblerPage::GetScramblerProtocolVersions()
{
    const auto versions = ReadScramblerProtocolVersions(m_host.SelectedIp(), m_host.SelectedPort());
    m_versionsRead = versions.has_value();
    if (!versions)
        return;
    for (int ch = 0; ch < kScramblerChannels; ++ch)
        Channels[std::size_t(ch)].ProtocolVersion->setEditText(QString::number((*versions)[std::size_t(ch)]));
}

void TScramblerPage::SetScramblerProtocolVersions()
{
    std::array<std::uint8_t, kScramblerChannels> versions{};
    for (int ch = 0; ch < kScramblerChannels; ++ch)
        versions[std::size_t(ch)] = std::uint8_t(TextToInt(Channels[std::size_t(ch)].ProtocolVersion->currentText()) & 0xFF);
    SendScramblerProtocolVersions(m_host.SelectedIp(), m_host.SelectedPort(), versions);
}

void TScramblerPage::BitBtn21Click()
{
    if (m_channelCount == 0) {
        scrShowMessage(this, QStringLiteral("Read the configuration from the device first (Refresh)"));
        return;
    }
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
        texts.emmgMode = c.EmmgCommType->currentIndex();
        texts.active = c.Enable->isChecked();
        if (const auto refused = CollectScramblerChannel(block, ch, texts)) {
            PageControl10->setCurrentIndex(ch);
            scrShowMessage(this, *refused);
            return;
        }
    }
    for (int slot = 0; slot < kScramblerSlots; ++slot)
        block.setMask(slot, m_masks[std::size_t(slot)]);
    if (const auto refused = CollectScramblerBasics(block, edtScramblerOutputStream->text(), edtCryptoPeriod->text())) {
        scrShowMessage(this, *refused);
        return;
    }
    m_block = block;
    SendScramblerConfig(m_host.SelectedIp(), m_host.SelectedPort(), m_block, m_channelCount);
    // Versions that were never read are not written back as zeros.
    if (m_versionsRead)
        SetScramblerProtocolVersions();
}

// ---- Program panel ---------------------------------------------------------------------------------

void TScramblerPage::SelectScramblerProgram(int slot)
{
    if (slot < 0 || slot >= kScramblerSlots)
        return;
    m_selectedProgram = slot;
    for (int ch = 0; ch < kScramblerChannels; ++ch) {
        const TScramblerChannelControls &c = Channels[std::size_t(ch)];
        c.EcmPid->setText(QString::number(m_block.ecmPid(ch, slot), 16).toUpper());
        const int index = m_block.acIndex(ch, slot);
        const QSignalBlocker quiet(c.AcIndex);
        c.AcIndex->setCurrentIndex(index < c.AcIndex->count() ? index : -1);
    }
}

void TScramblerPage::acIndexChanged(int channel)
{
    const int index = Channels[std::size_t(channel)].AcIndex->currentIndex();
    m_block.setAcIndex(channel, m_selectedProgram, index < 0 ? 0xFF : std::uint8_t(index));
}

// ---- Channel handlers ------------------------------------------------------------------------------

void TScramblerPage::activateClicked(int channel)
{
    TScramblerChannelControls &c = Channels[std::size_t(channel)];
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
    c.AcIndex->setEnabled(c.Enable->isChecked());
    c.EcmPid->setEnabled(c.Enable->isChecked());
}

void TScramblerPage::emmgModeChanged(int channel)
{
    TScramblerChannelControls &c = Channels[std::size_t(channel)];
    const bool udp = c.EmmgCommType->currentIndex() != 0;
    c.EmmgUdpPort->setEnabled(udp);
    c.EmmgTcpPort->setEnabled(!udp);
    (udp ? c.EmmgTcpPort : c.EmmgUdpPort)->clear();
}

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
        if (check.pid && kind == ScramblerPidEdit::EcmPid)
            m_block.setEcmPid(channel, m_selectedProgram, *check.pid);
    } catch (const ConversionError &e) {
        scrShowMessage(this, e.message());
    }
    m_inExitCheck = false;
}

} // namespace orvik::pages
