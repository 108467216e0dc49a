// The main window's institution grid (`DBGrid1`): a table view that
// publishes the framework grid's colour properties of its fixed row,
// "FixedColor" and the colour of its "TitleFont", which the skinning reads
// and writes by name. While they differ from the grid's own colours the
// column titles are painted in them; set back to the own ones, the grid
// paints as Qt does.
#pragma once

#include <QColor>
#include <QTableView>

namespace kelmo {

// The title font object: only its colour.
class DataGridFont : public QObject {
  Q_OBJECT
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
 public:
  explicit DataGridFont(QObject* parent) : QObject(parent) {}
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);

 signals:
  void Changed();

 private:
  friend class DataGrid;
  QColor color_;
};

class DataGrid : public QTableView {
  Q_OBJECT
  Q_PROPERTY(QColor FixedColor READ FixedColor WRITE SetFixedColor)
  Q_PROPERTY(QObject* TitleFont READ TitleFont)
 public:
  explicit DataGrid(QWidget* parent = nullptr);

  QColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(const QColor& color);
  QObject* TitleFont() const { return titleFont_; }
  // The titles are painted in the colours set: one of them is not the
  // grid's own.
  bool ColouredTitles() const;
  QColor TitleColor() const { return titleFont_->Color(); }

 private:
  void Repaint();

  QColor fixedColor_;
  QColor ownFixedColor_, ownTitleColor_;
  DataGridFont* titleFont_;
};

}  // namespace kelmo
