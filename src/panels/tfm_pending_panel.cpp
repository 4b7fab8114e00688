/*
 * Builds a page holding one centred notice, composed from the device type, panel class and display
 * name given at construction.
 */
#include "panels/tfm_pending_panel.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TfmPendingPanel::TfmPendingPanel(QWidget *owner, int deviceType, const QString &panelClass,
                                 const QString &displayName)
    : TfmDev(owner)
    , m_panelClass(panelClass)
    , m_displayName(displayName)
{
    // Set in the body because the field belongs to the base class; InitUI reads it later for the
    // notice.
    FDevType = deviceType;
    setObjectName(panelClass);
}

QString TfmPendingPanel::NoticeText(int deviceType, const QString &panelClass, const QString &displayName)
{
    // The three values are filled in by one arg call, so a percent sign in a name is not taken for
    // a placeholder. Type 5 is shown as 05.
    return QStringLiteral("%1 (device type 0x%2, panel %3): the panel for this device kind is not built "
                          "yet. Its devices can be kept in the tree and are watched online and offline, "
                          "but their settings cannot be read or written here.")
        .arg(displayName, QString::number(deviceType, 16).toUpper().rightJustified(2, QLatin1Char('0')),
             panelClass);
}

void TfmPendingPanel::InitUI()
{
    // A repeated call must not add a second layout and label.
    if (m_notice)
        return;
    auto *layout = new QVBoxLayout(this);
    m_notice = new QLabel(NoticeText(FDevType, m_panelClass, m_displayName), this);
    m_notice->setObjectName(QStringLiteral("lblNotBuilt"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_notice);
}

} // namespace orvik
