#pragma once

#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/kept_item.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace orvik {

class RadioGroup;
class TfmNitTree;
class TfmProgram_order;
class TfmQamNIT;
class TTypedNit;

// The frame of the first-generation QAM modulator (device-tree type 3), living inline in the main
// window's QAM tab. It keeps the device's 22-byte parameter block, reads it (Refresh) and writes it
// (Set), shows the output rate every second while the parameters page shows, manages the device's
// PID filter, sends a cable NIT and keeps the block in a local settings file. Every request goes to
// the device IP the main window hands over and to the port of the node selected in the tree.
class TfmQam : public QWidget
{
    Q_OBJECT

public:
    explicit TfmQam(QWidget *parent = nullptr);
    ~TfmQam() override;

    // Captions (the main window calls it when it is shown).
    void Init();
    // At most 16 characters; the NIT tree and the program-order frame are given the same address.
    void SetDeviceIp(const QString &ip);
    QString DeviceIp() const { return m_deviceIp; }
    // Refresh: reads the block; a read without a whole block changes nothing.
    void BitBtn34Click();
    // The QAM tab is shown (parameters page made current, poll on) or hidden (poll off).
    void StartMonitor();
    void StopMonitor();
    // Local Save and Load. Save writes the magic and the block Set would send; Load replays a file
    // that is exactly such a file to the device and reads the block back. False when nothing was
    // written or sent (the reason has been shown, except for a file whose magic is not ours).
    bool SaveConfigFile(const QString &fileName);
    bool LoadConfigFile(const QString &fileName);

    const QByteArray &KeptBlock() const { return m_kept; }
    const std::vector<int> &FilteredPids() const { return m_filteredPids; }
    bool PollRunning() const;

    QTabWidget *PageControl9 = nullptr;
    QWidget *tabParameters = nullptr;
    QWidget *tabNitParameters = nullptr;
    QWidget *tabPidFilter = nullptr;
    QWidget *tabNitParse = nullptr;
    QWidget *tabProgramOrder = nullptr;
    QLineEdit *Edit41 = nullptr; // symbol rate
    QLineEdit *Edit42 = nullptr; // RF attenuation
    QLineEdit *Edit43 = nullptr; // frequency
    QComboBox *ComboBox1 = nullptr;  // QAM mode
    QComboBox *ComboBox2 = nullptr;  // input
    QComboBox *ComboBox15 = nullptr; // loop-out
    QRadioButton *RadioButton61 = nullptr; // NIT insertion: Enable
    QRadioButton *RadioButton62 = nullptr; // Disable
    QRadioButton *RadioButton63 = nullptr; // spectrum inversion: Yes
    QRadioButton *RadioButton64 = nullptr; // No
    RadioGroup *rgEncodeMode = nullptr;
    QCheckBox *cbPatIns = nullptr;
    QCheckBox *cbPmtIns = nullptr;
    QCheckBox *cbSdtIns = nullptr;
    QPushButton *BitBtn34 = nullptr; // Refresh
    QPushButton *BitBtn35 = nullptr; // Set
    QLineEdit *Edit92 = nullptr;     // rate
    QLineEdit *Edit93 = nullptr;     // maximum rate
    QPushButton *btnSiEdit = nullptr;
    QPushButton *btnGetOrgSdt = nullptr;
    TfmQamNIT *fmQamNIT1 = nullptr;
    QTreeWidget *ListView6 = nullptr;
    QPushButton *BitBtn42 = nullptr; // Get PID
    QPushButton *BitBtn43 = nullptr; // PID Filter
    QPushButton *BitBtn44 = nullptr; // Select PID
    QPushButton *BitBtn20 = nullptr; // Clear PID
    QLabel *Label58 = nullptr;
    TfmNitTree *fmNitTree1 = nullptr;
    TfmProgram_order *fmProgram_order1 = nullptr;
    QTimer *Timer1 = nullptr;

    // A PID row's mark (the list's first column carries it as a check state).
    static bool RowMarked(const QTreeWidget *list, int row);

private:
    QWidget *buildParametersPage();
    QWidget *buildPidFilterPage();
    void showKept();
    bool complete() const;
    bool editsPass() const;
    void checkEdit(QLineEdit *edit);
    // The block Set sends, or nothing (the reason shown).
    std::optional<QByteArray> buildSetBlock();
    void BitBtn35Click();
    void Timer1Timer();
    void applyRate(double mbps);
    void updateTimer();
    void BitBtn42Click();
    void BitBtn44Click();
    void BitBtn20Click();
    void BitBtn43Click();
    void ListView6Click();
    void addPidRow(int pid, bool marked);
    void declareControls();
    void guardNitTree();
    void guardNit();
    TUnitPart boundNode() const;
    void sendNit();
    void btnGetOrgSdtClick();
    int port() const;

    TBlockBinder m_binder;
    QString m_deviceIp;
    QByteArray m_kept;
    TKeptItem *m_read = nullptr; // m_kept came from the bound node
    // The PID list shown (and the PIDs last filtered) came from the bound node's Get PID.
    TKeptItem *m_pids = nullptr;
    // The NIT tree shown came from the bound node (the program-order frame keeps its own record).
    TKeptItem *m_nitTree = nullptr;
    // The NIT the operator composed (typed, or loaded from a file) while this node was selected.
    TTypedNit *m_nit = nullptr;
    std::vector<int> m_filteredPids;
    float m_maxRate = 0;
    bool m_monitorOn = false;
    std::shared_ptr<bool> m_pollBusy;
};

} // namespace orvik
