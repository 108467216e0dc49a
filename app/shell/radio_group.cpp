// Radio groups by item index.
#include "radio_group.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "winshim/window.h"

namespace kelmo {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent) {
  // Skinned as the framework's radio group.
  winshim::SetClassRole(this, QStringLiteral("TRadioGroup"));
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items.at(i), this);
    // Each button's id is its item index, so checkedId, button(index) and idClicked all use the
    // same indices as the items.
    buttons_.addButton(button, i);
    layout->addWidget(button);
  }
  connect(&buttons_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

int RadioGroup::itemIndex() const {
  // -1 while no button is checked, as right after creation.
  return buttons_.checkedId();
}

void RadioGroup::setItemIndex(int index) {
  // An index with no button, such as -1, leaves the current check as it is; the group is exclusive
  // by default, so checking one button unchecks the others.
  if (QAbstractButton* button = buttons_.button(index)) button->setChecked(true);
}

int RadioGroup::count() const {
  return static_cast<int>(buttons_.buttons().size());
}

}  // namespace kelmo
