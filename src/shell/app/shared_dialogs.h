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
#include "editors/programs/fm_spare_prg_item.h"
#include "editors/programs/frm_ca_section_form.h"
#include "editors/programs/frm_edit_desc.h"
#include "editors/programs/frm_pmt_sec.h"
#include "editors/programs/frm_prg_editing_v2.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "toolbox/dialogs/dlg_modif_ca_pid.h"
#include "toolbox/dialogs/frm_moodify_ca.h"
#include "shell/app/t_about_box.h"
#include "shell/app/t_frm_options.h"
#include "shell/dialogs/about_box6.h"
#include "shell/dialogs/dlg_spts.h"
#include "shell/dialogs/frm_progress.h"
#include "shell/dialogs/address_entry_dialogs.h"
#include "shell/dialogs/t_about_box12.h"
#include "shell/dialogs/t_about_box1xx.h"
#include "shell/dialogs/t_about_box2.h"
#include "shell/dialogs/t_about_box8.h"
#include "shell/dialogs/t_frm_dev_name_manage.h"
#include "shell/dialogs/t_frm_modif_ip.h"
#include "shell/dialogs/t_frm_progress_.h"

#include <QtWidgets/QDialog>

#include <span>

namespace orvik {

// The dialogs that the program creates once at start, after the main window, and reuses: callers
// fill one, show it modally and read its result. The few whose device panels are not built are plain
// dialogs under their final names.

class TfrmTransparentTransmit2 : public QDialog { public: using QDialog::QDialog; }; // PID pass-through entry derived from the template
class TfrmDs3QamMulPidPass : public QDialog { public: using QDialog::QDialog; }; // PID pass table of the DS3 QAM panel

// One program-wide pointer per dialog; null before CreateSharedDialogs and after DestroySharedDialogs.
extern TAboutBox5 *AboutBox5;
extern TAboutBox12 *AboutBox12;
extern TfrmCA_SectionForm *frmCA_SectionForm;
extern TfrmEditDesc *frmEditDesc;
extern TfrmNitEditing *frmNitEditing;
extern TfrmPrgEditing *frmPrgEditing;
extern TfrmTransparentTransmit *frmTransparentTransmit;
extern TAboutBox8 *AboutBox8;
extern TfrmTransparentTransmitTpl *frmTransparentTransmitTpl;
extern TfrmTransparentTransmit2 *frmTransparentTransmit2;
extern TAboutBox2 *AboutBox2;
extern TfrmOptions *frmOptions;
extern TAboutBox13 *AboutBox13;
extern TAboutBox3 *AboutBox3;
extern TfrmPmtSec *frmPmtSec;
extern TfrmMoodifyCA *frmMoodifyCA;
extern TAboutBox7 *AboutBox7;
extern TAboutBox6 *AboutBox6;
extern TfrmProgress *frmProgress;
extern TfrmDs3QamMulPidPass *frmDs3QamMulPidPass;
extern TAboutBox4 *AboutBox4;
// AboutBox10 and AboutBox11 (the AC table dialogs) are declared with their classes, where the
// scrambler panels reach them.
extern TfmSparePrgItem *fmSparePrgItem;
extern TAboutBox *AboutBox;
extern TfrmModifIp *frmModifIp;
extern TfrmD89TransparentTransmitTpl *frmD89TransparentTransmitTpl;
extern TfrmDevNameManage *frmDevNameManage;
extern TfrmProgress_ *frmProgress_;
extern TAboutBox1XX *AboutBox1XX;
extern TfrmD89NitAdd *frmD89NitAdd;
extern TfrmCountry_region *frmCountry_region;
extern TfrmD78NitAdd *frmD78NitAdd;
extern TfrmIsdbTransparentTransmitTpl *frmIsdbTransparentTransmitTpl;
extern TfrmModifyOnlyIp *frmModifyOnlyIp;
extern TfrmModifyIpAndPort *frmModifyIpAndPort;
extern TfrmSetIpPort *frmSetIpPort;
extern TfrmLcn *frmLcn;
extern Tfrm_USA *frm_USA;
extern TdlgSpts *dlgSpts;
extern TfrmTransparentTransmitTplIncludeInputport *frmTransparentTransmitTplIncludeInputport;
extern TfrmPrgEditingV2 *frmPrgEditingV2;
extern TdlgModifCa_PID *dlgModifCa_PID;

// The dialogs in their creation order.
struct TSharedDialogRow {
    const char *className;
    QDialog *(*create)();
    void (*forget)();
};
std::span<const TSharedDialogRow> SharedDialogRows();

// Creates the dialogs in their fixed order (none has an owner); DestroySharedDialogs frees them in
// the opposite order and clears the pointers.
void CreateSharedDialogs();
void DestroySharedDialogs();

} // namespace orvik
