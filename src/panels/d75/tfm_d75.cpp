/*
 * Lays out a panel with a read-only status group and an editable parameter group, and leaves the
 * exchange with the device to one block binding, m_params. The constructor creates and names the
 * widgets, then the binding; InitUI fills in the captions by looking labels up by name and binds
 * the fields. Activation and the factory setting both read the device by clicking Get. The file
 * buttons use the same binding: Save collects the controls into a block and writes it to a file,
 * while Load puts a file's block into the binding and shows it.
 */
#include "panels/d75/tfm_d75.h"

#include "panels/core/d75_blocks.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/file_choice.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/kept_state.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::D75Requests;
using panels::kD75DeviceType;
using panels::kD75Layout;

namespace {

// The status group's rows: label name, caption, edit name (all shown only).
struct D75StatusLine
{
    // This is an object name: the constructor gives it to the label and InitUI finds the label by
    // it, so both must use this same table entry.
    const char *label;
    const char *caption;
    const char *edit;
};

// The order here is the order of the grid rows, from top to bottom.
constexpr D75StatusLine kD75StatusLines[] = {
    {"lblStreng", "streng   ", "edtStreng"},
    {"lblQuality", "quality   ", "edtQuality"},
    {"lblrx_frames", "rx_frames", "edtrx_frames"},
    {"lbltx_frames", "tx_frames", "edttx_frames"},
    {"lblrx_octets", "rx_octets", "edtrx_octets"},
    {"lbltx_octets", "tx_octets", "edttx_octets"},
    {"lblrx_error_frames", "rx_error_frames", "edtrx_error_frames"},
    {"lbltx_error_frames", "tx_error_frames", "edttx_error_frames"},
    {"lblrx_error_octets", "rx_error_octets", "edtrx_error_octets"},
    {"lbltx_error_octets", "tx_error_octets", "edttx_error_octets"},
    {"lblTxRefdata", "Tx Refdata", "edtTxRefdata"},
    {"lblRxRefdata", "Rx Refdata", "edtRxRefdata"},
};

// The parameter group's captions, by label name.
struct D75Caption
{
    const char *label;
    const char *caption;
};

// Each name must match a label made by addRow in the constructor, because InitUI uses the result
// of findChild without a null test. The two check boxes have no entry, as they carry their own
// text.
constexpr D75Caption kD75Captions[] = {
    {"lblPID", "PID(Hex)   "},     {"lblPowSet", "pow Set"},        {"lblTxRefch", "Tx Refch   "},
    {"lblRxRefch", "Rx Refch   "}, {"lblbandRateCtrl", "bandRateCtrl"}, {"lblipaddr", "ipaddr"},
    {"lblipmask", "ipmask"},       {"lblipgateaddr", "ipgateaddr"},
};

const QString kD75FileFilter = QStringLiteral("cfg (*.cfg)");

void d75ShowFileMessage(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QStringLiteral("Communications Machine"), QMessageBox::Ok,
                   QMessageBox::Warning);
}

} // namespace

