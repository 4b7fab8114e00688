#pragma once

#include <QtCore/QString>

#include <memory>

namespace orvik {

class TForm1;
class TForm7;

// One run of the console: language, panel registry, device-type lists, sign-in, main window and
// the shared dialogs, in that order. The application object must exist before Start.
class TConsoleSession {
public:
    // dataFolder: where the user file, the tree file and the settings file live.
    explicit TConsoleSession(QString dataFolder);
    ~TConsoleSession();
    TConsoleSession(const TConsoleSession &) = delete;
    TConsoleSession &operator=(const TConsoleSession &) = delete;

    // Runs the start-up up to the message loop. False when the sign-in did not pass; then nothing
    // but the sign-in dialog was shown and no main window exists.
    bool Start();
    // Shows the main window and runs the message loop until it closes.
    int Run();

    TForm7 *SignInDialog() const { return m_signIn.get(); }
    TForm1 *MainWindow() const { return m_mainWindow.get(); }

private:
    QString m_dataFolder;
    std::unique_ptr<TForm7> m_signIn;
    std::unique_ptr<TForm1> m_mainWindow;
};

// Fills the panel registry the first time; later (another session in the same process) marks every
// registered panel as not yet made.
void RegisterPanelsForSession();

// The console's entry: the whole start-up and the message loop in the current folder. Returns 0.
int WinMain();

} // namespace orvik
