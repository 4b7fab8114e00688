#pragma once

#include <QtCore/QString>

#include <cstdint>

namespace orvik {

// The outside table editor, a shared library that lies beside the program and is opened by its
// absolute path (never through the loader's search path). Its one entry is the plain C function
//   void ShowTessaly(uint32_t ip_network_order, int kind);
// which opens the editor for a device and returns when the editor closes.
class TessalyLibrary
{
public:
    using ShowTessalyFunction = void (*)(std::uint32_t ipNetworkOrder, int kind);

    TessalyLibrary() = default;
    ~TessalyLibrary();
    TessalyLibrary(const TessalyLibrary &) = delete;
    TessalyLibrary &operator=(const TessalyLibrary &) = delete;

    // <folder of the running program>/libTessaly.so
    static QString defaultPath();
    static QString entryName() { return QStringLiteral("ShowTessaly"); }

    // Opens the library and binds its entry; on failure the library stays closed and
    // errorText() tells which file was looked for and what went wrong.
    bool load(const QString &absolutePath);
    void unload();

    bool isLoaded() const { return m_show != nullptr; }
    QString path() const { return m_path; }
    QString errorText() const { return m_error; }

    // The address as the device sees it on the wire (first octet first in memory).
    void show(std::uint32_t ipNetworkOrder, int kind) const;

private:
    void *m_handle = nullptr;
    ShowTessalyFunction m_show = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace orvik
