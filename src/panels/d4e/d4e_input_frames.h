#pragma once

#include "toolbox/widgets/block_binder.h"

#include <QtWidgets/QFrame>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace orvik {

// The tuner frames of one input channel of the four-input transmux. Each shows the channel's
// 16-byte input record through its own layout; the panel shows every frame and collects only the
// one of the channel's input type.
class TD4EInputFrame : public QFrame
{
    Q_OBJECT

public:
    TD4EInputFrame(const TBlockLayout *layout, QWidget *parent);
    ~TD4EInputFrame() override;

    // Shows the record (16 bytes); nothing for the ASI frame.
    void ShowRecord(const QByteArray &record);
    // Collects the record (raises ConversionError, nothing changed, for a text that does not convert).
    QByteArray CollectRecord(const QByteArray &record) const;

    QProgressBar *ggeSignalStrenth = nullptr;
    QProgressBar *ggeSignalQuality = nullptr;

protected:
    // Adds a captioned control to the frame's grid.
    void addRow(const QString &caption, QWidget *control);
    // The two gauges below the rows, then the binder set up.
    void finish(bool gauges);

private:
    const TBlockLayout *m_layout;
    std::unique_ptr<TBlockBinder> m_binder;
    int m_rows = 0;
};

class TfmD4EDvbc : public TD4EInputFrame
{
    Q_OBJECT
public:
    explicit TfmD4EDvbc(QWidget *parent);
    QLineEdit *edtdvbcFreq = nullptr;
    QLineEdit *edtdvbcSymbolRate = nullptr;
    QComboBox *cbdvbcConstellation = nullptr;
};

class TfmD4EDvbs : public TD4EInputFrame
{
    Q_OBJECT
public:
    explicit TfmD4EDvbs(QWidget *parent);
    QLineEdit *edtdvbsSatFreq = nullptr;
    QLineEdit *edtdvbsLNBFreq = nullptr;
    QLineEdit *edtdvbsSymbolRate = nullptr;
    QComboBox *cbdvbsVolLNB = nullptr;
    QComboBox *cbdvbs22KHz = nullptr;
};

class TfmD4EDvbt : public TD4EInputFrame
{
    Q_OBJECT
public:
    explicit TfmD4EDvbt(QWidget *parent);
    QLineEdit *edtdvbtFreq = nullptr;
    QComboBox *cbdvbtBandwidth = nullptr;
    QComboBox *cbdvbtTransMode = nullptr;
};

class TfmD4EAsi : public TD4EInputFrame
{
    Q_OBJECT
public:
    explicit TfmD4EAsi(QWidget *parent);
};

} // namespace orvik
