#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;
class QPropertyAnimation;

namespace orvik {

// "About": the program's name and version. It slides in from the right when shown and fades out
// while sliding when closed, within 500 ms each.
class TAboutBox8 : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox8(QWidget *parent = nullptr);

    void done(int result) override;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *OKButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override; // FormShow

private:
    QPropertyAnimation *m_slide = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    bool m_closing = false;
};

} // namespace orvik