TfmD75::TfmD75(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmD75"));
    FDevType = kD75DeviceType;

    gbRx = Named(new QGroupBox(this), "gbRx");
    auto *status = new QGridLayout(gbRx);
    int line = 0;
    for (const D75StatusLine &row : kD75StatusLines) {
        status->addWidget(Named(new QLabel(gbRx), row.label), line, 0);
        auto *edit = Named(new QLineEdit(gbRx), row.edit);
        // The operator can select and copy a status value but not change it.
        edit->setReadOnly(true);
        status->addWidget(edit, line, 1);
        ++line;
    }

    gbTx = Named(new QGroupBox(this), "gbTx");
    auto *params = new QGridLayout(gbTx);
    // The row counter lives inside the lambda, and mutable lets it grow from call to call. The PID
    // therefore lands in row 0 and chkclearCnt, the tenth control, in row 9. A null label leaves
    // the first column empty but still uses up a row.
    auto addRow = [&, row = 0](const char *label, QWidget *control) mutable {
        if (label)
            params->addWidget(Named(new QLabel(gbTx), label), row, 0);
        params->addWidget(control, row, 1);
        ++row;
    };
    // The assignment inside the call sets the member and hands the same pointer to addRow. The
    // order of these calls fixes the order on screen.
    addRow("lblPID", edtPMTPID = Named(new QLineEdit(gbTx), "edtPMTPID"));
    addRow("lblPowSet", cbPowSet = Named(new QComboBox(gbTx), "cbPowSet"));
    addRow("lblTxRefch", cbTxRefch = Named(new QComboBox(gbTx), "cbTxRefch"));
    addRow("lblRxRefch", cbRxRefch = Named(new QComboBox(gbTx), "cbRxRefch"));
    addRow("lblbandRateCtrl", cbbandRateCtrl = Named(new QComboBox(gbTx), "cbbandRateCtrl"));
    addRow("lblipaddr", pnlipaddr = Named(new TIPEdit(gbTx), "pnlipaddr"));
    addRow("lblipmask", pnlipmask = Named(new TIPEdit(gbTx), "pnlipmask"));
    addRow("lblipgateaddr", pnlipgateaddr = Named(new TIPEdit(gbTx), "pnlipgateaddr"));
    addRow(nullptr, chkuserServiceCtrl = Named(new QCheckBox(gbTx), "chkuserServiceCtrl"));
    addRow(nullptr, chkclearCnt = Named(new QCheckBox(gbTx), "chkclearCnt"));

    auto *buttons = new QHBoxLayout;
    // Each pair holds the address of a button member, so the loop can create the button and store
    // it in that member.
    for (auto [button, name] : {std::pair{&btnGet, "btnGet"}, std::pair{&btnSet, "btnSet"},
                                std::pair{&btnSaveCfg, "btnSaveCfg"}, std::pair{&btnLoadCfg, "btnLoadCfg"}}) {
        *button = Named(new QPushButton(this), name);
        buttons->addWidget(*button);
    }
    buttons->addStretch();

    auto *columns = new QHBoxLayout;
    columns->addWidget(gbTx);
    columns->addWidget(gbRx);
    auto *page = new QVBoxLayout(this);
    page->addLayout(columns);
    page->addLayout(buttons);
    page->addStretch();

    // The address and port are passed as functions, so they can be asked for at the time of a
    // request and follow a change of device.
    m_params = new TBlockBinding(this, kD75Layout, D75Requests(),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    // Get and Set are handed to the binding, which is why only the two file buttons are connected
    // here.
    m_params->OwnButtons(btnGet, btnSet);
    connect(btnSaveCfg, &QPushButton::clicked, this, &TfmD75::btnSaveCfgClick);
    connect(btnLoadCfg, &QPushButton::clicked, this, &TfmD75::btnLoadCfgClick);
    DeclareControl(btnSaveCfg, DeviceButtonRole::None); // writes the shown settings to a file

    // The file dialogs sit behind replaceable functions, and the handlers test them before
    // calling. The second value tells saving (true) from opening (false).
    chooseSaveFile = [this] {
        return ChooseFile({this, true, QString(), QString(), kD75FileFilter, QStringLiteral("cfg")});
    };
    chooseOpenFile = [this] {
        return ChooseFile({this, false, QString(), QString(), kD75FileFilter, QStringLiteral("cfg")});
    };
}

void TfmD75::InitUI()
{
    // The lookup works only after the constructor has named the labels; a table name without a
    // label would give a null pointer here.
    for (const D75StatusLine &row : kD75StatusLines)
        findChild<QLabel *>(QString::fromLatin1(row.label))->setText(QString::fromLatin1(row.caption));
    for (const D75Caption &row : kD75Captions)
        findChild<QLabel *>(QString::fromLatin1(row.label))->setText(QString::fromLatin1(row.caption));
    chkuserServiceCtrl->setText(QStringLiteral("userServiceCtrl"));
    chkclearCnt->setText(QStringLiteral("clearCnt"));
    gbRx->setTitle(QStringLiteral("Status"));
    gbTx->setTitle(QStringLiteral("Parameters"));
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    btnSaveCfg->setText(QStringLiteral("Save Cfg"));
    btnLoadCfg->setText(QStringLiteral("Load Cfg"));
    for (TIPEdit *edit : {pnlipaddr, pnlipmask, pnlipgateaddr}) {
        // Qt paints a child widget's Window colour only when it fills its own background, so the
        // grey set below would not show without this.
        edit->setAutoFillBackground(true);
        // The palette is copied, changed and set again, which leaves its other colours as they
        // were.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        edit->setPalette(palette);
    }
    // Fills the four lists (first row selected) and binds the PID's key filter.
    m_params->binder().Bind();
}

void TfmD75::SetActive(bool active)
{
    TfmDev::SetActive(active);
    // A click does nothing while the button is disabled, so this read obeys the same limits as one
    // started by the operator.
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

void TfmD75::FactorySetting()
{
    btnGet->click();
}

void TfmD75::PollStatus()
{
    // The block is read on activation, after a Set, after the factory setting and on Get only.
}

void TfmD75::btnSaveCfgClick()
{
    // A missing chooser is treated like a cancelled dialog: the name stays empty and nothing is
    // written.
    const QString file = chooseSaveFile ? chooseSaveFile() : QString();
    if (file.isEmpty())
        return;
    QByteArray block;
    // The block comes from the controls, not from the kept copy, so edits that were not yet sent
    // are saved too. A field that cannot be converted ends the save before the file is touched.
    if (!GuardConversion([&] { block = m_params->Collect(); }, this))
        return;
    // The returned text is the failure message, and an empty one means the file was written.
    const QString failure = panels::SaveD75SettingsFile(file, block);
    if (!failure.isEmpty())
        d75ShowFileMessage(this, failure);
}

void TfmD75::btnLoadCfgClick()
{
    const QString file = chooseOpenFile ? chooseOpenFile() : QString();
    if (file.isEmpty())
        return;
    // The loader is given the kept block and returns a new one, so a file that is refused leaves
    // both the kept block and the controls unchanged.
    const panels::TD75SettingsLoad loaded = panels::LoadD75SettingsFile(file, m_params->kept());
    if (!loaded.ok) {
        d75ShowFileMessage(this, loaded.message);
        return;
    }
    // The block must be stored before Show(), which takes no argument and displays what the
    // binding keeps. Nothing is requested from the device here; the loaded values are only put on
    // screen.
    m_params->setKept(loaded.block);
    m_params->Show();
}

TfmDev *CreateTfmD75(QWidget *owner)
{
    return new TfmD75(owner);
}

} // namespace orvik
