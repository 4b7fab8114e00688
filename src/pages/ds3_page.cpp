/*
 * Shows and sets the two DS3 and ASI modes of the selected node and keeps its lock states and
 * rates up to date. Refresh reads a status, fills the mode lists and marks them with the address
 * and port they came from; Confirm is refused unless that mark fits the node selected now. A timer
 * polls locks and rates after a Refresh that got a reply and after each Confirm, and hiding the
 * page ends it. Both button handlers stop the timer before their own exchange, so no tick starts a
 * poll in between.
 */
#include "pages/ds3_page.h"

#include "pages/page_host.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik::pages {

namespace {

// The object name is the field's own name in the page, so a search by name finds the same widget
// the member points to.
QLineEdit *ds3ReadOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

// The row index is itself the mode value: the row reading DS3--->1 is row 0 and Confirm sends 0
// for it. Inserting or reordering items would therefore change what goes to the unit.
QComboBox *ds3ModeCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    for (int i = 1; i <= kDs3ModeCount; ++i)
        combo->addItem(QStringLiteral("DS3--->%1").arg(i));
    return combo;
}

} // namespace

TDs3Page::TDs3Page(TPageHost &host, QWidget *parent)
    : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("tabDs3"));
    // The modes shown are what Confirm sends: another node's selection shows none (and none of the
    // last node's locks and rates) until read. Confirm goes only after a Refresh of the selected node
    // showed its modes; modes chosen on a node never read stand for nothing read from it.
    m_modes = new TKeptItem(this, QStringLiteral("DS3 modes"), [this] {
        // The kept item is made before the lists and edits below, so these pointers are still null
        // if the clearing runs that early.
        for (QComboBox *modes : {ComboBox11, ComboBox12})
            if (modes)
                ShowNoRow(modes);
        for (QLineEdit *status : {Edit79, Edit80, Edit81, Edit82})
            if (status)
                status->clear();
    });
    // Built but not started here; the first poll waits for one of the two buttons.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kDs3PollIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TDs3Page::Timer1Timer);

    auto *layout = new QVBoxLayout(this);
    auto *panel2 = new QGroupBox(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto *form2 = new QFormLayout(panel2);
    ComboBox11 = ds3ModeCombo(panel2, "ComboBox11");
    Edit81 = ds3ReadOnlyEdit(panel2, "Edit81");
    Edit79 = ds3ReadOnlyEdit(panel2, "Edit79");
    form2->addRow(QStringLiteral("DS3---->ASI Mode     "), ComboBox11);
    form2->addRow(QStringLiteral("DS3---->ASI Stream    "), Edit81);
    form2->addRow(QStringLiteral("Lock Mode     "), Edit79);
    auto *panel3 = new QGroupBox(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto *form3 = new QFormLayout(panel3);
    ComboBox12 = ds3ModeCombo(panel3, "ComboBox12");
    Edit82 = ds3ReadOnlyEdit(panel3, "Edit82");
    Edit80 = ds3ReadOnlyEdit(panel3, "Edit80");
    form3->addRow(QStringLiteral("ASI---->DS3 Mode     "), ComboBox12);
    form3->addRow(QStringLiteral("ASI---->DS3 Stream    "), Edit82);
    form3->addRow(QStringLiteral("Lock Mode     "), Edit80);
    layout->addWidget(panel2);
    layout->addWidget(panel3);
    auto *buttons = new QHBoxLayout;
    BitBtn25 = new QPushButton(QStringLiteral("Refresh"), this);
    BitBtn25->setObjectName(QStringLiteral("BitBtn25"));
    BitBtn26 = new QPushButton(QStringLiteral("Confirm"), this);
    BitBtn26->setObjectName(QStringLiteral("BitBtn26"));
    buttons->addWidget(BitBtn25);
    buttons->addWidget(BitBtn26);
    layout->addLayout(buttons);
    layout->addStretch(1);
    DeclareControl(BitBtn25, DeviceButtonRole::Reads);
    DeclareControl(BitBtn26, DeviceButtonRole::Writes);
    connect(BitBtn25, &QPushButton::clicked, this, &TDs3Page::BitBtn25Click);
    connect(BitBtn26, &QPushButton::clicked, this, &TDs3Page::BitBtn26Click);
}

TDs3Page::~TDs3Page() = default;

// Hiding the page, by a change of tab for example, ends the poll. Nothing starts it again on
// showing, so the values stand still until the next Refresh or Confirm.
void TDs3Page::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    tabDs3Hide();
}

