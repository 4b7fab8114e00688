#pragma once

#include "pages/core/qpsk_to_qam_blocks.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QWidget>

#include <array>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik::pages {

class TPageHost;

// The QPSK-to-QAM adapter's page (tree type 6): tuner, input and QAM output parameters, and the
// programs of the input stream with a check box each for the ones that go to the output.
class TQpskToQamPage : public QWidget, public TShowsUnit {
    Q_OBJECT

public:
    TQpskToQamPage(TPageHost &host, QWidget *parent = nullptr);

    // The node selected in the tree, whose device the page shows.
    TShownUnit ShownUnit() const override;

    // The shell's selection: forget the last list, then refresh.
    void ResetProgramState();
    void RefreshQpskToQamTab();
    void BitBtn36Click(); // Refresh: programs, parameters, selection
    void BitBtn38Click(); // Parse Prg
    void BitBtn40Click(); // Confirm: parameters, then selection, then the selection read back

    // Each returns whether the device answered.
    bool ReadQpskToQamPrograms();
    bool ReadQpskToQamParams();
    bool ReadQpskToQamSelection();

    const QpskToQamParams &Params() const { return m_params; }
    const std::array<std::uint8_t, kQpskToQamSelectionSize> &Selection() const { return m_selection; }
    int ProgramCount() const { return m_programCount; }
    QTreeWidgetItem *Root() const { return m_root; }

    QComboBox *ComboBox13 = nullptr; // QAM mode
    QComboBox *ComboBox14 = nullptr; // input mode
    std::array<QLineEdit *, 5> Edits{}; // Edit83 .. Edit87
    QRadioButton *RadioButton65 = nullptr; // frequency reverse "Yes"
    QRadioButton *RadioButton66 = nullptr; // "No"
    QTreeWidget *TreeView5 = nullptr;
    QPushButton *BitBtn36 = nullptr;
    QPushButton *BitBtn38 = nullptr;
    QPushButton *BitBtn40 = nullptr;

    // Confirm's wait before it reads the selection back.
    static constexpr int kConfirmReadBackMs = 1000;

private:
    // What one job of the page's reads brought.
    struct Reads
    {
        QpskToQamListResult list;
        bool paramsAsked = false;
        std::optional<QpskToQamParams> params;
        bool selectionAsked = false;
        std::optional<std::array<std::uint8_t, kQpskToQamSelectionSize>> selection;
    };
    // The program list (read with `command`, each datagram waiting up to `timeoutMs`), then, unless
    // `parse`, the parameters, then the selection, each waiting for its answer: one job whose work
    // holds only the address. A list without a reply ends it where `stopWithoutList`; a parse ends
    // at a list without programs, the parameters' read at no block. Nothing unless the job is Done.
    std::optional<Reads> readJob(std::uint8_t command, int timeoutMs, bool parse, bool stopWithoutList);
    // Each takes what a read brought, as the Read functions do; whether the device answered.
    bool takePrograms(const QpskToQamListResult &list);
    bool takeParams(const std::optional<QpskToQamParams> &params);
    bool takeSelection(const std::optional<std::array<std::uint8_t, kQpskToQamSelectionSize>> &selection,
                       const QString &ip, int port);

    void resetControls();
    void clearPrograms();
    void listPrograms(const QByteArray &assembled);
    void editExit(int index);
    void itemChanged(QTreeWidgetItem *item);
    QLineEdit *edit(int number) const { return Edits[std::size_t(number - 83)]; }

    TPageHost &m_host;
    QpskToQamParams m_params;
    std::array<std::uint8_t, kQpskToQamSelectionSize> m_selection{};
    // Where the parameters and the selection of the listed programs were read: Confirm sends them
    // only to that node (the parameter bytes no edit shows go back as read).
    TKeptItem *m_paramsFrom = nullptr;
    TKeptItem *m_selectionFrom = nullptr;
    // The texts the read put in the edits: an edit still showing its text sends the value read, in
    // its range or not.
    std::array<QString, 5> m_shownTexts{};
    int m_programCount = 0;
    int m_listStatus = 0;
    bool m_checkBoxes = false;
    bool m_filling = false;
    QTreeWidgetItem *m_root = nullptr;
};

} // namespace orvik::pages
