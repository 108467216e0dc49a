// The institution grid's fixed-row colours.
#include "data_grid.h"

#include <QHeaderView>
#include <QPainter>

namespace kelmo {

namespace {

// The column titles, in the grid's colours while it has its own set.
class DataGridHeader : public QHeaderView {
 public:
  // The header is parented to the grid; `grid_` only points at it and does not own it.
  explicit DataGridHeader(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    // Returns to Qt's own painting as soon as both colours are back to the grid's own.
    if (!grid_->ColouredTitles()) {
      QHeaderView::paintSection(painter, rect, logicalIndex);
      return;
    }
    painter->save();
    painter->fillRect(rect, grid_->FixedColor());
    // The fixed cells' lines: right and bottom, in the text's colour.
    painter->setPen(grid_->TitleColor());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // Without a model the titles are drawn empty.
    const QVariant text = model() ? model()->headerData(logicalIndex, orientation()) : QVariant();
    // Insets the text 3 pixels on each side so it does not touch the drawn lines.
    painter->drawText(rect.adjusted(3, 0, -3, 0), int(defaultAlignment()), text.toString());
    painter->restore();
  }

 private:
  DataGrid* grid_;
};

}  // namespace

void DataGridFont::SetColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit Changed();
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), titleFont_(new DataGridFont(this)) {
  setHorizontalHeader(new DataGridHeader(this));
  const QPalette own = horizontalHeader()->palette();
  // The own colours come from the header's palette at construction, and ColouredTitles compares
  // against them. The title colour is set directly, through the friend access, so no Changed
  // signal fires while the grid is being built.
  ownFixedColor_ = fixedColor_ = own.color(QPalette::Button);
  ownTitleColor_ = titleFont_->color_ = own.color(QPalette::ButtonText);
  // A new title colour repaints the titles, just as SetFixedColor does.
  connect(titleFont_, &DataGridFont::Changed, this, [this] { Repaint(); });
}

void DataGrid::SetFixedColor(const QColor& color) {
  if (fixedColor_ == color) return;
  fixedColor_ = color;
  Repaint();
}

bool DataGrid::ColouredTitles() const {
  return fixedColor_ != ownFixedColor_ || titleFont_->Color() != ownTitleColor_;
}

void DataGrid::Repaint() {
  // Only the header's viewport is updated, since only the titles use these colours.
  horizontalHeader()->viewport()->update();
}

}  // namespace kelmo
