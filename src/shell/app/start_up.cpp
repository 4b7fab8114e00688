/*
 * Runs a console session from sign-in to exit. WinMain makes a TConsoleSession, Start signs the
 * user in and builds the main window and shared dialogs, and Run shows the window and stays in the
 * event loop until it ends. Run is called only if Start succeeded.
 */
#include "shell/app/start_up.h"

#include "panels/panel_registry.h"
#include "shell/dialogs/form7.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"
#include "shell/app/shell_messages.h"
#include "shell/app/shared_dialogs.h"
#include "panels/base/t_dev_infos.h"
#include "shell/app/t_form1.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>

#include <exception>

namespace orvik {

namespace {

constexpr int kEnglish = kLanguageEnglish;

} // namespace

void RegisterPanelsForSession()
{
    // The registry is filled once per process; a later session in the same process (tests) starts
    // with every panel not yet made.
    if (g_DevInfos.Count() == 0) {
        RegisterAllDevicePanels();
        return;
    }
    // Clears the flags left by the earlier session, whose panels went with its window.
    for (int i = 0; i < g_DevInfos.Count(); ++i)
        g_DevInfos.At(i)->created = false;
}

TConsoleSession::TConsoleSession(QString dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

TConsoleSession::~TConsoleSession()
{
    // The reverse of the order in Start. The main window was given a raw pointer to the sign-in
    // dialog, so that dialog must go last.
    DestroySharedDialogs();
    m_mainWindow.reset();
    m_signIn.reset();
}

bool TConsoleSession::Start()
{
    SetLanguage(kEnglish);
    RegisterPanelsForSession();
    BuildDevList();

    m_signIn = std::make_unique<TForm7>(m_dataFolder);
    // The dialog may already be signed in once constructed; it is then completed without being
    // shown.
    if (m_signIn->signedIn() == 1)
        m_signIn->CompleteAutomaticSignIn();
    else
        m_signIn->exec();
    if (m_signIn->signedIn() != 1) {
        m_signIn.reset();
        return false;
    }

    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvik"));
    TSignedInUser user;
    user.userName = m_signIn->userName();
    user.levelText = m_signIn->levelText();
    user.autoSignIn = m_signIn->AutoSignIn();
    m_mainWindow = std::make_unique<TForm1>(user, m_dataFolder, nullptr, TForm1::StartUpPanels::AfterShow);
    m_mainWindow->SetSignInDialog(m_signIn.get());
    CreateSharedDialogs();
    return true;
}

int TConsoleSession::Run()
{
    // Without a successful Start there is no window, and entering the event loop would leave
    // nothing to close.
    if (!m_mainWindow)
        return 0;
    m_mainWindow->show();
    QApplication::exec();
    return 0;
}

int WinMain()
{
    try {
        TConsoleSession session(QDir::currentPath());
        if (!session.Start())
            return 0;
        return session.Run();
    } catch (const std::exception &error) {
        // The session is local to the try block, so its windows are already destroyed when this
        // box appears, hence the null parent.
        ShowErrorBox(nullptr, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorBox(nullptr, QString());
    }
    return 0;
}

} // namespace orvik
