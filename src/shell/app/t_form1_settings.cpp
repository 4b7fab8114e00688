// The main window's settings: registry values, the settings file and the device tree file.
#include "shell/app/t_form1.h"

#include "shell/app/panel_table.h"
#include "shell/app/pending_seams.h"
#include "shell/app/shell_messages.h"
#include "shell/app/pending_core.h"
#include "shell/core/device_tree_file.h"
#include "shell/tree/dev_tree_item.h"
#include "toolbox/settings/settings_store.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

QSettings registryKey()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quarn"), QStringLiteral("orvik"));
}

} // namespace

void TForm1::ReadRegistrySettings()
{
    SettingsStore &store = SettingsStore::instance();
    store.createMissingDefaults();
    FIsRegistrySave = store.isRegistrySave();
    g_2outmux_timeout = store.twoOutMuxTimeout();
    g_2outtextmux_timeout = store.twoOutTextMuxTimeout();
    g_ScramblerParseTimeout = store.scramblerParseTimeout();
    g_4outmux_timeout = store.fourOutMuxTimeout();
    g_TransMux_Timeout = store.transMuxTimeout();

    edtOut2MuxTimeout->setText(QString::number(g_2outmux_timeout / 1000));
    edtText2OutMuxTimeout->setText(QString::number(g_2outtextmux_timeout / 1000));
    edtScramblerParseTimeout->setText(QString::number(g_ScramblerParseTimeout / 1000));
    edt4OutMuxTimeout->setText(QString::number(g_4outmux_timeout / 1000));
}

void TForm1::loadSettingsAndTree()
{
    // The settings image: the registry value Info when IsRegistrySave is set, else Info.bin.
    m_settingsFromRegistry = FIsRegistrySave;
    m_settingsFile = std::make_unique<TSettingsFileHolder>(m_dataFolder);
    TSettingsImage image;
    FileLoadReport settingsReport;
    if (m_settingsFromRegistry) {
        QSettings key = registryKey();
        settingsReport = LoadRegistrySettingsImage(key, image);
    } else {
        settingsReport = m_settingsFile->load(image);
    }
    if (settingsReport.damaged())
        showFileProblem(settingsReport.message);

    setWindowTitle(image.title);

    // The device tree: the tree file, or the legacy device arrays of the settings when no tree file
    // exists at all.
    m_treeFile = std::make_unique<DeviceTreeFile>(m_dataFolder);
    DevTree tree;
    const FileLoadReport treeReport = m_treeFile->load(tree);
    if (treeReport.state == FileState::Missing)
        tree = image.legacyTree;
    else if (treeReport.damaged())
        showFileProblem(treeReport.message);
    FillDeviceTree(TreeView1, tree, &ImageList1);

    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Orvik"));
    showLogo(image.logoPath);
    g_SoftTitle = image.title.left(511);
    g_SoftImgFilename = image.logoPath.left(259);
}

void TForm1::SaveTreeAndInfo()
{
    bool failed = false;
    if (m_treeFile)
        failed = m_treeFile->save(DeviceTreeOf(TreeView1)) == ProtectedFile::WriteResult::Failed;
    if (m_settingsFromRegistry) {
        QSettings key = registryKey();
        SaveRegistrySettingsImage(key, g_SoftTitle, g_SoftImgFilename);
    } else if (m_settingsFile && !m_settingsFile->save(g_SoftTitle, g_SoftImgFilename)) {
        failed = true;
    }
    if (failed)
        ShowErrorBox(this, QStringLiteral("Close Error"));
}

void TForm1::TreeChangedByOperator()
{
    if (m_treeFile)
        m_treeFile->operatorChanged();
    SaveTreeAndInfo();
}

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
