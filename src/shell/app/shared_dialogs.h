#pragma once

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
// fill one, show it modally and read its result. Those whose own work is still to come are plain
// dialogs under their final names until then.

class TAboutBox5 : public QDialog { public: using QDialog::QDialog; }; // PID pass entry (channel, old PID, new PID)
class TfrmCA_SectionForm : public QDialog { public: using QDialog::QDialog; }; // CAT section editor
class TfrmEditDesc : public QDialog { public: using QDialog::QDialog; }; // descriptor editor
class TfrmNitEditing : public QDialog { public: using QDialog::QDialog; }; // NIT transport-stream entry
class TfrmPrgEditing : public QDialog { public: using QDialog::QDialog; }; // program information entry
class TfrmTransparentTransmit : public QDialog { public: using QDialog::QDialog; }; // PID pass-through entry
class TfrmTransparentTransmitTpl : public QDialog { public: using QDialog::QDialog; }; // PID pass-through entry, template
class TfrmTransparentTransmit2 : public QDialog { public: using QDialog::QDialog; }; // PID pass-through entry derived from the template
class TAboutBox13 : public QDialog { public: using QDialog::QDialog; }; // program information change
class TAboutBox3 : public QDialog { public: using QDialog::QDialog; }; // output program information
class TfrmPmtSec : public QDialog { public: using QDialog::QDialog; }; // PMT section editor
class TfrmMoodifyCA : public QDialog { public: using QDialog::QDialog; }; // CA entry change
class TAboutBox7 : public QDialog { public: using QDialog::QDialog; }; // single value input
class TfrmDs3QamMulPidPass : public QDialog { public: using QDialog::QDialog; }; // PID pass table of the DS3 QAM panel
class TAboutBox4 : public QDialog { public: using QDialog::QDialog; }; // NIT operation
class TAboutBox10 : public QDialog { public: using QDialog::QDialog; }; // access-criteria table editor
class TAboutBox11 : public QDialog { public: using QDialog::QDialog; }; // access-criteria entry
class TfmSparePrgItem : public QDialog { public: using QDialog::QDialog; }; // backup program entry
class TfrmD89TransparentTransmitTpl : public QDialog { public: using QDialog::QDialog; }; // PID pass-through entry (ISDB-T multiplexer)
class TfrmD89NitAdd : public QDialog { public: using QDialog::QDialog; }; // ISDB-T NIT entry
class TfrmCountry_region : public QDialog { public: using QDialog::QDialog; }; // local time offsets of one country
class TfrmD78NitAdd : public QDialog { public: using QDialog::QDialog; }; // ISDB-T NIT entry (decoder panel)
class TfrmIsdbTransparentTransmitTpl : public QDialog { public: using QDialog::QDialog; }; // PID pass-through entry (ISDB-T)
class TfrmLcn : public QDialog { public: using QDialog::QDialog; }; // logical channel descriptor editor
class Tfrm_USA : public QDialog { public: using QDialog::QDialog; }; // ATSC virtual channel table
class TfrmTransparentTransmitTplIncludeInputport : public QDialog { public: using QDialog::QDialog; }; // PID pass-through entry with input port
class TfrmPrgEditingV2 : public QDialog { public: using QDialog::QDialog; }; // program editing
class TdlgModifCa_PID : public QDialog { public: using QDialog::QDialog; }; // CA PID change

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
extern TAboutBox10 *AboutBox10;
extern TAboutBox11 *AboutBox11;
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
