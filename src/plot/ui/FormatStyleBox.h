// The number-format box of an axis: its menu names the formats in full
// ("Automatic", "Fixed decimal", "Exponential"); the closed box shows the
// chosen one's letter, beside the box of its digits.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace kov {

class TFormatStyleBox : public QComboBox {
 public:
  explicit TFormatStyleBox(QWidget* parent) : QComboBox(parent) {
    addItems({QStringLiteral("Automatic"), QStringLiteral("Fixed decimal"), QStringLiteral("Exponential")});
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 8);
  }
  // "A", "F" or "E": what the closed box shows.
  QString Letter() const { return currentIndex() == 2 ? QStringLiteral("E") : currentIndex() == 1 ? QStringLiteral("F") : QStringLiteral("A"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = Letter();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

}  // namespace kov
