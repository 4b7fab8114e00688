#include "panels/d78/d78_pass_pages.h"

#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/core/d78_blocks.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/pid_lists.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <span>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD78PassWrite = 0x4A;
constexpr int kD78PassRead = 0x4B;
constexpr int kD78IsdbPassCommand = 0x58;
constexpr int kD78PassReplyRoom = 1024;
constexpr int kD78PassChannelRole = Qt::UserRole + 1;
constexpr int kD78PassOutputRole = Qt::UserRole + 2;
constexpr int kD78PassInputPidRole = Qt::UserRole + 3;
constexpr int kD78PassOutputPidRole = Qt::UserRole + 4;
constexpr int kD78IsdbWireSize = 8;

QPushButton *D78PassButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

PidPassEntry D78PassEntryOf(const QTreeWidgetItem *row)
{
    PidPassEntry e;
    e.inputChannel = std::uint8_t(row->data(0, kD78PassChannelRole).toInt());
    e.output = std::uint8_t(row->data(0, kD78PassOutputRole).toInt());
    e.inputPid = std::uint16_t(row->data(0, kD78PassInputPidRole).toInt());
    e.outputPid = std::uint16_t(row->data(0, kD78PassOutputPidRole).toInt());
    return e;
}

bool D78PassSend(CUdpSocket &socket, const QByteArray &datagram)
{
    return socket.Send(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(datagram.constData()),
                                                     std::size_t(datagram.size())))
           == int(datagram.size());
}

QByteArray D78IsdbPassRequest(int direction, quint32 index)
{
    QByteArray request = D78Request(kD78IsdbPassCommand, QByteArray(1, char(direction)));
    for (int i = 0; i < 4; ++i)
        request += char(index >> (8 * i));
    return request;
}

} // namespace

// ---- PID Pass -----------------------------------------------------------------------------------

TfmD78PidPass::TfmD78PidPass(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmD78PidPass"));
    lvTransparentTransmit = new QTreeWidget(this);
    lvTransparentTransmit->setObjectName(QStringLiteral("lvTransparentTransmit"));
    lvTransparentTransmit->setRootIsDecorated(false);
    lvTransparentTransmit->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTransparentTransmit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTransparentTransmit->setHeaderLabels({QStringLiteral("Input Channel"), QStringLiteral("Output Channel"),
                                            QStringLiteral("Input PID(0x)"), QStringLiteral("Output PID(0x)")});
    btnAdd = D78PassButton(this, "btnAdd", QStringLiteral("Add"));
    btnModify_TT_Table = D78PassButton(this, "btnModify_TT_Table", QStringLiteral("Modify"));
    btnDelete = D78PassButton(this, "btnDelete", QStringLiteral("Delete"));
    btnClear = D78PassButton(this, "btnClear", QStringLiteral("Clear"));
    btnGetTransparentTransmitTable = D78PassButton(this, "btnGetTransparentTransmitTable", QStringLiteral("Get"));
    btnSetTransparentTransmitTable = D78PassButton(this, "btnSetTransparentTransmitTable", QStringLiteral("Set"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvTransparentTransmit);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnModify_TT_Table, btnDelete, btnClear, btnGetTransparentTransmitTable,
                           btnSetTransparentTransmitTable})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnModify_TT_Table, &QPushButton::clicked, this, [this] { btnModify_TT_TableClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { btnGetTransparentTransmitTableClick(); });
    connect(btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { btnSetTransparentTransmitTableClick(); });
    m_edit = [this](const PidPassEntry *current) { return editDialog(current); };
}

void TfmD78PidPass::InitTexts()
{
    btnAdd->setText(Text(TextId::Add));
    btnClear->setText(Text(TextId::Clear));
    btnDelete->setText(Text(TextId::Delete));
    btnGetTransparentTransmitTable->setText(Text(TextId::Get));
    btnModify_TT_Table->setText(Text(TextId::Modify));
    btnSetTransparentTransmitTable->setText(Text(TextId::Set));
}

void TfmD78PidPass::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

std::vector<PidPassEntry> TfmD78PidPass::Entries() const
{
    std::vector<PidPassEntry> rows;
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i)
        rows.push_back(D78PassEntryOf(lvTransparentTransmit->topLevelItem(i)));
    return rows;
}

