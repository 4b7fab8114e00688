/*
 * Opens the table editor with dlopen, looks up its one entry and forwards calls to it. The handle
 * and the entry pointer are set together by a successful load and cleared together by unload,
 * which also runs before each new load and on destruction.
 */
#include "launcher/tessaly_library.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <dlfcn.h>

namespace orvik {

namespace {

QString lastLoaderError()
{
    // dlerror also clears the pending error, so the text can be fetched just once.
    const char *text = ::dlerror();
    return text != nullptr ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

TessalyLibrary::~TessalyLibrary()
{
    unload();
}

QString TessalyLibrary::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libTessaly.so"));
}

bool TessalyLibrary::load(const QString &absolutePath)
{
    // Drops an earlier library first, so a failed load never leaves the old entry callable.
    unload();
    m_path = absolutePath;
    m_error.clear();

    // A relative name would be looked up along the loader's search path; only the exact file counts.
    if (!QDir::isAbsolutePath(absolutePath)) {
        m_error = QStringLiteral("The table editor library %1 is not named by an absolute path.").arg(absolutePath);
        return false;
    }

    ::dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of in the middle of a call; RTLD_LOCAL
    // keeps the library's symbols out of later lookups.
    m_handle = ::dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        m_error = QStringLiteral("The table editor library could not be loaded:\n%1\n\n%2")
                      .arg(absolutePath, lastLoaderError());
        return false;
    }

    ::dlerror();
    void *entry = ::dlsym(m_handle, entryName().toLatin1().constData());
    if (entry == nullptr) {
        m_error = QStringLiteral("The table editor library %1 has no entry %2.").arg(absolutePath, entryName());
        unload();
        return false;
    }
    m_show = reinterpret_cast<ShowTessalyFunction>(entry);
    return true;
}

void TessalyLibrary::unload()
{
    // The entry points into the library, so it is cleared before the library closes. Path and
    // error text stay, so load() can still report after calling this.
    m_show = nullptr;
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

void TessalyLibrary::show(std::uint32_t ipNetworkOrder, int kind) const
{
    if (m_show != nullptr)
        m_show(ipNetworkOrder, kind);
}

} // namespace orvik
