/*
 * Builds a two-page dialog for a device's management and data addresses and wires its buttons,
 * address field and timer to the handlers. The data page has no target fields of its own, so its
 * buttons also depend on the Old Ip and port typed on the first page. The Get handlers copy a
 * readable reply into the fields, and the Modify handlers send the fields and then click Get to
 * read the values back. Separately, a timer check colours the lamp and sets m_answered without
 * ever opening a message box.
 */
#include "shell/dialogs/t_frm_modif_ip.h"

#include "shell/core/device_address.h"
#include "shell/core/equipment_facts.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

constexpr int kPresenceIntervalMs = 10000;

// The object name equals the member name, so a widget can be found by name from outside the class.
TIPEdit *makeIpEdit(const char *name, QWidget *parent)
{
    auto *edit = new TIPEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton *modifIpButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so without this, pressing
    // Enter in an address field could click Get or Modify.
    button->setAutoDefault(false);
    return button;
}

QString dotted(quint32 value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 0xFF)
        .arg((value >> 8) & 0xFF)
        .arg(value & 0xFF);
}

} // namespace

TfrmModifIp::TfrmModifIp(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModifIp"));
    setWindowTitle(QStringLiteral("Modif Ip"));
    PageControl1 = new QTabWidget(this);

    // The page is created without a parent because addTab() below hands it to the tab widget,
    // which then deletes it together with its fields.
    auto *orvik = new QWidget;
    edtOldIp = makeIpEdit("edtOldIp", orvik);
    edtOrvikPort = new QLineEdit(QStringLiteral("2007"), orvik);
    edtOrvikPort->setObjectName(QStringLiteral("edtOrvikPort"));
    edtOrvikNewIp = makeIpEdit("edtOrvikNewIp", orvik);
    edtOrvikMask = makeIpEdit("edtOrvikMask", orvik);
    edtOrvikGateway = makeIpEdit("edtOrvikGateway", orvik);
    btnOrvikGet = modifIpButton(QStringLiteral("Get"), "btnOrvikGet", orvik);
    btnOrvikModify = modifIpButton(QStringLiteral("Modify"), "btnOrvikModify", orvik);
    auto *orvikForm = new QFormLayout(orvik);
    orvikForm->addRow(QStringLiteral("Old Ip"), edtOldIp);
    orvikForm->addRow(QStringLiteral("Port"), edtOrvikPort);
    orvikForm->addRow(QStringLiteral("New Ip"), edtOrvikNewIp);
    orvikForm->addRow(Text(TextId::Mask), edtOrvikMask);
    orvikForm->addRow(Text(TextId::Gateway), edtOrvikGateway);
    auto *orvikButtons = new QHBoxLayout;
    orvikButtons->addWidget(btnOrvikGet);
    orvikButtons->addWidget(btnOrvikModify);
    orvikForm->addRow(orvikButtons);
    PageControl1->addTab(orvik, QStringLiteral("ORVIK"));

    auto *data = new QWidget;
    edtDataIp = makeIpEdit("edtDataIp", data);
    edtDataMask = makeIpEdit("edtDataMask", data);
    edtDataGateway = makeIpEdit("edtDataGateway", data);
    btnDataGet = modifIpButton(QStringLiteral("Get"), "btnDataGet", data);
    btnDataModify = modifIpButton(QStringLiteral("Modify"), "btnDataModify", data);
    auto *dataForm = new QFormLayout(data);
    dataForm->addRow(QStringLiteral("New Ip"), edtDataIp);
    dataForm->addRow(Text(TextId::Mask), edtDataMask);
    dataForm->addRow(Text(TextId::Gateway), edtDataGateway);
    auto *dataButtons = new QHBoxLayout;
    dataButtons->addWidget(btnDataGet);
    dataButtons->addWidget(btnDataModify);
    dataForm->addRow(dataButtons);
    PageControl1->addTab(data, QStringLiteral("Data"));

    Shape1 = new TYesNoShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // Red matches the initial m_answered of false; both change together in Timer1Timer.
    Shape1->setBrushColor(Qt::red);
    Timer1 = new QTimer(this);
    Timer1->setInterval(kPresenceIntervalMs);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(Shape1);

    connect(Timer1, &QTimer::timeout, this, &TfrmModifIp::Timer1Timer);
    connect(edtOldIp, &TIPEdit::exited, this, &TfrmModifIp::OldIpExit);
    connect(btnOrvikGet, &QPushButton::clicked, this, &TfrmModifIp::btnOrvikGetClick);
    connect(btnOrvikModify, &QPushButton::clicked, this, &TfrmModifIp::btnOrvikModifyClick);
    connect(btnDataGet, &QPushButton::clicked, this, &TfrmModifIp::btnDataGetClick);
    connect(btnDataModify, &QPushButton::clicked, this, &TfrmModifIp::btnDataModifyClick);
}

