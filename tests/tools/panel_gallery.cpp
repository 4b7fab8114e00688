// panel_gallery OUTDIR: renders every panel and built-in page of the main window, offline, into
// OUTDIR/<name>.png, the window at 1366 x 768 showing that one sheet; prints one line per sheet with
// the minimum size its content asks for and what the layout check finds (overlaps, controls sticking
// out or squashed, edits and lists that cut their text). Fails when a picture is not written or a
// sheet has a fault.
#include "shell/app/every_sheet.h"
#include "shell/app/sheet_layout_check.h"
#include "shell/app/widest_values.h"

#include "shell/app/start_up.h"
#include "shell/app/t_form1.h"
#include "support/test_env.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/console_application.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtGui/QPixmap>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: panel_gallery OUTDIR\n";
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    orvik::test::isolateTestEnvironment(); // no settings of the user's own are read or written
    orvik::ConsoleApplication app(argc, argv);
    if (!QDir().mkpath(outDir)) {
        QTextStream(stderr) << "cannot make " << outDir << "\n";
        return 1;
    }
    orvik::MessageBoxRecorder messages; // a message box would wait for an answer
    orvik::MonitorStartOptions().startOnShow = false; // offline: nothing asks the network
    orvik::SetLanguage(orvik::kLanguageEnglish);
    orvik::RegisterPanelsForSession();
    orvik::BuildDevList();
    QTemporaryDir data;
    orvik::TForm1 window(orvik::TSignedInUser{QStringLiteral("gallery"), QStringLiteral("Admin"), false}, data.path());
    const auto sheets = orvik::test::MakeEverySheet(window);
    window.resize(1366, 768);
    window.show();

    QTextStream out(stdout);
    out << "sheet\tminimum size of its content\tlayout faults\n";
    int written = 0;
    int faulty = 0;
    for (const orvik::test::TSheetUnderTest &sheet : sheets) {
        orvik::test::ShowOnlySheet(window, sheet.sheet);
        if (window.grab().save(QDir(outDir).filePath(sheet.name + QStringLiteral(".png"))))
            ++written;
        // The check shows every inner page in turn, so the minimum is read after it.
        QStringList faults = orvik::test::LayoutFaults(sheet.content);
        // Then with the widest values a unit may give the bound controls.
        orvik::test::ShowWidestValues(sheet.content);
        for (const QString &fault : orvik::test::LayoutFaults(sheet.content))
            faults << QStringLiteral("widest values: ") + fault;
        const QSize least = sheet.content->minimumSizeHint();
        out << sheet.name << "\t" << least.width() << "x" << least.height() << "\t" << faults.size() << "\n";
        if (!faults.isEmpty())
            ++faulty;
        for (const QString &fault : faults)
            out << "    " << fault << "\n";
    }
    const QSize windowLeast = window.minimumSizeHint();
    out << written << " pictures in " << outDir << "; the window's minimum size " << windowLeast.width() << "x"
        << windowLeast.height() << "\n";
    window.close();
    if (faulty > 0)
        out << faulty << " sheets with layout faults\n";
    return written == int(sheets.size()) && faulty == 0 ? 0 : 1;
}
