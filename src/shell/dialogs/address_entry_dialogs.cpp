/*
 * Builds three small entry dialogs for an address, a port, or both with a multicast switch, from
 * shared helpers for the frame and the rows. Each constructor first makes the frame, then fills
 * the grid it gets back. ExecuteModifyIpAndPort runs the combined dialog from loading to reading
 * back, and touches the caller's values only after OK.
 */
#include "shell/dialogs/address_entry_dialogs.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/ip_edit.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

// The shared frame: caption "Dialog", OK and Cancel under a grid of rows.
QGridLayout *makeFrame(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel)
{
    // The two button references are the caller's own members, set here. The returned grid already
    // sits above the button row, so rows added to it later still appear over OK and Cancel.
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    auto *outer = new QVBoxLayout(dialog);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // QDialog would otherwise let Enter in an edit press one of these buttons.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return grid;
}

TIPEdit *addIpRow(QGridLayout *grid, int row, QDialog *dialog)
{
    auto *edit = new TIPEdit(dialog);
    edit->setObjectName(QStringLiteral("edtIp"));
    grid->addWidget(new QLabel(QStringLiteral("IP address"), dialog), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QLineEdit *addPortRow(QGridLayout *grid, int row, QDialog *dialog)
{
    auto *edit = new QLineEdit(dialog);
    edit->setObjectName(QStringLiteral("edtIpPort"));
    // Ties the clamp to leaving the edit, so a port row behaves alike in both dialogs that use it.
    BindEditExit(edit, ExitPortRange);
    grid->addWidget(new QLabel(QStringLiteral("Port"), dialog), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

} // namespace

TfrmModifyOnlyIp::TfrmModifyOnlyIp(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModifyOnlyIp"));
    QGridLayout *grid = makeFrame(this, btnOk, btnCancel);
    edtIp = addIpRow(grid, 0, this);
}

TfrmModifyIpAndPort::TfrmModifyIpAndPort(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModifyIpAndPort"));
    QGridLayout *grid = makeFrame(this, btnOk, btnCancel);
    edtIp = addIpRow(grid, 0, this);
    edtIpPort = addPortRow(grid, 1, this);
    chkMulticast = new QCheckBox(QStringLiteral("Multicast"), this);
    chkMulticast->setObjectName(QStringLiteral("chkMulticast"));
    grid->addWidget(chkMulticast, 2, 1);
    connect(chkMulticast, &QCheckBox::toggled, this, &TfrmModifyIpAndPort::chkMulticastClick);
    // The box starts unchecked and has emitted no signal yet, so the IP edit has to be disabled by
    // a direct call.
    chkMulticastClick();
}

void TfrmModifyIpAndPort::chkMulticastClick()
{
    edtIp->setEnabled(chkMulticast->isChecked());
}

TfrmSetIpPort::TfrmSetIpPort(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetIpPort"));
    QGridLayout *grid = makeFrame(this, btnOk, btnCancel);
    edtIpPort = addPortRow(grid, 0, this);
}

bool ExecuteModifyIpAndPort(std::uint32_t &address, std::uint16_t &port, bool &multicast, QWidget *parent)
{
    // A local object, so it is destroyed on either return, with or without a parent.
    TfrmModifyIpAndPort dialog(parent);
    dialog.edtIp->SetIP(address);
    dialog.edtIpPort->setText(QString::number(port));
    dialog.chkMulticast->setChecked(multicast);
    // Setting the box to the state it already has emits no toggled signal; this call brings the IP
    // edit in line in that case too.
    dialog.chkMulticastClick();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ExitPortRange(dialog.edtIpPort); // the text as it is when OK was pressed, clamped
    address = dialog.edtIp->GetIP();
    // Text that is no number gives port 0. The clamp has run before, so 70000 arrives as 65535 and
    // the cast to 16 bits drops nothing.
    port = static_cast<std::uint16_t>(TryStrToInt(dialog.edtIpPort->text()).value_or(0));
    multicast = dialog.chkMulticast->isChecked();
    return true;
}

} // namespace orvik
