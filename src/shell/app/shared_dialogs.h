#pragma once

#include "editors/frames/t_about_box7.h"
#include "editors/nit/tabout_box4.h"
#include "editors/nit/tfrm_country_region.h"
#include "editors/nit/tfrm_d89_nit_add.h"
#include "editors/nit/tfrm_lcn.h"
#include "editors/nit/tfrm_nit_editing.h"
#include "editors/nit/tfrm_prg_editing.h"
#include "editors/nit/tfrm_usa.h"
#include "editors/programs/about_box13.h"
#include "editors/programs/about_box3.h"
#include "editors/programs/about_box5.h"
#include "editors/programs/dlg_spts.h"
#include "editors/programs/fm_spare_prg_item.h"
#include "editors/programs/frm_ca_section_form.h"
#include "editors/programs/frm_edit_desc.h"
#include "editors/programs/frm_pmt_sec.h"
#include "editors/programs/frm_prg_editing_v2.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "panels/d17/ds3_pass_dialog.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "toolbox/dialogs/dlg_modif_ca_pid.h"
#include "toolbox/dialogs/frm_moodify_ca.h"
#include "shell/app/t_about_box.h"
#include "shell/app/t_frm_options.h"
#include "shell/dialogs/about_box6.h"
#include "shell/dialogs/address_entry_dialogs.h"
#include "shell/dialogs/t_about_box12.h"
#include "shell/dialogs/t_about_box1xx.h"
#include "shell/dialogs/t_about_box2.h"
#include "shell/dialogs/t_about_box8.h"
#include "shell/dialogs/t_frm_dev_name_manage.h"
#include "shell/dialogs/t_frm_modif_ip.h"
#include "shell/dialogs/t_frm_progress_.h"

#include "toolbox/widgets/shared_dialog.h"

#include <QtWidgets/QDialog>

#include <span>

namespace orvik {

// The dialogs that the program creates once at start, after the main window, and reuses: callers
// fill one, show it modally and read its result.

// The program-wide dialogs (TSharedDialog: made on first use once CreateSharedDialogs has run).
extern TSharedDialog<TAboutBox5> AboutBox5;
extern TSharedDialog<TAboutBox12> AboutBox12;
extern TSharedDialog<TfrmCA_SectionForm> frmCA_SectionForm;
extern TSharedDialog<TfrmEditDesc> frmEditDesc;
extern TSharedDialog<TfrmNitEditing> frmNitEditing;
extern TSharedDialog<TfrmPrgEditing> frmPrgEditing;
extern TSharedDialog<TfrmTransparentTransmit> frmTransparentTransmit;
extern TSharedDialog<TAboutBox8> AboutBox8;
extern TSharedDialog<TfrmTransparentTransmitTpl> frmTransparentTransmitTpl;
extern TSharedDialog<TfrmTransparentTransmit2> frmTransparentTransmit2;
extern TSharedDialog<TAboutBox2> AboutBox2;
extern TSharedDialog<TfrmOptions> frmOptions;
extern TSharedDialog<TAboutBox13> AboutBox13;
extern TSharedDialog<TAboutBox3> AboutBox3;
extern TSharedDialog<TfrmPmtSec> frmPmtSec;
extern TSharedDialog<TfrmMoodifyCA> frmMoodifyCA;
extern TSharedDialog<TAboutBox7> AboutBox7;
extern TSharedDialog<TAboutBox6> AboutBox6;
extern TSharedDialog<TfrmDs3QamMulPidPass> frmDs3QamMulPidPass;
extern TSharedDialog<TAboutBox4> AboutBox4;
// AboutBox10 and AboutBox11 (the AC table dialogs) are declared with their classes, where the
// scrambler panels reach them.
extern TSharedDialog<TfmSparePrgItem> fmSparePrgItem;
extern TSharedDialog<TAboutBox> AboutBox;
extern TSharedDialog<TfrmModifIp> frmModifIp;
extern TSharedDialog<TfrmD89TransparentTransmitTpl> frmD89TransparentTransmitTpl;
extern TSharedDialog<TfrmDevNameManage> frmDevNameManage;
extern TSharedDialog<TfrmProgress_> frmProgress_;
extern TSharedDialog<TAboutBox1XX> AboutBox1XX;
extern TSharedDialog<TfrmD89NitAdd> frmD89NitAdd;
extern TSharedDialog<TfrmCountry_region> frmCountry_region;
extern TSharedDialog<TfrmD78NitAdd> frmD78NitAdd;
extern TSharedDialog<TfrmIsdbTransparentTransmitTpl> frmIsdbTransparentTransmitTpl;
extern TSharedDialog<TfrmModifyOnlyIp> frmModifyOnlyIp;
extern TSharedDialog<TfrmModifyIpAndPort> frmModifyIpAndPort;
extern TSharedDialog<TfrmSetIpPort> frmSetIpPort;
extern TSharedDialog<TfrmLcn> frmLcn;
extern TSharedDialog<Tfrm_USA> frm_USA;
extern TSharedDialog<TdlgSpts> dlgSpts;
extern TSharedDialog<TfrmTransparentTransmitTplIncludeInputport> frmTransparentTransmitTplIncludeInputport;
extern TSharedDialog<TfrmPrgEditingV2> frmPrgEditingV2;
extern TSharedDialog<TdlgModifCa_PID> dlgModifCa_PID;

// The dialogs in their registration order.
struct TSharedDialogRow {
    const char *className;
    QDialog *(*create)(); // the dialog, made now if it was not yet
    void (*forget)();
};
std::span<const TSharedDialogRow> SharedDialogRows();

// Opens the dialogs for use (each is made on its first use; none has an owner); DestroySharedDialogs
// frees those made, in the opposite order of their making, and makes every one read as null again.
void CreateSharedDialogs();
void DestroySharedDialogs();

} // namespace orvik
