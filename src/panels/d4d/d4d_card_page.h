#pragma once

#include "panels/qam/qam_card_page.h"

namespace orvik {

// The card page of type 0x4D (one card): the common card page with the shared bilingual captions.
class TfmD4DParam : public TQamCardPage
{
    Q_OBJECT

public:
    explicit TfmD4DParam(QWidget *parent);

    void SetupPage() override;
    void RefreshActiveTab();

private:
    void setCaptions();
};

} // namespace orvik