void TDs3Page::tabDs3Hide()
{
    Timer1->stop();
}

// With no status the two lock fields go blank while both rates keep the text of the last reply.
// The modes are not touched here, so a poll cannot overwrite a choice not yet confirmed.
void TDs3Page::showStatus(const std::optional<Ds3Status> &status)
{
    if (!status) {
        Edit79->clear();
        Edit80->clear();
        return;
    }
    Edit79->setText(Ds3LockText(status->ds3ToAsiLocked));
    Edit80->setText(Ds3LockText(status->asiToDs3Locked));
    Edit81->setText(Ds3RateText(Ds3RateKbits(status->ds3ToAsiCount)));
    Edit82->setText(Ds3RateText(Ds3RateKbits(status->asiToDs3Count)));
}

void TDs3Page::BitBtn25Click()
{
    // Stopped before the read, and started again only at the end: when no status comes, the early
    // return leaves the poll off.
    Timer1->stop();
    const std::optional<Ds3Status> status = ReadDs3Status(m_host.SelectedIp(), m_host.SelectedPort());
    showStatus(status);
    if (!status)
        return;
    // A mode the list does not hold shows no item, and Confirm sends it back as read.
    ComboBox11->setCurrentIndex(status->ds3ToAsiMode < kDs3ModeCount ? status->ds3ToAsiMode : -1);
    ComboBox12->setCurrentIndex(status->asiToDs3Mode < kDs3ModeCount ? status->asiToDs3Mode : -1);
    NoteUnlistedValue(ComboBox11, status->ds3ToAsiMode);
    NoteUnlistedValue(ComboBox12, status->asiToDs3Mode);
    // A list showing no row has lost the number. A mode equal to kDs3ModeCount gives index -1, and
    // Confirm then takes the mode from these members.
    m_ds3ToAsiRead = status->ds3ToAsiMode;
    m_asiToDs3Read = status->asiToDs3Mode;
    // The mark comes last, once the lists and the modes read are in place, because from here on
    // Confirm accepts them for this address and port.
    m_modes->Filled({m_host.SelectedIp(), m_host.SelectedPort(), {}});
    Timer1->start(kDs3PollIntervalMs);
}

void TDs3Page::BitBtn26Click()
{
    Timer1->stop();
    // A chosen row wins over the mode read: row 2 sends 2, and no row with a mode read of 200
    // sends 200. The values are used only if the check that follows passes.
    const int ds3ToAsi = ComboBox11->currentIndex() < 0 ? m_ds3ToAsiRead : ComboBox11->currentIndex();
    const int asiToDs3 = ComboBox12->currentIndex() < 0 ? m_asiToDs3Read : ComboBox12->currentIndex();
    const bool read = GuardConversion(
        [this] {
            RequireFilled({m_modes}, {m_host.SelectedIp(), m_host.SelectedPort(), {}}, BitBtn26,
                          QStringLiteral("DS3 Network Adapter"));
        },
        this);
    if (!read) {
        Timer1->start(kDs3PollIntervalMs); // nothing was sent; the operator was told to read first
        return;
    }
    if (ds3ToAsi < 0 || asiToDs3 < 0) {
        ShowMessageBox(this, QStringLiteral("Please Input Value"), QString(), QMessageBox::Ok,
                       QMessageBox::Information);
    } else if (!SetDs3Modes(m_host.SelectedIp(), m_host.SelectedPort(), std::uint8_t(ds3ToAsi),
                            std::uint8_t(asiToDs3))) {
        ShowMessageBox(this, QStringLiteral("Setting Error"), QString(), QMessageBox::Ok, QMessageBox::Information);
    }
    // The poll resumes whether or not the unit took the modes. It shows locks and rates only, so
    // after a failed set the lists still hold what the operator chose.
    Timer1->start(kDs3PollIntervalMs);
}

void TDs3Page::Timer1Timer()
{
    // One poll at a time; the exchange runs on a worker and its result comes back to this thread.
    const QString ip = m_host.SelectedIp();
    // Address and port are taken here, in the GUI thread, and captured by value; the worker
    // touches neither the host nor the page, and a new selection does not redirect a poll under
    // way.
    const int port = m_host.SelectedPort();
    PollOffGuiThread<std::optional<Ds3Status>>(
        this, m_pollBusy, [ip, port] { return ReadDs3Status(ip, port); },
        [this](const std::optional<Ds3Status> &status) {
            // A poll that ends after the page stopped polling shows nothing.
            if (Timer1->isActive())
                showStatus(status);
        });
}

} // namespace orvik::pages
