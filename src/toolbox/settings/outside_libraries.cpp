/*
 * Opens dialogs that live in separately supplied shared libraries, loading each library when its
 * dialog is first asked for. A show method calls resolve, which calls load, then casts the entry
 * to its function type and passes it the converted address. Loaded handles are reused by later
 * calls, and a missing library or entry makes the method return false after a warning. The free
 * functions at the end forward to the one shared instance and drop that result.
 */
#include "toolbox/settings/outside_libraries.h"

#include "toolbox/settings/conversions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QLoggingCategory>

namespace orvik {

namespace {

Q_LOGGING_CATEGORY(lcOutside, "orvik.outside")

const QString kHalvard = QStringLiteral("Halvard");

} // namespace

// One library with the single entry looked up in it; an empty handle means that it is not loaded
// yet.
struct OutsideLibraries::Library
{
    QString stem;
    const char *entryName;
    std::unique_ptr<QLibrary> handle; // set once a load succeeded
};

OutsideLibraries::OutsideLibraries(const QString &folder)
    : m_folder(folder)
    , m_tableEditor(std::make_unique<Library>(Library{QStringLiteral("Tessaly"), "ShowTessaly", nullptr}))
    , m_isdbEditor(std::make_unique<Library>(Library{QStringLiteral("libVarrow"), "ShowTessaly", nullptr}))
    , m_precorrection(
          std::make_unique<Library>(Library{QStringLiteral("dllBrisket"), "Show_NonLinear_Linear_V1_Dlg", nullptr}))
{
}

// The libraries stay loaded until the process ends: their code may still run in windows they opened.
OutsideLibraries::~OutsideLibraries() = default;

OutsideLibraries &OutsideLibraries::instance()
{
    static OutsideLibraries libraries;
    return libraries;
}

QString OutsideLibraries::libraryFileName(const QString &stem)
{
    // "Tessaly" becomes "libTessaly.so", while "libVarrow" keeps its prefix and becomes
    // "libVarrow.so".
    const QString base = stem.startsWith(QLatin1String("lib")) ? stem : QStringLiteral("lib") + stem;
    return base + QStringLiteral(".so");
}

QString OutsideLibraries::pathOf(const QString &stem) const
{
    // An empty folder means the directory of the running application.
    const QString folder = m_folder.isEmpty() ? QCoreApplication::applicationDirPath() : m_folder;
    return QDir(folder).absoluteFilePath(libraryFileName(stem));
}

void OutsideLibraries::reportOnce(const QString &message)
{
    // Compares the whole text, so repeated attempts log the same failure once but a different
    // error is still logged.
    if (m_reported.contains(message))
        return;
    m_reported.insert(message);
    qCWarning(lcOutside).noquote() << message;
}

bool OutsideLibraries::load(Library &library)
{
    if (library.handle)
        return true;
    auto handle = std::make_unique<QLibrary>(pathOf(library.stem));
    if (!handle->load()) {
        reportOnce(QStringLiteral("Outside library %1 not loaded: %2").arg(handle->fileName(), handle->errorString()));
        return false;
    }
    // Stored only after success, so a failed load is tried again on the next call.
    library.handle = std::move(handle);
    return true;
}

QFunctionPointer OutsideLibraries::resolve(Library &library)
{
    if (!load(library))
        return nullptr;
    // Looked up afresh on each call; only the library handle is kept.
    const QFunctionPointer entry = library.handle->resolve(library.entryName);
    if (!entry) {
        reportOnce(QStringLiteral("Outside library %1 has no entry %2")
                       .arg(library.handle->fileName(), QLatin1String(library.entryName)));
        return nullptr;
    }
    return entry;
}

bool OutsideLibraries::showTableEditor(const QString &ipText, int kind)
{
    if (!m_tableEditor->handle) {
        // The table editor needs its companion library loaded first; that handle is not kept.
        QLibrary companion(pathOf(kHalvard));
        if (!companion.load())
            reportOnce(QStringLiteral("Outside library %1 not loaded: %2")
                           .arg(companion.fileName(), companion.errorString()));
    }
    // The cast is unchecked: ShowTessalyEntry must match the signature and calling convention the
    // library exports.
    const auto entry = reinterpret_cast<ShowTessalyEntry>(resolve(*m_tableEditor));
    if (!entry)
        return false;
    entry(ParseDottedIp(ipText), kind);
    return true;
}

bool OutsideLibraries::showIsdbTableEditor(const QString &ipText, int kind)
{
    const auto entry = reinterpret_cast<ShowTessalyEntry>(resolve(*m_isdbEditor));
    if (!entry)
        return false;
    entry(ParseDottedIp(ipText), kind);
    return true;
}

bool OutsideLibraries::showPrecorrectionDialog(unsigned mode, const QString &ipText, int port, int type, int b, int c)
{
    const auto entry = reinterpret_cast<ShowPrecorrectionEntry>(resolve(*m_precorrection));
    if (!entry)
        return false;
    // The port keeps its low 16 bits and the last three values their low 8, so a type of 300
    // arrives as 44.
    entry(mode, ParseDottedIp(ipText), static_cast<unsigned>(port) & 0xFFFFu, static_cast<unsigned char>(type),
          static_cast<unsigned char>(b), static_cast<unsigned char>(c));
    return true;
}

void ShowTableEditor(const QString &ipText, int kind)
{
    OutsideLibraries::instance().showTableEditor(ipText, kind);
}

void ShowIsdbTableEditor(const QString &ipText, int kind)
{
    OutsideLibraries::instance().showIsdbTableEditor(ipText, kind);
}

void ShowPrecorrectionDialog(unsigned mode, const QString &ipText, int port, int type, int b, int c)
{
    OutsideLibraries::instance().showPrecorrectionDialog(mode, ipText, port, type, b, c);
}

void ShowNonLinearPrecorrection(const QString &ipText, int port, int type)
{
    // Mode 0 selects the non-linear dialog, with zeros for the two values that only the linear one
    // is given.
    ShowPrecorrectionDialog(0, ipText, port, type, 0, 0);
}

void ShowLinearPrecorrection(const QString &ipText, int port, int type, int b, int c)
{
    ShowPrecorrectionDialog(1, ipText, port, type, b, c);
}

} // namespace orvik
