#pragma once

#include <QtWidgets/QFrame>

class QLabel;

namespace orvik {

// The ASI input of a receiver channel: nothing to set, only the label "ASI".
class TfmAsi : public QFrame
{
    Q_OBJECT

public:
    explicit TfmAsi(QWidget *parent = nullptr);
    void InitTexts() {}

    QLabel *lblAsi = nullptr;
};

} // namespace orvik
