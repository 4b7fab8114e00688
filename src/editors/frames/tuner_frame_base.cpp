/*
 * Builds the common layout of the tuner frames: a group box with a grid of up to three columns,
 * filled from the top down. A frame adds its rows with addEdit and addChoice and then the gauges
 * with addGauges; all of these go through addRow, which advances the row counter m_rows. The order
 * of the calls is therefore the order on screen.
 */
#include "editors/frames/tuner_frame_base.h"

#include "toolbox/texts/language.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TTunerFrameBase::TTunerFrameBase(const QString &groupName, QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    group = new QGroupBox(this);
    group->setObjectName(groupName);
    layout->addWidget(group);
    m_grid = new QGridLayout(group);
}

void TTunerFrameBase::addGauges()
{
    // Bar and caption are references to the members, so the lambda sets the public pointers
    // themselves.
    auto gauge = [this](QProgressBar *&bar, QLabel *&caption, const char *name) {
        bar = new QProgressBar(group);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setRange(0, 255); // the device's byte as it stands
        bar->setFormat(QStringLiteral("%v"));
        bar->setValue(0);
        caption = addRow(bar);
    };
    gauge(ggeSignalStrenth, lblSignalStrenth, "ggeSignalStrenth");
    gauge(ggeSignalQuality, lblSignalQuality, "ggeSignalQuality");
}

// The caption comes back empty and the caller sets its text. A field without a unit leaves column
// 2 of its row free.
QLabel *TTunerFrameBase::addRow(QWidget *field, const QString &unit)
{
    auto *caption = new QLabel(group);
    m_grid->addWidget(caption, m_rows, 0);
    m_grid->addWidget(field, m_rows, 1);
    if (!unit.isEmpty())
        m_grid->addWidget(new QLabel(unit, group), m_rows, 2);
    ++m_rows;
    return caption;
}

QLineEdit *TTunerFrameBase::addEdit(const char *name, const QString &unit, QLabel *&caption)
{
    auto *edit = new QLineEdit(group);
    edit->setObjectName(QString::fromLatin1(name));
    caption = addRow(edit, unit);
    return edit;
}

QComboBox *TTunerFrameBase::addChoice(const char *name, QLabel *&caption)
{
    auto *combo = new QComboBox(group);
    combo->setObjectName(QString::fromLatin1(name));
    caption = addRow(combo);
    return combo;
}

void TTunerFrameBase::InitGaugeTexts()
{
    // The captions are null in a frame that has not called addGauges.
    if (lblSignalStrenth)
        lblSignalStrenth->setText(Text(TextId::SignalStrength));
    if (lblSignalQuality)
        lblSignalQuality->setText(Text(TextId::SignalQuality));
}

// Needs addGauges to have run: until then both gauge pointers are null.
void TTunerFrameBase::ShowSignal(std::uint8_t strength, std::uint8_t quality)
{
    ggeSignalStrenth->setValue(strength);
    ggeSignalQuality->setValue(quality);
}

} // namespace orvik
