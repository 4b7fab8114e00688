#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QScrollBar;

namespace orvik {

// A horizontal scroll bar with its minimum and maximum shown as labels at either side and a value
// edit after them (picture and audio levels): lblMin | bar | lblMax | Edit. The control fills its
// parent (panels give each one a placeholder of its own). The edit shows the bar's position; a
// decimal number typed into it moves the bar when Enter is pressed or the edit is left. Text that
// is not a whole number raises ConversionError there (shown by the application's handler) and the
// position stays. In a layout it keeps one row's height and takes the width it is given.
class TExtrScrollBar : public QWidget
{
    Q_OBJECT

public:
    explicit TExtrScrollBar(QWidget *parent = nullptr);

    int GetMin() const;
    int GetMax() const;
    int GetPosition() const;
    void SetMin(int value);
    void SetMax(int value);
    // Moves the bar (clamped to its limits) and shows the resulting position in the edit.
    void SetPosition(int value);

    // Takes the parent's size and lays the children out.
    void AdjustBounds();

    // Room for both limits, a short bar and the edit at its own least size: a layout that holds the
    // control gives it that much, and one row's height.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    QScrollBar *scrollBar() const { return m_bar; }
    QLineEdit *edit() const { return m_edit; }
    QLabel *minLabel() const { return m_lblMin; }
    QLabel *maxLabel() const { return m_lblMax; }

signals:
    // After every change of the bar's position.
    void changed();
    // The bar's scroll action (QAbstractSlider::SliderAction) and its slider position.
    void scrolled(int action, int position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();
    int editWidth() const;
    QSize sizeWithBar(int barWidth, int rowHeight) const;
    void showPosition();
    void takeEditText();

    QScrollBar *m_bar;
    QLineEdit *m_edit;
    QLabel *m_lblMin;
    QLabel *m_lblMax;
};

} // namespace orvik
