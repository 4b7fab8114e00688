/*
 * Asks for a replacement PID in a small modal dialog and returns it as a number. Execute puts the
 * old value in both edits and runs the dialog. OK tries newPid and closes the dialog only if that
 * succeeds, then Execute calls newPid again for the result. All checking of the text sits in
 * newPid, so both calls apply the same rules.
 */
#include "toolbox/dialogs/dlg_modif_ca_pid.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/conversion_guard.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TdlgModifCa_PID::TdlgModifCa_PID(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgModifCa_PID"));
    setWindowTitle(QStringLiteral("Modify"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    edtOldPid = new QLineEdit(this);
    edtOldPid->setObjectName(QStringLiteral("edtOldPid"));
    edtOldPid->setReadOnly(true);
    edtOldPid->setEnabled(false);
    edtNewPid = new QLineEdit(this);
    edtNewPid->setObjectName(QStringLiteral("edtNewPid"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Old PID"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("0x"), this), 0, 1);
    grid->addWidget(edtOldPid, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("New PID"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("0x"), this), 1, 1);
    grid->addWidget(edtNewPid, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // OK commits only a text that converts; otherwise the error is shown and the dialog stays.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // The number is dropped here; this call only finds out whether newPid throws.
        if (GuardConversion([this] { (void)newPid(); }, this))
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

quint16 TdlgModifCa_PID::newPid() const
{
    // The 0x stands as a label before the edit, so only the digits are typed: 1ffe becomes 0x1ffe,
    // which is 8190.
    const QString text = QStringLiteral("0x") + edtNewPid->text();
    const int value = HexTextToInt(text);
    // A PID has 13 bits. The range is checked before the cast to quint16, which would otherwise
    // cut 0x10001 down to a valid-looking 1.
    if (value < 0 || value > 0x1FFF)
        throw ConversionError(QStringLiteral("'%1' is not a valid PID (0x0000 to 0x1FFF)").arg(text));
    return quint16(value);
}

std::optional<quint16> TdlgModifCa_PID::Execute(QWidget *parent, const QPoint &at, quint16 oldPid)
{
    TdlgModifCa_PID dialog(parent);
    dialog.move(at);
    // Pads to four digits, so 256 is shown as 0100 and 8191 as 1FFF.
    const QString old = QStringLiteral("%1").arg(oldPid, 4, 16, QLatin1Char('0')).toUpper();
    dialog.edtOldPid->setText(old);
    dialog.edtNewPid->setText(old);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.newPid();
}

} // namespace orvik