void TfmD78PidPass::showRow(QTreeWidgetItem *row, const PidPassEntry &entry)
{
    const QStringList texts = DA0PidPassRow(entry);
    for (int c = 0; c < texts.size(); ++c)
        row->setText(c, texts[c]);
    row->setData(0, kD78PassChannelRole, entry.inputChannel);
    row->setData(0, kD78PassOutputRole, entry.output);
    row->setData(0, kD78PassInputPidRole, entry.inputPid);
    row->setData(0, kD78PassOutputPidRole, entry.outputPid);
}

void TfmD78PidPass::addRow(const PidPassEntry &entry)
{
    showRow(new QTreeWidgetItem(lvTransparentTransmit), entry);
}

bool TfmD78PidPass::fits(const PidPassEntry &entry, const QTreeWidgetItem *replacing)
{
    int rows = 0;
    for (int i = 0; i < lvTransparentTransmit->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lvTransparentTransmit->topLevelItem(i);
        if (row != replacing && D78PassEntryOf(row).inputChannel == entry.inputChannel)
            ++rows;
    }
    if (rows < kDA0PidPassRoom)
        return true;
    ShowMessageBox(this, QStringLiteral("Input channel %1 already has %2 PIDs, the most the device takes.")
                             .arg(entry.inputChannel)
                             .arg(kDA0PidPassRoom),
                   QStringLiteral("PID Pass"), QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

std::optional<PidPassEntry> TfmD78PidPass::editDialog(const PidPassEntry *current)
{
    TfrmTransparentTransmit dialog(this);
    dialog.SetInputChannelLimits(1, kChannels);
    dialog.edtInChId->setText(current ? QString::number(current->inputChannel) : QStringLiteral("1"));
    const int at = current ? dialog.edtOutChId->findData(current->output) : 0;
    dialog.edtOutChId->setCurrentIndex(at < 0 ? 0 : at);
    const auto hex4 = [](int v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); };
    dialog.edtOldPid->setText(current ? hex4(current->inputPid) : QString());
    dialog.edtNewPid->setText(current ? hex4(current->outputPid) : QString());
    dialog.InitTexts();
    dialog.setWindowTitle(current ? QStringLiteral("Modify") : QStringLiteral("Add"));
    dialog.edtOutChId->setEnabled(false);
    dialog.lblInputRange->setText(QStringLiteral("1..3"));
    if (dialog.exec() != 1)
        return std::nullopt;
    const TransparentTransmitValues &values = dialog.values();
    PidPassEntry entry;
    entry.inputChannel = values.inputChannel;
    entry.output = std::uint8_t(values.outputChannel.value_or(1));
    entry.inputPid = values.oldPid;
    entry.outputPid = values.newPid;
    return entry;
}

void TfmD78PidPass::btnAddClick()
{
    const auto entry = m_edit ? m_edit(nullptr) : std::nullopt;
    if (entry && fits(*entry, nullptr))
        addRow(*entry);
}

void TfmD78PidPass::btnModify_TT_TableClick()
{
    QTreeWidgetItem *row = lvTransparentTransmit->currentItem();
    if (!row)
        return;
    const PidPassEntry current = D78PassEntryOf(row);
    const auto entry = m_edit ? m_edit(&current) : std::nullopt;
    if (entry && fits(*entry, row))
        showRow(row, *entry);
}

void TfmD78PidPass::btnDeleteClick()
{
    delete lvTransparentTransmit->currentItem();
}

void TfmD78PidPass::btnClearClick()
{
    lvTransparentTransmit->clear();
}

void TfmD78PidPass::btnGetTransparentTransmitTableClick()
{
    // The rows change only when every channel answered: a table read in part would drop the rows of
    // the channels that did not.
    std::array<DA0PidPassChannel, kChannels> channels{};
    CUdpSocket socket;
    socket.Open(m_address.ip ? m_address.ip() : QString(), m_address.port ? m_address.port() : 0);
    socket.SetRecvTimeout(kDA0PidPassTimeoutMs);
    for (int ch = 1; ch <= kChannels; ++ch) {
        const QByteArray request = D78Request(kD78PassRead, QByteArray(1, char(ch)));
        std::array<std::uint8_t, kD78PassReplyRoom> reply{};
        int length = -1;
        if (socket.IsOpen() && D78PassSend(socket, request))
            length = socket.Recv(reply);
        const QByteArrayView got(reinterpret_cast<const char *>(reply.data()), length < 0 ? 0 : length);
        const auto decoded = got.startsWith(QByteArrayView(request).first(3)) ? DecodePidPassEntries(got, ch)
                                                                               : std::nullopt;
        if (!decoded) {
            report(QStringLiteral("PID pass-through: input channel %1 did not answer; the list was not changed").arg(ch));
            return;
        }
        if (decoded->cut)
            report(QStringLiteral("PID pass-through of input channel %1: the reply announced more entries than it "
                                  "carried or the channel holds; %2 were read")
                       .arg(ch)
                       .arg(decoded->entries.size()));
        channels[std::size_t(ch - 1)] = *decoded;
    }
    lvTransparentTransmit->clear();
    for (const DA0PidPassChannel &channel : channels)
        for (const PidPassEntry &entry : channel.entries)
            addRow(entry);
}

void TfmD78PidPass::btnSetTransparentTransmitTableClick()
{
    std::array<std::vector<PidPassEntry>, kChannels> channels{};
    for (const PidPassEntry &entry : Entries())
        if (entry.inputChannel >= 1 && entry.inputChannel <= kChannels
            && channels[entry.inputChannel - 1].size() < std::size_t(kDA0PidPassRoom))
            channels[entry.inputChannel - 1].push_back(entry);
    CUdpSocket socket;
    socket.Open(m_address.ip ? m_address.ip() : QString(), m_address.port ? m_address.port() : 0);
    for (int ch = 1; ch <= kChannels; ++ch) {
        const std::vector<PidPassEntry> &entries = channels[std::size_t(ch - 1)];
        const QByteArray datagram =
            D78Request(kD78PassWrite, QByteArray(1, char(ch)) + char(entries.size())) + EncodePidPassEntries(entries);
        if (!socket.IsOpen() || !D78PassSend(socket, datagram)) {
            report(QStringLiteral("PID pass-through: the table of input channel %1 could not be sent").arg(ch));
            return;
        }
    }
}

// ---- ISDB pass-through --------------------------------------------------------------------------

TfmD78IsdbPass::TfmD78IsdbPass(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmD78IsdbPass"));
    fmIsdbTransparentTransmit1 = new TfmIsdbTransparentTransmit(this);
    fmIsdbTransparentTransmit1->setObjectName(QStringLiteral("fmIsdbTransparentTransmit1"));
    fmIsdbTransparentTransmit1->setMaxItems(kMaxEntries);
    (new QVBoxLayout(this))->addWidget(fmIsdbTransparentTransmit1);
    connect(fmIsdbTransparentTransmit1->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { btnGetClick(); });
    connect(fmIsdbTransparentTransmit1->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { btnSetClick(); });
}

void TfmD78IsdbPass::InitTexts()
{
    fmIsdbTransparentTransmit1->InitTexts();
    fmIsdbTransparentTransmit1->OnEditItem = [this](TTransparentTransmitItem &item) {
        return D78EditIsdbPassItem(item);
    };
}

QString TfmD78IsdbPass::ip() const
{
    return m_address.ip ? m_address.ip() : QString();
}

int TfmD78IsdbPass::port() const
{
    return m_address.port ? m_address.port() : 0;
}

void TfmD78IsdbPass::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

bool TfmD78IsdbPass::D78EditIsdbPassItem(TTransparentTransmitItem &item)
{
    TfrmIsdbTransparentTransmitTpl dialog(this);
    dialog.InitTexts();
    dialog.setWindowTitle(QStringLiteral("Transparent Transport Pass"));
    dialog.lblInput->setText(QStringLiteral("Source"));
    if (dialog.lblOutput)
        dialog.lblOutput->setEnabled(true);
    dialog.edtOutChId->setEnabled(true);
    dialog.lblInputRange->setText(QStringLiteral("1..12"));
    dialog.SetInputChannelLimits(1, 12);
    return dialog.Execute(item);
}

void TfmD78IsdbPass::btnGetClick()
{
    QList<TTransparentTransmitItem> items;
    QString stop;
    for (int index = 0; index < kMaxEntries; ++index) {
        const auto reply = D78QueryAny(ip(), port(), D78IsdbPassRequest(0, quint32(index)), 3,
                                       5 + kD78IsdbWireSize, m_timeoutMs);
        if (!reply) {
            if (index == 0) {
                report(QStringLiteral("ISDB pass-through: no answer from the device; the list was not changed"));
                return;
            }
            stop = QStringLiteral("entry %1 got no answer").arg(index);
            break;
        }
        if (reply->size() <= 5)
            break; // the device has no more
        if (reply->size() < 5 + kD78IsdbWireSize) {
            stop = QStringLiteral("the reply to entry %1 was short").arg(index);
            break;
        }
        const QByteArrayView wire = QByteArrayView(*reply).sliced(5, kD78IsdbWireSize);
        TTransparentTransmitItem item;
        item.inputChannel = std::uint8_t(std::uint8_t(wire[0]) + 1);
        item.outputLayer = std::uint8_t(wire[1]) + 1u;
        item.outputChannel = std::uint8_t(wire[2]);
        item.oldPid = std::uint16_t(std::uint8_t(wire[4]) | std::uint8_t(wire[5]) << 8);
        item.newPid = std::uint16_t(std::uint8_t(wire[6]) | std::uint8_t(wire[7]) << 8);
        items.append(item);
    }
    if (!stop.isEmpty())
        report(QStringLiteral("ISDB pass-through: %1; the %2 entries read before are shown").arg(stop).arg(items.size()));
    fmIsdbTransparentTransmit1->lvTransparentTransmit->clear();
    for (const TTransparentTransmitItem &item : items)
        fmIsdbTransparentTransmit1->AddItem(item);
}

void TfmD78IsdbPass::btnSetClick()
{
    const QList<TTransparentTransmitItem> items = fmIsdbTransparentTransmit1->Items();
    const auto refuse = [this](const QString &message) {
        ShowMessageBox(this, message, QStringLiteral("Transparent"), QMessageBox::Ok, QMessageBox::Warning);
    };
    if (items.size() > kMaxEntries) {
        refuse(QStringLiteral("The device takes at most %1 entries; the list has %2.").arg(kMaxEntries).arg(items.size()));
        return;
    }
    std::vector<QByteArray> wires;
    for (int i = 0; i < items.size(); ++i) {
        const TTransparentTransmitItem &item = items[i];
        QString bad;
        if (item.inputChannel < 1)
            bad = QStringLiteral("input channel %1 (1 to 255)").arg(item.inputChannel);
        else if (item.outputLayer < 1 || item.outputLayer > 256)
            bad = QStringLiteral("output layer %1 (1 to 256)").arg(item.outputLayer);
        else if (item.outputChannel < 0 || item.outputChannel > 255)
            bad = QStringLiteral("output channel %1 (0 to 255)").arg(item.outputChannel);
        if (!bad.isEmpty()) {
            refuse(QStringLiteral("Row %1: the %2 does not fit its field; nothing was sent.").arg(i + 1).arg(bad));
            return;
        }
        QByteArray wire(kD78IsdbWireSize, '\0');
        wire[0] = char(item.inputChannel - 1);
        wire[1] = char(item.outputLayer - 1);
        wire[2] = char(item.outputChannel);
        wire[4] = char(item.oldPid & 0xFF);
        wire[5] = char(item.oldPid >> 8);
        wire[6] = char(item.newPid & 0xFF);
        wire[7] = char(item.newPid >> 8);
        wires.push_back(wire);
    }
    if (!D78Send(ip(), port(), D78IsdbPassRequest(1, 0xFFFFFFFFu), m_timeoutMs)) {
        report(QStringLiteral("ISDB pass-through: the device did not answer; no entry went out"));
        return;
    }
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (!D78Send(ip(), port(), D78IsdbPassRequest(1, quint32(i)) + wires[i], m_timeoutMs)) {
            report(QStringLiteral("ISDB pass-through: the device stopped answering; %1 of %2 entries went out")
                       .arg(i)
                       .arg(wires.size()));
            return;
        }
    }
}

} // namespace orvik
