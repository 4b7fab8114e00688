#include "panels/d4d/d4d_card_page.h"

#include "panels/qam/qam_card_profiles.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

namespace orvik {

namespace {

constexpr int kD4DType = 0x4D;

} // namespace

TfmD4DParam::TfmD4DParam(QWidget *parent) : TQamCardPage(parent, QamCardPanelProfile(kD4DType).card)
{
    setObjectName(QStringLiteral("fmD4DParam"));
}

void TfmD4DParam::SetupPage()
{
    TQamCardPage::SetupPage();
    setCaptions();
}

void TfmD4DParam::setCaptions()
{
    auto caption = [this](QWidget *tab, const QString &text) {
        PageControl1->setTabText(PageControl1->indexOf(tab), text);
    };
    caption(tabIp, Text(TextId::In).trimmed());
    caption(tabMul, Text(TextId::Output).trimmed());
    caption(tabCh, Text(TextId::Out).trimmed());
    caption(tabMonitor, Text(TextId::Monitor).trimmed());
    caption(tabParams, Text(TextId::System).trimmed());
    for (QPushButton *b : {btnGetXX, btnGet})
        b->setText(Text(TextId::Get).trimmed());
    for (QPushButton *b : {btnSetXX, btnSet})
        b->setText(Text(TextId::Set).trimmed());
    btnPsiEdit->setText(Text(TextId::PsiSiEditor).trimmed());
}

void TfmD4DParam::RefreshActiveTab()
{
    TQamCardPage::RefreshActiveTab();
}

} // namespace orvik
