/*
 * Shows one parameter block of the modulator and moves it between the controls, the device and a
 * file. The binding made in the constructor lays out the fields and is given both buttons, so
 * activation and factory reset read the device just by clicking Get. Saving collects the block
 * from the controls, while loading checks the file and then sends its block through the same
 * binding. A flag shared by loading and the Set handler keeps one failure from being told twice.
 */
#include "panels/d63/tfm_atsc_t_modulator_frame.h"

#include "panels/base/t_main_interface.h"
#include "panels/core/d63_blocks.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_file.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::D63Requests;
using panels::kD63DeviceType;
using panels::kD63FileMagic;
using panels::kD63Layout;

namespace {

// The report list's image of a device event that went wrong.

void d63ShowFileMessage(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QStringLiteral("ATSC-T Modulator"), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

TfmAtsc_t_modulatorFrame::TfmAtsc_t_modulatorFrame(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmAtsc_t_modulatorFrame"));
    FDevType = kD63DeviceType;

    // The two lambdas look up address and port when they are called, so the binding is not tied to
    // the values of construction time.
    m_params = new TBlockBinding(this, kD63Layout, D63Requests(),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    auto *grid = new QGridLayout;
    m_params->binder().LayOut(grid);

    btnGet = new QPushButton(this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();

    // Passing this installs the page as the panel's layout; addLayout then takes over the grid and
    // button row, which were created without a parent.
    auto *page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addLayout(buttons);
    page->addStretch();

    m_params->OwnButtons(btnGet, btnSet);
    connect(m_params, &TBlockBinding::setDone, this,
            [this](BlockExchangeResult result) { reportSet(int(result)); });
}

void TfmAtsc_t_modulatorFrame::InitUI()
{
    // The constructor leaves both buttons without text, so they stay blank until this runs.
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    // Fills both lists (first row selected) and binds the two edits' exit clamps.
    m_params->binder().Bind();
}

void TfmAtsc_t_modulatorFrame::SetActive(bool active)
{
    // The base goes first because IsActive() is asked right after it.
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

void TfmAtsc_t_modulatorFrame::FactorySetting()
{
    btnGet->click();
}

bool TfmAtsc_t_modulatorFrame::SaveDevCfg(const QString &fileName)
{
    QByteArray block;
    // A failed conversion ends the save here, before the file is touched.
    if (!GuardConversion([&] { block = m_params->Collect(); }, this))
        return false;
    const TBlockFileResult saved = SaveBlockFile(fileName, kD63FileMagic, kD63Layout, block);
    if (!saved.ok)
        d63ShowFileMessage(this, saved.message);
    return saved.ok;
}

bool TfmAtsc_t_modulatorFrame::LoadDevCfg(const QString &fileName)
{
    const TBlockFileResult loaded = LoadBlockFile(fileName, kD63FileMagic, kD63Layout);
    if (!loaded.ok) {
        d63ShowFileMessage(this, loaded.message);
        NoteLoadEndTold();
        return false;
    }
    // Shown and kept only once the device took it.
    // The kit tells a load the device did not take, once, as the Local Load.
    m_loading = true;
    const BlockExchangeResult result = m_params->SetFromFile(loaded.block, QStringLiteral("Local Load"));
    const bool taken = result == BlockExchangeResult::Ok;
    // Lowered only after SetFromFile returns, so a setDone raised during the call finds the flag
    // up and reportSet stays silent.
    m_loading = false;
    // Cancel is tested first, so it is not noted as a failure already told. Ok and NotSent add no
    // note here, and NotSent still returns false.
    if (m_params->fileSetCancelled())
        NoteTransferCancelled(); // the Local Load tells a cancel, not a failure
    else if (!taken && result != BlockExchangeResult::NotSent)
        NoteLoadEndTold(); // the kit told the write the unit did not take

    return taken;
}

void TfmAtsc_t_modulatorFrame::reportSet(int result)
{
    if (BlockExchangeResult(result) == BlockExchangeResult::Ok || m_loading)
        return;
    ReportDeviceFailure(QStringLiteral("Set: the device did not confirm the settings"));
}

TfmDev *CreateTfmAtsc_t_modulatorFrame(QWidget *owner)
{
    return new TfmAtsc_t_modulatorFrame(owner);
}

} // namespace orvik
