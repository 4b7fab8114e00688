#include "shell/app/shared_dialogs.h"

#include <array>
#include <memory>
#include <vector>

namespace orvik {

TAboutBox5 *AboutBox5 = nullptr;
TAboutBox12 *AboutBox12 = nullptr;
TfrmCA_SectionForm *frmCA_SectionForm = nullptr;
TfrmEditDesc *frmEditDesc = nullptr;
TfrmNitEditing *frmNitEditing = nullptr;
TfrmPrgEditing *frmPrgEditing = nullptr;
TfrmTransparentTransmit *frmTransparentTransmit = nullptr;
TAboutBox8 *AboutBox8 = nullptr;
TfrmTransparentTransmitTpl *frmTransparentTransmitTpl = nullptr;
TfrmTransparentTransmit2 *frmTransparentTransmit2 = nullptr;
TAboutBox2 *AboutBox2 = nullptr;
TfrmOptions *frmOptions = nullptr;
TAboutBox13 *AboutBox13 = nullptr;
TAboutBox3 *AboutBox3 = nullptr;
TfrmPmtSec *frmPmtSec = nullptr;
TfrmMoodifyCA *frmMoodifyCA = nullptr;
TAboutBox7 *AboutBox7 = nullptr;
TAboutBox6 *AboutBox6 = nullptr;
TfrmProgress *frmProgress = nullptr;
TfrmDs3QamMulPidPass *frmDs3QamMulPidPass = nullptr;
TAboutBox4 *AboutBox4 = nullptr;
TfmSparePrgItem *fmSparePrgItem = nullptr;
TAboutBox *AboutBox = nullptr;
TfrmModifIp *frmModifIp = nullptr;
TfrmD89TransparentTransmitTpl *frmD89TransparentTransmitTpl = nullptr;
TfrmDevNameManage *frmDevNameManage = nullptr;
TfrmProgress_ *frmProgress_ = nullptr;
TAboutBox1XX *AboutBox1XX = nullptr;
TfrmD89NitAdd *frmD89NitAdd = nullptr;
TfrmCountry_region *frmCountry_region = nullptr;
TfrmD78NitAdd *frmD78NitAdd = nullptr;
TfrmIsdbTransparentTransmitTpl *frmIsdbTransparentTransmitTpl = nullptr;
TfrmModifyOnlyIp *frmModifyOnlyIp = nullptr;
TfrmModifyIpAndPort *frmModifyIpAndPort = nullptr;
TfrmSetIpPort *frmSetIpPort = nullptr;
TfrmLcn *frmLcn = nullptr;
Tfrm_USA *frm_USA = nullptr;
TdlgSpts *dlgSpts = nullptr;
TfrmTransparentTransmitTplIncludeInputport *frmTransparentTransmitTplIncludeInputport = nullptr;
TfrmPrgEditingV2 *frmPrgEditingV2 = nullptr;
TdlgModifCa_PID *dlgModifCa_PID = nullptr;

namespace {

template <class Dialog, Dialog **Global>
QDialog *createDialog()
{
    *Global = new Dialog;
    return *Global;
}

template <class Dialog, Dialog **Global>
void forgetDialog()
{
    *Global = nullptr;
}

#define ORVIK_SHARED_DIALOG(Class, global) \
    TSharedDialogRow { #Class, &createDialog<Class, &global>, &forgetDialog<Class, &global> }

constexpr std::array kRows{
    ORVIK_SHARED_DIALOG(TAboutBox5, AboutBox5),
    ORVIK_SHARED_DIALOG(TAboutBox12, AboutBox12),
    ORVIK_SHARED_DIALOG(TfrmCA_SectionForm, frmCA_SectionForm),
    ORVIK_SHARED_DIALOG(TfrmEditDesc, frmEditDesc),
    ORVIK_SHARED_DIALOG(TfrmNitEditing, frmNitEditing),
    ORVIK_SHARED_DIALOG(TfrmPrgEditing, frmPrgEditing),
    ORVIK_SHARED_DIALOG(TfrmTransparentTransmit, frmTransparentTransmit),
    ORVIK_SHARED_DIALOG(TAboutBox8, AboutBox8),
    ORVIK_SHARED_DIALOG(TfrmTransparentTransmitTpl, frmTransparentTransmitTpl),
    ORVIK_SHARED_DIALOG(TfrmTransparentTransmit2, frmTransparentTransmit2),
    ORVIK_SHARED_DIALOG(TAboutBox2, AboutBox2),
    ORVIK_SHARED_DIALOG(TfrmOptions, frmOptions),
    ORVIK_SHARED_DIALOG(TAboutBox13, AboutBox13),
    ORVIK_SHARED_DIALOG(TAboutBox3, AboutBox3),
    ORVIK_SHARED_DIALOG(TfrmPmtSec, frmPmtSec),
    ORVIK_SHARED_DIALOG(TfrmMoodifyCA, frmMoodifyCA),
    ORVIK_SHARED_DIALOG(TAboutBox7, AboutBox7),
    ORVIK_SHARED_DIALOG(TAboutBox6, AboutBox6),
    ORVIK_SHARED_DIALOG(TfrmProgress, frmProgress),
    ORVIK_SHARED_DIALOG(TfrmDs3QamMulPidPass, frmDs3QamMulPidPass),
    ORVIK_SHARED_DIALOG(TAboutBox4, AboutBox4),
    ORVIK_SHARED_DIALOG(TAboutBox10, AboutBox10),
    ORVIK_SHARED_DIALOG(TAboutBox11, AboutBox11),
    ORVIK_SHARED_DIALOG(TfmSparePrgItem, fmSparePrgItem),
    ORVIK_SHARED_DIALOG(TAboutBox, AboutBox),
    ORVIK_SHARED_DIALOG(TfrmModifIp, frmModifIp),
    ORVIK_SHARED_DIALOG(TfrmD89TransparentTransmitTpl, frmD89TransparentTransmitTpl),
    ORVIK_SHARED_DIALOG(TfrmDevNameManage, frmDevNameManage),
    ORVIK_SHARED_DIALOG(TfrmProgress_, frmProgress_),
    ORVIK_SHARED_DIALOG(TAboutBox1XX, AboutBox1XX),
    ORVIK_SHARED_DIALOG(TfrmD89NitAdd, frmD89NitAdd),
    ORVIK_SHARED_DIALOG(TfrmCountry_region, frmCountry_region),
    ORVIK_SHARED_DIALOG(TfrmD78NitAdd, frmD78NitAdd),
    ORVIK_SHARED_DIALOG(TfrmIsdbTransparentTransmitTpl, frmIsdbTransparentTransmitTpl),
    ORVIK_SHARED_DIALOG(TfrmModifyOnlyIp, frmModifyOnlyIp),
    ORVIK_SHARED_DIALOG(TfrmModifyIpAndPort, frmModifyIpAndPort),
    ORVIK_SHARED_DIALOG(TfrmSetIpPort, frmSetIpPort),
    ORVIK_SHARED_DIALOG(TfrmLcn, frmLcn),
    ORVIK_SHARED_DIALOG(Tfrm_USA, frm_USA),
    ORVIK_SHARED_DIALOG(TdlgSpts, dlgSpts),
    ORVIK_SHARED_DIALOG(TfrmTransparentTransmitTplIncludeInputport, frmTransparentTransmitTplIncludeInputport),
    ORVIK_SHARED_DIALOG(TfrmPrgEditingV2, frmPrgEditingV2),
    ORVIK_SHARED_DIALOG(TdlgModifCa_PID, dlgModifCa_PID),
};

#undef ORVIK_SHARED_DIALOG

std::vector<std::unique_ptr<QDialog>> &created()
{
    static std::vector<std::unique_ptr<QDialog>> dialogs;
    return dialogs;
}

} // namespace

std::span<const TSharedDialogRow> SharedDialogRows()
{
    return kRows;
}

void CreateSharedDialogs()
{
    DestroySharedDialogs();
    for (const TSharedDialogRow &row : kRows) {
        QDialog *dialog = row.create();
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QLatin1String(row.className + 1));
        created().emplace_back(dialog);
    }
}

void DestroySharedDialogs()
{
    auto &dialogs = created();
    while (!dialogs.empty())
        dialogs.pop_back();
    for (const TSharedDialogRow &row : kRows)
        row.forget();
}

} // namespace orvik
