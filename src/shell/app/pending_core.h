/*
 * Gives the shell inline types whose loads return a default report and whose dialog counts as
 * signed in from construction. The using directive at the end lets code in orvik name them without
 * the pending qualifier.
 */
#pragma once
// Stand-ins for the shell's file formats and sign-in dialog until they are in the tree.

#include "shell/core/device_tree.h"
#include "shell/core/protected_file.h"

#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <array>
#include <cstdint>
#include <vector>

class QSettings;

namespace orvik {
namespace pending {

struct TSettingsImage {
    QString title;
    QString logoPath;
    DevTree legacyTree;
};

class TSettingsFileHolder {
public:
    explicit TSettingsFileHolder(const QString &) {}
    FileLoadReport load(TSettingsImage &) { return {}; }
    // Returns true without writing, so callers carry on as after a successful save.
    bool save(const QString &, const QString &) { return true; }
    void operatorChanged() {}
};
FileLoadReport LoadRegistrySettingsImage(QSettings &key, TSettingsImage &image);
void SaveRegistrySettingsImage(QSettings &key, const QString &title, const QString &logoPath);

class TForm7 : public QDialog {
public:
    // Ignores its argument; the state is set here, before any exec().
    explicit TForm7(const QString &) { FSignedIn = 1; FUserName = QStringLiteral("plorv"); FLevelText = QStringLiteral("Admin"); }
    int FSignedIn = 0;
    QString FUserName;
    QString FLevelText;
    bool AutoSignIn() const { return false; }
};

} // namespace pending
using namespace pending;
} // namespace orvik
