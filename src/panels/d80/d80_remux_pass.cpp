// The PID pass-through and NIT pages of the 0x80 panel.

#include "panels/d80/d80_remux_panel.h"
#include "editors/nit/typed_nit.h"

#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

constexpr int kD80PacketSize = 188;

void D80Refuse(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QString(), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

void TfmD80::buildPassPage()
{
    // New rows start as input port 1, PID 1 to PID 1.
    fmTransparentTransmit = new TransparentTransmitList({1, 0, -1, 1, 1}, &ShowPidPassRow, tabPass);
    fmTransparentTransmit->setObjectName(QStringLiteral("fmTransparentTransmit"));
    fmTransparentTransmit->lvTransparentTransmit->setColumnCount(3);
    fmTransparentTransmit->setMaxItems(panels::kD80PassEntries);
    // The table shown was read from the bound device. Bound to another, its rows go.
    m_passKept = new TKeptItem(this, QStringLiteral("the pass-through table"),
                               [this] { fmTransparentTransmit->lvTransparentTransmit->clear(); });
    fmTransparentTransmit->OnEditItem = [this](TTransparentTransmitItem &item) {
        TfrmTransparentTransmitTplIncludeInputport dialog(window());
        dialog.InitTexts();
        return dialog.Execute(item);
    };
    (new QVBoxLayout(tabPass))->addWidget(fmTransparentTransmit);
    connect(fmTransparentTransmit->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmD80::btnGetTransparentTransmitTableClick);
    connect(fmTransparentTransmit->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmD80::btnSetTransparentTransmitTableClick);
    DeclareControl(fmTransparentTransmit->btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(fmTransparentTransmit->btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
}

void TfmD80::buildNitPage()
{
    fmNIT1 = new TfmNIT(tabNit);
    fmNIT1->setObjectName(QStringLiteral("fmNIT1"));
    (new QVBoxLayout(tabNit))->addWidget(fmNIT1);
    // The packets go to this device, once per click.
    fmNIT1->setSendHandler([this] { fmNIT1btnSendClick(); });
    // A NIT composed for one unit goes only to it: binding another forgets it.
    new TTypedNit(this, fmNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT"));
}

void TfmD80::initPassAndNitTexts()
{
    fmTransparentTransmit->setButtonTexts(Text(TextId::Clear));
    fmTransparentTransmit->btnSetTransparentTransmitTable->setText(Text(TextId::Transparent));
    fmTransparentTransmit->lvTransparentTransmit->setHeaderLabels(
        {Text(TextId::Input), Text(TextId::InputPidHex), Text(TextId::OutputPidHex)});
    fmNIT1->InitTexts();
}

void TfmD80::btnGetTransparentTransmitTableClick()
{
    // The table waits for seconds: a device job on copies, taken only once it is Done for the unit
    // it began with; after a Cancel the list stays.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const TDeviceJobResult<std::optional<std::vector<panels::TD80PassEntry>>> read =
        RunDeviceJob<std::optional<std::vector<panels::TD80PassEntry>>>(
            this, QStringLiteral("Reading the pass-through table"),
            [ip, port](TDeviceJobState &) { return panels::ReadD80PassTable(ip, port); });
    if (!read || !*read)
        return;
    const std::vector<panels::TD80PassEntry> &entries = **read;
    m_passKept->Filled({ip, port, {}});
    fmTransparentTransmit->lvTransparentTransmit->clear();
    for (const panels::TD80PassEntry &e : entries) {
        TTransparentTransmitItem item;
        item.inputChannel = e.inputPort;
        item.oldPid = e.oldPid;
        item.newPid = e.newPid;
        fmTransparentTransmit->AddItem(item);
    }
}

void TfmD80::btnSetTransparentTransmitTableClick()
{
    // The Set replaces the device's whole table: it goes only once the table was read from this
    // device (rows typed over an unread table would wipe the rows the device holds).
    if (!GuardConversion(
            [this] {
                RequireFilled({m_passKept}, {GetDeviceIp(), GetDevicePort(), {}},
                              fmTransparentTransmit->btnSetTransparentTransmitTable,
                              QStringLiteral("PID Transparent Transport"));
            },
            this))
        return;
    const QList<TTransparentTransmitItem> items = fmTransparentTransmit->Items();
    if (items.size() > panels::kD80PassEntries) {
        D80Refuse(this, QStringLiteral("The pass-through table holds at most %1 entries; the list has %2.")
                            .arg(panels::kD80PassEntries)
                            .arg(items.size()));
        return;
    }
    std::vector<panels::TD80PassEntry> entries;
    entries.reserve(std::size_t(items.size()));
    for (const TTransparentTransmitItem &item : items)
        entries.push_back({item.inputChannel, item.oldPid, item.newPid});
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    RunDeviceJob<bool>(this, QStringLiteral("Writing the pass-through table"),
                       TJobWrites{ip, port, fmTransparentTransmit->btnSetTransparentTransmitTable->text(),
                                  QStringLiteral("the new pass-through table")},
                       [ip, port, entries](TDeviceJobState &) { return panels::WriteD80PassTable(ip, port, entries); });
}

void TfmD80::fmNIT1btnSendClick()
{
    const QByteArray packets = fmNIT1->BuildNitPackets();
    if (packets.isEmpty())
        return; // the frame has said why
    if (packets.size() > panels::kD80NitMaxPackets * kD80PacketSize) {
        D80Refuse(this, QStringLiteral("The NIT takes %1 packets; the device takes at most %2.")
                            .arg(packets.size() / kD80PacketSize)
                            .arg(panels::kD80NitMaxPackets));
        return;
    }
    panels::SendD80Request(GetDeviceIp(), GetDevicePort(), panels::D80NitRequest(packets), panels::kD80NitTimeoutMs);
}

} // namespace orvik
