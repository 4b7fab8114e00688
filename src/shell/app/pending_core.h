#pragma once
// Stand-ins for the shell's file formats and sign-in dialog until they are in the tree.

#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <array>
#include <cstdint>
#include <vector>

class QSettings;

namespace orvik {

struct TDevNodeRecord {
    static constexpr std::uint8_t kFreqPointType = 100;
    std::uint8_t type = 0;
    std::uint16_t subtype = 0;
    std::array<char, 256> name{};
    std::array<char, 16> ipText{};
    std::int32_t port = 0;
    std::int32_t childCount = 0;
    bool operator==(const TDevNodeRecord &) const = default;
    bool isFreqPoint() const { return type == kFreqPointType; }
    QString nameText() const { return QString::fromLocal8Bit(name.data()); }
    QString ipString() const { return QString::fromLatin1(ipText.data()); }
};

inline constexpr int kImageFreqPoint = 0;
inline constexpr int kImageOnline = 47;
inline constexpr int kImageOffline = 48;

struct DevTreeNode {
    TDevNodeRecord record;
    int image = kImageFreqPoint;
    std::vector<DevTreeNode> children;
};
using DevTree = std::vector<DevTreeNode>;

enum class FileState { Ok, Missing, Damaged };
struct FileLoadReport {
    FileState state = FileState::Missing;
    QString message;
    bool damaged() const { return state == FileState::Damaged; }
};

class ProtectedFile {
public:
    enum class WriteResult { Written, Held, Failed };
};

class DeviceTreeFile {
public:
    explicit DeviceTreeFile(const QString &) {}
    FileLoadReport load(DevTree &) { return {}; }
    ProtectedFile::WriteResult save(const DevTree &) { return ProtectedFile::WriteResult::Written; }
    void operatorChanged() {}
};

struct TSettingsImage {
    QString title;
    QString logoPath;
    DevTree legacyTree;
};

class TSettingsFileHolder {
public:
    explicit TSettingsFileHolder(const QString &) {}
    FileLoadReport load(TSettingsImage &) { return {}; }
    bool save(const QString &, const QString &) { return true; }
    void operatorChanged() {}
};
FileLoadReport LoadRegistrySettingsImage(QSettings &key, TSettingsImage &image);
void SaveRegistrySettingsImage(QSettings &key, const QString &title, const QString &logoPath);

class TForm7 : public QDialog {
public:
    explicit TForm7(const QString &) { FSignedIn = 1; FUserName = QStringLiteral("plorv"); FLevelText = QStringLiteral("Admin"); }
    int FSignedIn = 0;
    QString FUserName;
    QString FLevelText;
    bool AutoSignIn() const { return false; }
};

} // namespace orvik
