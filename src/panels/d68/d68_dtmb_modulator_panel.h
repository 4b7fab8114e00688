#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d68_blocks.h"
#include "toolbox/tables/text_value.h"
#include "toolbox/transport/device_identity.h"

#include <QtCore/QByteArray>

#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace orvik {

class TBlockBinding;
class TD68MulPage;
class TD68PassPage;
class TYesNoShape;

// Panel of the DTMB modulator (device type 0x68). Get checks the hardware variant (which TS input
// ports, RF fields and IF controls it has, and through the feature record whether the multiplexing
// and pass-through pages show), then reads the parameter block and the TS input's network block.
// Set checks every field of both blocks before its first datagram, writes them and reads again. A
// write the device does not answer is noted in the report list. The DPD task box drives the DPD
// task; the once-a-second poll shows its state off the GUI thread. The multiplexing and PID
// pass-through pages (shown when the feature record asks) are TD68MulPage and TD68PassPage.
class TfmD68 : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmD68(QWidget *owner = nullptr);
    ~TfmD68() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;

    TBlockBinding *params() const { return m_params; }
    TBlockBinding *network() const { return m_net; }
    unsigned hardwareVariant() const { return m_variant; }

    // Rebuilds the variant's port list and IF controls, then checks the feature record.
    void ApplyHardwareVariant();

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabParams = nullptr;
    QWidget *tabMul = nullptr;
    QWidget *tabTransparentTransport = nullptr;
    TD68MulPage *mulPage = nullptr;
    TD68PassPage *passPage = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnSubmit = nullptr;
    QPushButton *btnNonDpdOff = nullptr;
    QPushButton *btnNonDpdUpdate = nullptr;
    QPushButton *btnNonDpdHold = nullptr;
    QPushButton *btnCancel = nullptr;
    QComboBox *cbRecommend = nullptr;
    QComboBox *cbStatus = nullptr;
    QComboBox *cbTS_InputPort = nullptr;
    QLineEdit *edtRf = nullptr;
    QLineEdit *edtnRF_LevelOffset = nullptr;
    QProgressBar *DpdGauge = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblDevMessage = nullptr;
    QWidget *pnlDpdUpdating = nullptr;
    TYesNoShape *shpDpdFeedback = nullptr;

    // Shows a DPD status reply (zeros where none came).
    void showDpdStatus(const QByteArray &status);

private:
    void onGet();
    void onSet();
    void onSubmit();
    void guardedDpdCommand(int task, bool cancel);
    void sendDpdCommand(int task, bool cancel);
    void runningStateRule();
    void applyVariantLists(unsigned variant);
    void applyFeatures(bool ok, const TDevFeatures &features);
    void showVariantFields(const QByteArray &block);
    void collectVariantFields(QByteArray &block) const;
    void enableVariantFields();
    void report(const QString &message);

    TBlockBinding *m_params = nullptr;
    TBlockBinding *m_net = nullptr;
    QGridLayout *m_paramGrid = nullptr;
    unsigned m_variant = 0;
    unsigned m_collectVariant = 0;
    // The variant fields of the block the controls show (none before the first read).
    panels::D68VariantFields m_shownFields = panels::D68VariantFields::None;
    TDevFeatures m_features;
    const TextValueTable *m_ports = nullptr; // the port list shown
    std::shared_ptr<bool> m_pollBusy;
};

TfmDev *CreateTfmD68(QWidget *owner);

} // namespace orvik
