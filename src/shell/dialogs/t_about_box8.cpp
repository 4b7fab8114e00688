/*
 * Shows the program name and version in a window that animates its own opening and closing. Both
 * directions share m_slide, which showEvent and done load with new start and end positions each
 * time, while m_fade serves closing only. The real close is put off until the fade has finished,
 * and m_closing marks that interval.
 */
#include "shell/dialogs/t_about_box8.h"

#include "toolbox/texts/language.h"

#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {
constexpr int kAnimationMs = 500;
const QColor kBox8SkyBlue(0xA6, 0xCA, 0xF0);
}

TAboutBox8::TAboutBox8(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox8"));
    setWindowTitle(QStringLiteral("About"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBox8SkyBlue);
    setPalette(palette);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    Label1 = new QLabel(panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    auto *inner = new QVBoxLayout(panel);
    inner->addWidget(Label1);
    inner->addWidget(Label2);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    m_slide = new QPropertyAnimation(this, "pos", this);
    m_slide->setDuration(kAnimationMs);
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(kAnimationMs);
}

void TAboutBox8::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_closing = false;
    setWindowOpacity(1.0);
    Label1->setText(QStringLiteral("Orvik"));
    Label2->setText(QStringLiteral("Version:") + ProgramVersionText());
    // Read after the base showEvent, because QDialog may place the window there. With a width of
    // 300 and a target x of 400, the slide starts at 700.
    const QPoint target = pos();
    m_slide->stop();
    m_slide->setStartValue(target + QPoint(width(), 0));
    m_slide->setEndValue(target);
    m_slide->start();
}

void TAboutBox8::done(int result)
{
    // A second close during the animation, or a close of a hidden dialog, goes straight through
    // instead of starting the animation again.
    if (m_closing || !isVisible()) {
        QDialog::done(result);
        return;
    }
    // FormClose: blend out while sliding, then close.
    m_closing = true;
    // Closing during the opening slide stops it, and the way out starts from wherever the window
    // is then.
    m_slide->stop();
    m_slide->setStartValue(pos());
    m_slide->setEndValue(pos() + QPoint(width(), 0));
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    // The fade lasts as long as the slide, so its end serves for both. The connection is made for
    // one shot, since otherwise each later close would also run the handlers of earlier ones with
    // their old results.
    connect(m_fade, &QPropertyAnimation::finished, this, [this, result] {
        QDialog::done(result);
        // Undoes the fade after the window is closed, so that it is opaque when next shown.
        setWindowOpacity(1.0);
    }, Qt::SingleShotConnection);
    m_slide->start();
    m_fade->start();
}

} // namespace orvik
