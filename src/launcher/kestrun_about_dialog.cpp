/*
 * Fills the About box from its generated form, adds the drawn program icon and lets OK close it.
 */
#include "launcher/kestrun_about_dialog.h"

#include "launcher/program_icon.h"
#include "ui_kestrun_about_dialog.h"

namespace orvik {

KestrunAboutDialog::KestrunAboutDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::KestrunAboutDialog>())
{
    m_ui->setupUi(this);
    m_ui->labelIcon->setPixmap(KestrunIcon().pixmap(32, 32));
    connect(m_ui->buttonOk, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
KestrunAboutDialog::~KestrunAboutDialog() = default;

} // namespace orvik
