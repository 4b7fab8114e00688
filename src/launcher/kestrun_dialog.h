#pragma once

#include <QtWidgets/QDialog>

#include <memory>

namespace Ui {
class KestrunDialog;
}

namespace orvik {

class TessalyLibrary;

// The launcher's one window (caption "Tessaly"): a device kind chosen from a list and the device's
// IPv4 address. OK opens the table editor for them and the dialog stays open for the next device;
// Cancel or the close box ends it. Its context menu holds the About item.
class KestrunDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KestrunDialog(const TessalyLibrary &tessaly, QWidget *parent = nullptr);
    ~KestrunDialog() override;

    static QString defaultIpText() { return QStringLiteral("192.168.1.100"); }

private:
    void buttonOkClick();
    void actionAboutTriggered();

    std::unique_ptr<Ui::KestrunDialog> m_ui;
    const TessalyLibrary &m_tessaly;
};

} // namespace orvik
