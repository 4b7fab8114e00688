#pragma once

#include <QtWidgets/QFrame>

#include <cstdint>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace orvik {

// What the tuner input frames share: a titled group of rows {caption, field, unit} and, below
// them, the two signal gauges. Each frame declares its rows with addRow.
class TTunerFrameBase : public QFrame
{
    Q_OBJECT

public:
    // Strength gauge := the first byte, quality gauge := the second.
    void ShowSignal(std::uint8_t strength, std::uint8_t quality);

    QGroupBox *group = nullptr;
    QProgressBar *ggeSignalStrenth = nullptr;
    QProgressBar *ggeSignalQuality = nullptr;
    QLabel *lblSignalStrenth = nullptr;
    QLabel *lblSignalQuality = nullptr;

protected:
    TTunerFrameBase(const QString &groupName, QWidget *parent);
    // The two gauge rows, after the frame's own rows.
    void addGauges();

    // One row: a caption label, the field and, when given, its unit label. Returns the caption.
    QLabel *addRow(QWidget *field, const QString &unit = {});
    QLineEdit *addEdit(const char *name, const QString &unit, QLabel *&caption);
    QComboBox *addChoice(const char *name, QLabel *&caption);
    // Captions of the two gauges from the shared texts.
    void InitGaugeTexts();

private:
    QGridLayout *m_grid = nullptr;
    int m_rows = 0;
};

} // namespace orvik
