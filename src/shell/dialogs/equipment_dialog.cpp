/*
 * Collects the kind, name, address and port of a device for the dialogs derived from it, and lets
 * OK through only when the entries pass their checks. Each list entry carries its type and subtype
 * as item data, which detection, the address check and Facts all read. A derived class supplies
 * ComboBox1Change. Enter and the address keys are caught by an event filter on the edits before
 * the edits see them.
 */
#include "shell/dialogs/equipment_dialog.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace orvik {

namespace {

QLabel *makeLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit *makeEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// What Edit2 takes: digits, '.', Backspace, Ctrl+C and Ctrl+V.
bool addressKeyAllowed(const QKeyEvent &key)
{
    // Ctrl+C and Ctrl+V may carry a control character as their text, which the last test would
    // refuse, so they are let through first.
    if (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Paste))
        return true;
    const QString text = key.text();
    if (text.isEmpty())
        return true; // keys that type nothing (arrows, Home, ...) are not key presses
    // Backspace also has a text of its own and needs this exception.
    if (key.key() == Qt::Key_Backspace)
        return true;
    return text.size() == 1 && ((text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))
                                || text[0] == QLatin1Char('.'));
}

} // namespace

TEquipmentDialog::TEquipmentDialog(const QString &caption, bool enterConfirms, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_enterConfirms(enterConfirms)
{
    setWindowTitle(caption);
    lblDev_Type = makeLabel(Text(TextId::EquipmentType), "lblDev_Type", this);
    lblDev_Name = makeLabel(Text(TextId::EquipmentName), "lblDev_Name", this);
    lblIpAddr = makeLabel(Text(TextId::IpAddress), "lblIpAddr", this);
    lblPort = makeLabel(QStringLiteral("Port"), "lblPort", this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit1 = makeEdit("Edit1", this);
    Edit2 = makeEdit("Edit2", this);
    edtPort = makeEdit("edtPort", this);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("?"));
    btnOk = new QPushButton(Text(TextId::Ok), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(Text(TextId::Cancel), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter is given its meaning in eventFilter; a default button would add a second reaction to
    // it.
    for (QPushButton *button : {btnOk, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblDev_Type, 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    grid->addWidget(lblDev_Name, 1, 0);
    grid->addWidget(Edit1, 1, 1, 1, 2);
    grid->addWidget(lblIpAddr, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(SpeedButton1, 2, 2);
    grid->addWidget(lblPort, 3, 0);
    grid->addWidget(edtPort, 3, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 3);

    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    FillTypeList();

    // The signal comes from a user's choice, not from filling the list or setCurrentIndex. That
    // matters here, as ComboBox1Change is pure virtual and has no implementation until the derived
    // object is constructed.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TEquipmentDialog::SpeedButton1Click);
    connect(btnOk, &QPushButton::clicked, this, &TEquipmentDialog::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TEquipmentDialog::btnCancelClick);
}

void TEquipmentDialog::FillTypeList()
{
    // Clearing first lets the list be filled again without doubled entries.
    ComboBox1->clear();
    for (int i = 0; i < GetDevCount(); ++i) {
        // Kinds that are not enabled are skipped, so a list row need not equal the device index i.
        // Type and subtype therefore travel in the item data, with subtype 0 for a main kind.
        const int type = GetDevType(i);
        if (IsDevSubtypeEnabled(type, 0))
            ComboBox1->addItem(GetDevName(i), QVariant::fromValue(TDevClassInfo{quint8(type), 0, GetDevName(i)}));
    }
    for (int i = 0; i < SubtypeNameCount(); ++i) {
        const TDevClassInfo sub = SubtypeNameAt(i);
        if (IsDevSubtypeEnabled(sub.type, sub.subtype)) {
            const QString name = DevClassName(sub.type, sub.subtype);
            ComboBox1->addItem(name, QVariant::fromValue(TDevClassInfo{sub.type, sub.subtype, name}));
        }
    }
}

TDevClassInfo TEquipmentDialog::SelectedDevClass() const
{
    // With nothing selected the data is an invalid QVariant and the result is a
    // default-constructed TDevClassInfo.
    return ComboBox1->currentData().value<TDevClassInfo>();
}

bool TEquipmentDialog::Confirmed() const
{
    // OK disables Edit1 just before closing and Cancel leaves it alone. If the caller does not
    // enable it again before the next showing, a cancelled dialog would still count as confirmed.
    return !Edit1->isEnabled();
}

TEquipmentFacts TEquipmentDialog::Facts() const
{
    TDevClassInfo devClass = SelectedDevClass();
    // The name handed out is the one on display, replacing the one stored with the item.
    devClass.name = ComboBox1->currentText();
    return TEquipmentFacts{devClass, Edit1->text(), Edit2->text(), edtPort->text()};
}

void TEquipmentDialog::setAddressLabel(int type)
{
    lblIpAddr->setText(type == kAnalogModulatorType ? Text(TextId::SmcAddress) : Text(TextId::IpAddress));
}

void TEquipmentDialog::SpeedButton1Click()
{
    // Port text that is no number makes StrToInt throw, so the whole detection runs inside the
    // guard and no query is sent in that case.
    GuardConversion(
        [this] {
            const int port = StrToInt(edtPort->text());
            TDevStatusReply reply;
            QueryDeviceStatus(Edit2->text(), port, reply); // a failed query leaves an all-zero record
            const TDetectedKind kind = DetectedKind(reply);
            // Type and subtype must both match. When no entry does, the loop ends and the
            // selection stays as it was.
            for (int i = 0; i < ComboBox1->count(); ++i) {
                const auto info = ComboBox1->itemData(i).value<TDevClassInfo>();
                if (info.type == kind.type && info.subtype == kind.subtype) {
                    ComboBox1->setCurrentIndex(i); // the change handler does not run
                    return;
                }
            }
        },
        this);
}

void TEquipmentDialog::btnOkClick()
{
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
        ShowMessageBox(this, QStringLiteral("Please Input Value"), windowTitle());
        return;
    }
    // The port is checked before the address, and both run inside the guard because either can
    // throw a ConversionError.
    GuardConversion(
        [this] {
            if (!ParseNodePort(edtPort->text())) {
                // A refused port is told apart here: text that is no number throws out of
                // StrToInt, while a number such as 70000 goes on to the range message.
                const int port = StrToInt(edtPort->text());
                ShowMessageBox(this, QStringLiteral("The port %1 is not a UDP port (0 to 65535)").arg(port),
                               windowTitle());
                return;
            }
            // An analog modulator is addressed by a number instead of an IP address, so it has its
            // own check and never reaches CheckEquipmentIp.
            if (SelectedDevClass().type == kAnalogModulatorType) {
                switch (CheckSmcAddress(Edit2->text())) {
                case SmcAddressCheck::Accepted:
                    // Disabling Edit1 is the mark that Confirmed reads, so it is set before accept
                    // ends the showing.
                    Edit1->setEnabled(false);
                    accept();
                    return;
                case SmcAddressCheck::OutOfRange:
                    return;
                case SmcAddressCheck::NotANumber:
                    throw ConversionError::notInteger(Edit2->text());
                }
                return;
            }
            const TAddressCheck check = CheckEquipmentIp(Edit2->text());
            // The cleaned text is put back before the verdict is looked at: a refused address is
            // shown as it was judged, and Facts later returns the cleaned form of an accepted one.
            Edit2->setText(check.cleaned);
            if (!check.accepted) {
                ShowMessageBox(this, check.message, windowTitle());
                return;
            }
            Edit1->setEnabled(false);
            accept();
        },
        this);
}

void TEquipmentDialog::btnCancelClick()
{
    reject();
}

bool TEquipmentDialog::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Edit1 || watched == Edit2) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter is handled ahead of the address filter, which would swallow it as a key with an
        // unsuitable text. Returning true keeps it from QLineEdit and QDialog alike.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_enterConfirms)
                btnOkClick();
            else
                btnCancelClick();
            return true;
        }
        // Only typed keys are filtered here, a digit passing and a letter being dropped. Pasted
        // text is judged when OK is pressed.
        if (watched == Edit2 && !addressKeyAllowed(*key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orvik
