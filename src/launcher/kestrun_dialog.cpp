/*
 * Lets the user pick a device kind and an IPv4 address and passes both to the loaded table editor.
 * The constructor fills the combo from a fixed table, storing the kind number as item data, so OK
 * reads the number from the chosen item rather than from its position. OK does not close the
 * dialog; Cancel does. The library object is held by reference and has to outlive the dialog.
 */
#include "launcher/kestrun_dialog.h"

#include "launcher/kestrun_about_dialog.h"
#include "launcher/launcher_message.h"
#include "launcher/program_icon.h"
#include "launcher/tessaly_library.h"
#include "ui_kestrun_dialog.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <optional>

namespace orvik {

namespace {

// The rows of the device list, in order, with the kind number the table editor expects for each.
struct DeviceKindRow
{
    const char *text;
    int kind;
};

// Kinds repeat: three rows carry 2, so a kind number does not lead back to one row.
constexpr std::array<DeviceKindRow, 5> kDeviceKindRows{{
    {"Mux", 1},
    {"QAM", 2},
    {"IPQAM", 3},
    {"DMB_T", 2},
    {"Common", 2},
}};

constexpr int kDefaultRow = 1; // "QAM"

// A dotted IPv4 address (four decimal octets) in network byte order; anything else is refused.
std::optional<std::uint32_t> parseDottedIpv4(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    // inet_pton stops at the first NUL, so text after one would otherwise go unnoticed.
    if (bytes.contains('\0'))
        return std::nullopt;
    in_addr address{};
    if (::inet_pton(AF_INET, bytes.constData(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

} // namespace

KestrunDialog::KestrunDialog(const TessalyLibrary &tessaly, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::KestrunDialog>())
    , m_tessaly(tessaly)
{
    m_ui->setupUi(this);
    setWindowIcon(KestrunIcon());

    for (const DeviceKindRow &row : kDeviceKindRows)
        m_ui->comboDevice->addItem(QString::fromLatin1(row.text), row.kind);
    m_ui->comboDevice->setCurrentIndex(kDefaultRow);
    m_ui->editIp->setText(defaultIpText());

    connect(m_ui->buttonOk, &QPushButton::clicked, this, &KestrunDialog::buttonOkClick);
    connect(m_ui->buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->actionAbout, &QAction::triggered, this, &KestrunDialog::actionAboutTriggered);
}

KestrunDialog::~KestrunDialog() = default;

void KestrunDialog::buttonOkClick()
{
    const std::optional<std::uint32_t> address = parseDottedIpv4(m_ui->editIp->text());
    if (!address) {
        ShowLauncherMessage(this, {LauncherMessageIcon::Warning, QString::fromUtf8("系统消息"),
                                   QStringLiteral("IP Error")});
        return;
    }
    const int row = m_ui->comboDevice->currentIndex();
    // The combo reports -1 when nothing is selected.
    if (row < 0)
        return;
    m_tessaly.show(*address, m_ui->comboDevice->itemData(row).toInt());
}

void KestrunDialog::actionAboutTriggered()
{
    KestrunAboutDialog about(this);
    about.exec();
}

} // namespace orvik
