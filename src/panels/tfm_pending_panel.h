#pragma once

#include "panels/base/tfm_dev.h"

#include <QtCore/QString>

class QLabel;

namespace orvik {

// The panel of a device kind whose own panel is not built yet. It takes part in everything the
// shell does with panels (binding, activation, the online timer) and says plainly on its page that
// this kind cannot be configured yet.
class TfmPendingPanel : public TfmDev {
    Q_OBJECT

public:
    TfmPendingPanel(QWidget *owner, int deviceType, const QString &panelClass, const QString &displayName);

    void InitUI() override;

    QString PanelClass() const { return m_panelClass; }
    QString DisplayName() const { return m_displayName; }
    // The sentence shown on the page.
    static QString NoticeText(int deviceType, const QString &panelClass, const QString &displayName);

private:
    QString m_panelClass;
    QString m_displayName;
    QLabel *m_notice = nullptr;
};

} // namespace orvik
