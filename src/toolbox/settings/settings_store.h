#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace orvik {

// The program's settings: an INI file in the user's configuration folder (organisation "quarn",
// application "orvik"). Each setting has one typed getter that holds its key and its default;
// a getter creates a missing value with its default, as the program always has. A setter skips a
// write that changes nothing; every write emits changed(), except inside batch(), which emits it
// once at the end when anything changed.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr int kDefaultAttLo = 0;
    static constexpr int kDefaultAttHi = 16;

    // The user's settings file.
    explicit SettingsStore(QObject *parent = nullptr);
    // A settings file of the caller's choosing (INI format).
    explicit SettingsStore(const QString &iniFile, QObject *parent = nullptr);
    ~SettingsStore() override;

    // The store of the program (the user's settings file).
    static SettingsStore &instance();

    // Integer values named by the caller ("DecoderFrame59", "TimeOut121", ...): a missing value is
    // created as 10000. A stored value that is not an integer is left as it is, reported once in
    // the log, and read as 10000.
    int readRegInt(const QString &name);
    void writeRegInt(const QString &name, int value);
    bool contains(const QString &name) const;

    // Read the settings image from the value Info instead of Info.bin (created false).
    bool isRegistrySave();
    void setIsRegistrySave(bool on);

    // List-read time-outs in milliseconds (each created as 10000).
    int twoOutMuxTimeout();            // g_2outmux_timeout
    void setTwoOutMuxTimeout(int ms);
    int twoOutTextMuxTimeout();        // g_2outtextmux_timeout
    void setTwoOutTextMuxTimeout(int ms);
    int scramblerParseTimeout();       // g_ScramblerParseTimeout
    void setScramblerParseTimeout(int ms);
    int fourOutMuxTimeout();           // g_4outmux_timeout
    void setFourOutMuxTimeout(int ms);
    int transMuxTimeout();             // g_TransMux_Timeout
    void setTransMuxTimeout(int ms);
    int decoderFrame59Timeout();       // DecoderFrame59, the IP gateway panels' request time-out
    void setDecoderFrame59Timeout(int ms);

    // The code page of the texts devices store (program, provider and network names ...), an iconv
    // name; created as "GB18030".
    QString deviceTextCodec();
    void setDeviceTextCodec(const QString &name);

    // Creates every missing value of the main settings with its default (IsRegistrySave false,
    // the five list time-outs 10000); Info is not created here.
    void createMissingDefaults();

    // The binary settings image Info; nullopt when there is none.
    std::optional<QByteArray> info() const;
    void setInfo(const QByteArray &image);

    // The analog modulator's attenuation limits (AnalogModulator/AttLo created 0, AttHi 16).
    int analogModulatorAttLo();
    void setAnalogModulatorAttLo(int value);
    int analogModulatorAttHi();
    void setAnalogModulatorAttHi(int value);

    // Runs edits with change notices held back; changed() follows once when anything changed.
    template<typename Edits>
    void batch(Edits &&edits)
    {
        beginBatch();
        edits();
        endBatch();
    }

Q_SIGNALS:
    void changed();

private:
    int readInt(const QString &name, int defaultValue);
    bool readBool(const QString &name, bool defaultValue);
    // Writes a value unless it is already stored; true when it wrote.
    bool store(const QString &key, const QVariant &value);
    void noteChange();
    void beginBatch();
    void endBatch();
    QSettings &settings() const;

    std::unique_ptr<QSettings> m_settings;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
    QSet<QString> m_reportedBadKeys;
};

// The program store's integers, under the names the panels use.
int ReadRegInt(const QString &name);
void WriteRegInt(const QString &name, int value);

} // namespace orvik
