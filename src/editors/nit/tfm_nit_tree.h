#pragma once

#include <QtWidgets/QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidgetItem;

namespace orvik {

class TNitTreeView;

// The program's one NIT tree view, created by TfmNitTree::CreateTreeView.
extern TNitTreeView *g_NitTreeView;

// The NIT tree editor of the first-generation QAM modulator: reads the NIT the device inserts
// (Get, 'G' 'D' 0x09 in parts) or the NIT sections it found in its input (Parse, 0x07), edits
// it field by field, and writes it back as TS packets in parts of 1000 bytes (Set, 0x08).
class TfmNitTree : public QWidget {
    Q_OBJECT
public:
    explicit TfmNitTree(QWidget *parent = nullptr);
    ~TfmNitTree() override;

    void CreateTreeView();
    void setDeviceIp(const QString &ip) { m_deviceIp = ip.left(16); }
    QString deviceIp() const { return m_deviceIp; }
    TNitTreeView *treeView() const { return m_tree; }

    QWidget *Panel6;
    QLabel *lblDescriptor_tag;
    QLineEdit *edtDescriptor_tag;
    QLabel *lblValue;
    QLineEdit *edtValue;
    QPushButton *btnPost;
    QPushButton *btnGet;
    QPushButton *btnSet;
    QPushButton *btnParse;
    QMenu *pmNit;
    QMenu *pmiAddDesc;
    QAction *pmiNetwork_name_descriptor;
    QAction *pmiSatellite_delivery_system_descriptor;
    QAction *pmiCable_delivery_system_descriptor;
    QAction *pmiOtherDescriptor;
    QAction *pmiAddTransport_stream;
    QAction *pmiDel;

    static constexpr int kPartBytes = 1000;
    static constexpr int kMaxCollected = 262144;
    static constexpr int kLastSection = 9; // Parse asks for sections 0 to 9

public slots:
    void btnGetClick();
    void btnSetClick();
    void btnParseClick();
    void btnPostClick();
    void TreeChanged(QTreeWidgetItem *current);
    // Enables the menu commands for the selected node (what a right click does before the menu opens).
    void updateMenu();

private:
    void addDescriptor(int which);
    void addTransportStream();
    void deleteSelected();
    void message(const QString &text);

    TNitTreeView *m_tree = nullptr;
    QString m_deviceIp;
};

} // namespace orvik
