/*
 * Defines the holders of the program-wide dialogs and a constant table with one row per dialog,
 * through which they can be created or forgotten without knowing their classes.
 * CreateSharedDialogs opens the holders and installs two callbacks, so that panels can reach the
 * progress and address dialogs without depending on the shell. DestroySharedDialogs undoes this in
 * reverse: callbacks first, then the dialogs, then the holders.
 */
#include "shell/app/shared_dialogs.h"

#include "panels/base/address_entry_seam.h"
#include "panels/base/job_progress_seam.h"
#include "toolbox/widgets/window_wait.h"
#include "shell/dialogs/address_entry_dialogs.h"

#include <array>

namespace orvik {

// Each holder is given its class name as text, the same text that the macro below makes for its
// row. A new dialog needs a definition here, an extern declaration in the header and a row in
// kRows; without the row, DestroySharedDialogs would not call its forget().
TSharedDialog<TAboutBox5> AboutBox5{"TAboutBox5"};
TSharedDialog<TAboutBox12> AboutBox12{"TAboutBox12"};
TSharedDialog<TfrmCA_SectionForm> frmCA_SectionForm{"TfrmCA_SectionForm"};
TSharedDialog<TfrmEditDesc> frmEditDesc{"TfrmEditDesc"};
TSharedDialog<TfrmNitEditing> frmNitEditing{"TfrmNitEditing"};
TSharedDialog<TfrmPrgEditing> frmPrgEditing{"TfrmPrgEditing"};
TSharedDialog<TfrmTransparentTransmit> frmTransparentTransmit{"TfrmTransparentTransmit"};
TSharedDialog<TAboutBox8> AboutBox8{"TAboutBox8"};
TSharedDialog<TfrmTransparentTransmitTpl> frmTransparentTransmitTpl{"TfrmTransparentTransmitTpl"};
TSharedDialog<TfrmTransparentTransmit2> frmTransparentTransmit2{"TfrmTransparentTransmit2"};
TSharedDialog<TAboutBox2> AboutBox2{"TAboutBox2"};
TSharedDialog<TfrmOptions> frmOptions{"TfrmOptions"};
TSharedDialog<TAboutBox13> AboutBox13{"TAboutBox13"};
TSharedDialog<TAboutBox3> AboutBox3{"TAboutBox3"};
TSharedDialog<TfrmPmtSec> frmPmtSec{"TfrmPmtSec"};
TSharedDialog<TfrmMoodifyCA> frmMoodifyCA{"TfrmMoodifyCA"};
TSharedDialog<TAboutBox7> AboutBox7{"TAboutBox7"};
TSharedDialog<TAboutBox6> AboutBox6{"TAboutBox6"};
TSharedDialog<TfrmDs3QamMulPidPass> frmDs3QamMulPidPass{"TfrmDs3QamMulPidPass"};
TSharedDialog<TAboutBox4> AboutBox4{"TAboutBox4"};
TSharedDialog<TfmSparePrgItem> fmSparePrgItem{"TfmSparePrgItem"};
TSharedDialog<TAboutBox> AboutBox{"TAboutBox"};
TSharedDialog<TfrmModifIp> frmModifIp{"TfrmModifIp"};
TSharedDialog<TfrmD89TransparentTransmitTpl> frmD89TransparentTransmitTpl{"TfrmD89TransparentTransmitTpl"};
TSharedDialog<TfrmDevNameManage> frmDevNameManage{"TfrmDevNameManage"};
TSharedDialog<TfrmProgress_> frmProgress_{"TfrmProgress_"};
TSharedDialog<TAboutBox1XX> AboutBox1XX{"TAboutBox1XX"};
TSharedDialog<TfrmD89NitAdd> frmD89NitAdd{"TfrmD89NitAdd"};
TSharedDialog<TfrmCountry_region> frmCountry_region{"TfrmCountry_region"};
TSharedDialog<TfrmD78NitAdd> frmD78NitAdd{"TfrmD78NitAdd"};
TSharedDialog<TfrmIsdbTransparentTransmitTpl> frmIsdbTransparentTransmitTpl{"TfrmIsdbTransparentTransmitTpl"};
TSharedDialog<TfrmModifyOnlyIp> frmModifyOnlyIp{"TfrmModifyOnlyIp"};
TSharedDialog<TfrmModifyIpAndPort> frmModifyIpAndPort{"TfrmModifyIpAndPort"};
TSharedDialog<TfrmSetIpPort> frmSetIpPort{"TfrmSetIpPort"};
TSharedDialog<TfrmLcn> frmLcn{"TfrmLcn"};
TSharedDialog<Tfrm_USA> frm_USA{"Tfrm_USA"};
TSharedDialog<TdlgSpts> dlgSpts{"TdlgSpts"};
TSharedDialog<TfrmTransparentTransmitTplIncludeInputport> frmTransparentTransmitTplIncludeInputport{"TfrmTransparentTransmitTplIncludeInputport"};
TSharedDialog<TfrmPrgEditingV2> frmPrgEditingV2{"TfrmPrgEditingV2"};
TSharedDialog<TdlgModifCa_PID> dlgModifCa_PID{"TdlgModifCa_PID"};

namespace {

// The holder's address is a template argument, so each dialog gets a function of its own that
// takes no parameters and fits the plain pointer in TSharedDialogRow. This works because the
// holders are namespace-scope objects, whose addresses are known at compile time.
template <class Dialog, TSharedDialog<Dialog> *Global>
QDialog *createDialog()
{
    return Global->get();
}

// The counterpart of createDialog for the row's forget pointer, tied to its holder in the same
// way.
template <class Dialog, TSharedDialog<Dialog> *Global>
void forgetDialog()
{
    Global->forget();
}

// #Class turns the class name into text. ORVIK_SHARED_DIALOG(TfrmLcn, frmLcn) yields the row
// "TfrmLcn", &createDialog<TfrmLcn, &frmLcn>, &forgetDialog<TfrmLcn, &frmLcn>.
#define ORVIK_SHARED_DIALOG(Class, global) \
    TSharedDialogRow { #Class, &createDialog<Class, &global>, &forgetDialog<Class, &global> }

// The array's size follows from the number of rows, so adding one needs no count changed. Being
// constexpr, the table is ready before any holder is constructed and stores only addresses.
// AboutBox10 and AboutBox11 have rows here although their holders are not defined above.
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

} // namespace

std::span<const TSharedDialogRow> SharedDialogRows()
{
    // The table has static storage, so the span stays valid for the whole run.
    return kRows;
}

void CreateSharedDialogs()
{
    // Starting from the closed state lets a second call, such as one for a later session, begin
    // with fresh dialogs and callbacks.
    DestroySharedDialogs();
    OpenSharedDialogs();
    // Panels follow their device jobs in the shared job-progress dialog, placed below the button
    // that started the job.
    SetJobProgressShower([](QWidget *anchor, std::uint32_t jobId, const QString &ip, int port) {
        // Fetched on each call rather than captured, so the callback holds no pointer to a dialog
        // that has since been freed. If there is none, the caller gets -1.
        TfrmProgress_ *dialog = frmProgress_.get();
        if (!dialog)
            return -1;
        dialog->setWindowTitle(QStringLiteral("Progress"));
        // Its poll and its close work while the window's thread holds for the job.
        dialog->setProperty(kLiveWhileWaiting, true);
        // Centres the dialog on the anchor's left edge, with its top level with the anchor's top.
        // An anchor at (500, 300) and a dialog 200 wide give (400, 300). Without an anchor the
        // dialog is not moved.
        if (anchor) {
            const QPoint top = anchor->mapToGlobal(QPoint(0, 0));
            dialog->move(top.x() - dialog->width() / 2, top.y());
        }
        return dialog->ShowProgress(jobId, ip, port);
    });
    // Panels ask for an IP input's address and port in the shell's address dialog.
    SetIpAndPortEditor([](std::uint32_t &address, std::uint16_t &port, bool &multicast, QWidget *parent) {
        // The references are passed straight on, so whatever the dialog writes lands in the
        // caller's own variables.
        return ExecuteModifyIpAndPort(address, port, multicast, parent);
    });
}

void DestroySharedDialogs()
{
    // The callbacks go first, so that no panel can ask for a dialog while the dialogs are being
    // closed.
    SetJobProgressShower({});
    SetIpAndPortEditor({});
    CloseSharedDialogs();
    // Runs after the close, and over every row, so that no holder is left out.
    for (const TSharedDialogRow &row : kRows)
        row.forget();
}

} // namespace orvik