void TfrmModifIp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first tick comes a full interval after showing, so the lamp keeps its previous colour
    // for 10 seconds unless Old Ip is left earlier.
    Timer1->start();
}

void TfrmModifIp::hideEvent(QHideEvent *event)
{
    // Without this the hidden dialog would go on querying the device every 10 seconds.
    Timer1->stop();
    QDialog::hideEvent(event);
}

QString TfrmModifIp::oldIpText() const
{
    return dotted(edtOldIp->GetIP());
}

std::optional<int> TfrmModifIp::port()
{
    const std::optional<int> value = ParseNodePort(edtOrvikPort->text());
    if (!value) {
        // The text is parsed a second time only to choose the message: a whole number that was
        // refused, such as 70000, gets the range message, while "abc" gets the not-an-integer one.
        const std::optional<int> number = TryStrToInt(edtOrvikPort->text().trimmed());
        const QString message = number ? QStringLiteral("The port %1 is not a UDP port (0 to 65535)").arg(*number)
                                       : ConversionError::notInteger(edtOrvikPort->text()).message();
        ShowMessageBox(this, message, windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
    }
    return value;
}

void TfrmModifIp::showUnreadable()
{
    ShowMessageBox(this, QStringLiteral("The device's reply could not be read"), windowTitle(), QMessageBox::Ok,
                   QMessageBox::Warning);
}

void TfrmModifIp::Timer1Timer()
{
    const std::optional<int> value = ParseNodePort(edtOrvikPort->text());
    std::uint16_t type = 0;
    // A port that does not parse counts as no answer and sends nothing. ParseNodePort is called
    // directly instead of port(), whose message box would otherwise come back on every tick.
    // GetIP() gives a number with the first octet highest, while the query takes the address in
    // network byte order, hence the conversion.
    m_answered = value && QueryDeviceTypeWordIp4(qToBigEndian(edtOldIp->GetIP()), *value, type);
    Shape1->setBrushColor(m_answered ? Qt::green : Qt::red);
}

void TfrmModifIp::OldIpExit()
{
    // An exit signal that arrives while the dialog is not visible must not start queries or open
    // message boxes.
    if (!isVisible())
        return;
    // New Ip starts from the old address, so changing only the mask or gateway does not also move
    // the device. Any address typed in New Ip before this is overwritten.
    edtOrvikNewIp->SetIP(edtOldIp->GetIP());
    Timer1Timer();
    btnOrvikGet->click();
}

void TfrmModifIp::btnOrvikGetClick()
{
    const std::optional<int> value = port();
    if (!value)
        return;
    TDeviceAddress address;
    switch (QueryManagementAddress(oldIpText(), *value, address)) {
    case AddressReply::Read:
        // The address in the reply is not copied to New Ip, so an address typed there but not yet
        // sent survives a Get.
        edtOrvikMask->SetIP(address.mask);
        edtOrvikGateway->SetIP(address.gateway);
        break;
    case AddressReply::NoReply:
        break; // the lamp tells; the fields keep what they showed
    case AddressReply::Unreadable:
        showUnreadable();
        break;
    }
}

void TfrmModifIp::btnOrvikModifyClick()
{
    const std::optional<int> value = port();
    if (!value)
        return;
    const TDeviceAddress address{edtOrvikNewIp->GetIP(), edtOrvikMask->GetIP(), edtOrvikGateway->GetIP()};
    if (ModifyManagementAddress(oldIpText(), *value, address))
        edtOldIp->SetIP(address.address);
    btnOrvikGet->click();
}

void TfrmModifIp::btnDataGetClick()
{
    const std::optional<int> value = port();
    if (!value)
        return;
    TDeviceAddress address;
    switch (QueryDataAddress(oldIpText(), *value, address)) {
    case AddressReply::Read:
        // Here the address is filled in as well, unlike on the management page, so a Get replaces
        // an address typed but not yet sent.
        edtDataIp->SetIP(address.address);
        edtDataMask->SetIP(address.mask);
        edtDataGateway->SetIP(address.gateway);
        break;
    case AddressReply::NoReply:
        break;
    case AddressReply::Unreadable:
        showUnreadable();
        break;
    }
}

void TfrmModifIp::btnDataModifyClick()
{
    const std::optional<int> value = port();
    if (!value)
        return;
    // Old Ip is left alone, unlike in btnOrvikModifyClick, so the read-back goes to the same
    // address as the change.
    ModifyDataAddress(oldIpText(), *value,
                      TDeviceAddress{edtDataIp->GetIP(), edtDataMask->GetIP(), edtDataGateway->GetIP()});
    btnDataGet->click();
}

} // namespace orvik
