#pragma once

#include "pages/core/ds3_status.h"

#include <QtWidgets/QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orvik {
class TKeptItem;
}

namespace orvik::pages {

class TPageHost;

// The DS3 network adapter's page (tree type 5): the two modes, stream rates and lock states. While
// the page shows an online node its timer polls the status every 2 s; the poll's exchange runs off
// the GUI thread, so the window never waits for it.
class TDs3Page : public QWidget {
    Q_OBJECT

public:
    TDs3Page(TPageHost &host, QWidget *parent = nullptr);
    ~TDs3Page() override;

    void BitBtn25Click(); // Refresh: modes, locks and rates; the poll starts again on a reply only
    void BitBtn26Click(); // Confirm: sets the two modes; the poll starts again either way
    void Timer1Timer();   // one poll: locks and rates, the modes left alone
    void tabDs3Hide();    // the poll stops

    QTimer *Timer1 = nullptr; // 2000 ms
    QComboBox *ComboBox11 = nullptr; // DS3 to ASI mode
    QComboBox *ComboBox12 = nullptr; // ASI to DS3 mode
    QLineEdit *Edit79 = nullptr;     // DS3 to ASI lock
    QLineEdit *Edit80 = nullptr;     // ASI to DS3 lock
    QLineEdit *Edit81 = nullptr;     // DS3 to ASI rate
    QLineEdit *Edit82 = nullptr;     // ASI to DS3 rate
    QPushButton *BitBtn25 = nullptr;
    QPushButton *BitBtn26 = nullptr;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showStatus(const std::optional<Ds3Status> &status);

    TPageHost &m_host;
    // The two modes Confirm sends: read from the selected node (the operator may change them then).
    TKeptItem *m_modes = nullptr;
    // The modes as read: a list showing no item (a mode past its items) sends its mode read.
    std::uint8_t m_ds3ToAsiRead = 0;
    std::uint8_t m_asiToDs3Read = 0;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
};

} // namespace orvik::pages
