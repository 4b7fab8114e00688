#pragma once

#include "panels/qam/qam_card_page.h"

#include <QtCore/QByteArray>

#include <memory>

class QPushButton;

namespace orvik {

class TfmOut4Qam;

// The card page of type 0x4A (one card): the common card page with a second "OUT" tab that holds
// the four-output QAM frame, read and written as one 224-byte block (0x53/0x54) plus the roll-off
// byte (0x80/0x81).
class TfmD4AParam : public TQamCardPage
{
    Q_OBJECT

public:
    explicit TfmD4AParam(QWidget *parent);

    void SetupPage() override;
    // The panel's tick: the common refresh, then the four-QAM status while its tab is shown.
    void RefreshActiveTab();
    // The output page and the four-QAM frame forget the hardware variant; online they read it again
    // (off the GUI thread), offline it is read on the first online tick.
    void ResetOutputVariants(bool online);

    void btnOut4QamGetClick();
    void btnOut4QamSetClick();
    // The block of the last successful four-QAM read (wire order), empty before one.
    const QByteArray &out4QamKept() const { return m_out4QamKept; }
    bool pollPending() const { return *m_out4QamBusy || *m_variantBusy; }

    QWidget *tabOut2 = nullptr;
    TfmOut4Qam *fmOut4Qam1 = nullptr;
    QPushButton *btnOut4QamGet = nullptr;
    QPushButton *btnOut4QamSet = nullptr;
    QPushButton *btnPsi2Edit = nullptr;

private:
    void d4aTabShown(int index);
    void readOut4QamVariant();
    void setCaptions();

    QByteArray m_out4QamKept;
    std::shared_ptr<bool> m_out4QamBusy = std::make_shared<bool>(false);
    std::shared_ptr<bool> m_variantBusy = std::make_shared<bool>(false);
};

} // namespace orvik
