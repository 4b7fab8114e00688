// The main window's settings: the settings store's values, the settings image and the device tree
// file.
#include "shell/app/t_form1.h"

#include "pages/mux2_out_page.h"
#include "pages/scrambler_page.h"

#include "shell/app/shell_messages.h"
#include "shell/core/device_tree_file.h"
#include "shell/core/settings_file.h"
#include "shell/core/settings_image.h"
#include "shell/core/shell_settings.h"
#include "shell/tree/dev_tree_item.h"
#include "toolbox/settings/settings_store.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

namespace orvik {

// Fills the globals from the store and then calls showTimeouts, so the edits show the values just
// read. The timeouts are held in milliseconds.
void TForm1::ReadRegistrySettings()
{
    SettingsStore &store = SettingsStore::instance();
    // Comes ahead of the getters so that they read the store with its defaults already in place.
    store.createMissingDefaults();
    FIsRegistrySave = store.isRegistrySave();
    g_2outmux_timeout = store.twoOutMuxTimeout();
    g_2outtextmux_timeout = store.twoOutTextMuxTimeout();
    g_ScramblerParseTimeout = store.scramblerParseTimeout();
    g_4outmux_timeout = store.fourOutMuxTimeout();
    g_TransMux_Timeout = store.transMuxTimeout();

    showTimeouts();
}

// Copies the timeout globals into the edits and the pages that exist; a null edit or page is
// skipped, so the call is valid before the pages are made.
void TForm1::showTimeouts()
{
    // A page made later shows them when it is made.
    auto show = [](QLineEdit *edit, int ms) {
        // Whole seconds, with the remainder dropped: 2500 ms shows as 2, and 900 ms as 0.
        if (edit)
            edit->setText(QString::number(ms / 1000));
    };
    show(edtOut2MuxTimeout, g_2outmux_timeout);
    if (tabMux2Out)
        tabMux2Out->MuxInputTimeout = g_2outmux_timeout;
    show(edtText2OutMuxTimeout, g_2outtextmux_timeout);
    if (tabStandAloneScramble)
        tabStandAloneScramble->SetScramblerParseTimeout(g_ScramblerParseTimeout);
    else
        show(edtScramblerParseTimeout, g_ScramblerParseTimeout);
    show(edt4OutMuxTimeout, g_4outmux_timeout);
}

void TForm1::loadSettingsAndTree()
{
    // The settings image: the settings store's value Info when IsRegistrySave is set, else Info.bin.
    m_shellSettings = std::make_unique<ShellSettings>();
    m_settingsFile = std::make_unique<SettingsFile>(m_dataFolder, *m_shellSettings);
    TSettingsImage image;
    const FileLoadReport settingsReport = m_settingsFile->load(image);
    // A damaged file is reported, but loading goes on with whatever load left in the image.
    if (settingsReport.damaged())
        showFileProblem(settingsReport.message);

    setWindowTitle(image.titleText());

    // The device tree: the tree file, or the legacy device arrays of the settings image when no
    // tree file exists at all.
    m_treeFile = std::make_unique<DeviceTreeFile>(m_dataFolder);
    DevTree tree;
    const FileLoadReport treeReport = m_treeFile->load(tree);
    // Only a missing file brings in the legacy devices. A damaged one is reported instead, and the
    // tree is filled from what load left in it.
    if (treeReport.state == FileState::Missing)
        tree = ImportLegacyDevices(image);
    else if (treeReport.damaged())
        showFileProblem(treeReport.message);
    FillDeviceTree(TreeView1, tree, &ImageList1);

    // The product name goes into the window title only. g_SoftTitle below still takes the image's
    // empty title, so the fallback is not saved as if the operator had chosen it.
    if (windowTitle().isEmpty())
        setWindowTitle(Text(TextId::ProductName));
    showLogo(image.logoPathText());
    // These two globals are what SaveTreeAndInfo writes back, cut here to the image's character
    // limits; the window title above keeps the uncut text.
    g_SoftTitle = image.titleText().left(TSettingsImage::kTitleChars);
    g_SoftImgFilename = image.logoPathText().left(TSettingsImage::kLogoPathChars);
}

void TForm1::SaveTreeAndInfo()
{
    bool failed = false;
    if (m_treeFile)
        failed = m_treeFile->save(DeviceTreeOf(TreeView1)) == ProtectedFile::WriteResult::Failed;
    // The save stands left of the || so that it runs even when the tree save has failed; one
    // message then covers either failure or both.
    if (m_settingsFile)
        failed = m_settingsFile->save(g_SoftTitle, g_SoftImgFilename) == ProtectedFile::WriteResult::Failed || failed;
    if (failed)
        ShowErrorBox(this, QStringLiteral("Close Error"));
}

void TForm1::TreeChangedByOperator()
{
    // The file object is told of the change before the save that follows, so that save already
    // counts as the operator's.
    if (m_treeFile)
        m_treeFile->operatorChanged();
    SaveTreeAndInfo();
}

// Unlike TreeChangedByOperator this saves nothing itself; the settings are written at the next
// SaveTreeAndInfo.
void TForm1::SettingsChangedByOperator()
{
    if (m_settingsFile)
        m_settingsFile->operatorChanged();
}

void TForm1::showFileProblem(const QString &message)
{
    ShowErrorBox(this, message);
}

} // namespace orvik
