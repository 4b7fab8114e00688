#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

class QLibrary;

namespace orvik {

// Entry points of the maker's outside libraries, plain C functions:
//   table editors (Tessaly, libVarrow): void ShowTessaly(uint32_t address, int kind)
//   precorrection dialog (dllBrisket):  void Show_NonLinear_Linear_V1_Dlg(unsigned mode,
//       uint32_t address, unsigned port, unsigned char type, unsigned char b, unsigned char c)
// The address is the device's IPv4 address in network order.
extern "C" {
using ShowTessalyEntry = void (*)(quint32 address, int kind);
using ShowPrecorrectionEntry = void (*)(unsigned mode, quint32 address, unsigned port, unsigned char type,
                                        unsigned char b, unsigned char c);
}

// Loads the outside libraries on first use, only by absolute path from one folder (the program's
// own), and calls their entries. A library "Stem" is the file lib<Stem>.so; a stem that already
// begins with "lib" keeps it (libVarrow.so). A handle is kept once a load succeeded; a missing
// library or entry does nothing, is tried again on the next use, and is written to the log once.
class OutsideLibraries
{
public:
    // folder empty: the folder of the program file.
    explicit OutsideLibraries(const QString &folder = QString());
    ~OutsideLibraries();
    OutsideLibraries(const OutsideLibraries &) = delete;
    OutsideLibraries &operator=(const OutsideLibraries &) = delete;

    static OutsideLibraries &instance();

    static QString libraryFileName(const QString &stem);

    // Each returns true when the entry was found and called.
    // The PSI/SI table editor (Halvard is loaded just before Tessaly while Tessaly is not loaded).
    bool showTableEditor(const QString &ipText, int kind);
    // The ISDB table editor.
    bool showIsdbTableEditor(const QString &ipText, int kind);
    // The precorrection dialog; port is cut to its low 16 bits, type, b and c to 8 bits.
    bool showPrecorrectionDialog(unsigned mode, const QString &ipText, int port, int type, int b, int c);

private:
    struct Library;

    QFunctionPointer resolve(Library &library);
    bool load(Library &library);
    void reportOnce(const QString &message);
    QString pathOf(const QString &stem) const;

    QString m_folder;
    std::unique_ptr<Library> m_tableEditor;
    std::unique_ptr<Library> m_isdbEditor;
    std::unique_ptr<Library> m_precorrection;
    QSet<QString> m_reported;
};

// The program's loaders, under the names the panels use.
void ShowTableEditor(const QString &ipText, int kind);
void ShowIsdbTableEditor(const QString &ipText, int kind);
void ShowPrecorrectionDialog(unsigned mode, const QString &ipText, int port, int type, int b, int c);
// The "NonLinear DPD" buttons: mode 0, b and c 0.
void ShowNonLinearPrecorrection(const QString &ipText, int port, int type);
// The "Linear DPD" buttons: mode 1.
void ShowLinearPrecorrection(const QString &ipText, int port, int type, int b, int c);

} // namespace orvik
