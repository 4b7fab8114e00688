#pragma once

#include <QtWidgets/QDialog>

#include <memory>

namespace Ui {
class KestrunAboutDialog;
}

namespace orvik {

// "关于 Kestrun": the program's icon, its name and version, and an OK button.
class KestrunAboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KestrunAboutDialog(QWidget *parent = nullptr);
    ~KestrunAboutDialog() override;

private:
    std::unique_ptr<Ui::KestrunAboutDialog> m_ui;
};

} // namespace orvik
