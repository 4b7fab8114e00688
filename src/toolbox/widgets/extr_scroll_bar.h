#pragma once

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollBar;

namespace orvik {

// A horizontal scroll bar with its minimum and maximum shown as labels at either side and a value
// edit after them (picture and audio levels): lblMin | bar | lblMax | Edit. The control fills its
// parent (panels give each one a placeholder of its own). The edit shows the bar's position; a
// decimal number typed into it moves the bar when Enter is pressed or the edit is left. Text that
// is not a whole number raises ConversionError there (shown by the application's handler) and the
// position stays. A value shown from a device past the bar's limits stays the control's value (the
// edit shows it, the bar stands at its nearest limit) until the operator moves the bar or types. In a layout it keeps one row's height and takes the width it is given.
class TExtrScrollBar : public QWidget
{
    Q_OBJECT

public:
    explicit TExtrScrollBar(QWidget *parent = nullptr);

    int GetMin() const;
    int GetMax() const;
    // The value the control stands for: the value last shown (SetPosition) until the operator moves
    // the bar or types another number into the edit, whatever limits the bar has now or had then;
    // after that the bar's position. A value read and not moved goes back as read.
    int GetPosition() const;
    // Whether the operator moved the bar (or typed into its edit) since the last SetPosition.
    bool movedByOperator() const { return !m_shown.has_value(); }
    // New limits. A value shown and not moved stays the control's value: the bar moves to it as
    // far as the new limits let it, and the edit keeps showing it.
    void SetMin(int value);
    void SetMax(int value);
    // Shows a value (read from a device, or the panel's own): the bar stands as near to it as its
    // limits let it and the edit shows the value itself; GetPosition gives it back until the
    // operator moves the bar.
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
    // The bar's scroll action (QAbstractSlider::SliderAction) and its slider position, for an
    // action that moves the bar (one at the limit it goes to is none).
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
    std::optional<int> m_shown; // the value shown and not moved by the operator
};

} // namespace orvik
