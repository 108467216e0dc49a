// Data sources: the link through which one dataset follows another. A
// TDbfDataSource names a master dataset; a detail dataset names the source as
// its MasterSource (dbf_dataset.h), and from then on every move, change,
// opening and closing of the master reaches the detail's master link events.
// Layer: dataset.
//
// Links never form a cycle: "Circular datalinks are not allowed" is raised
// when a source is given a dataset that follows the source already, and when
// a dataset is given a source over itself or over a dataset that follows it.
// A source does not own its dataset, nor a dataset its source: whichever is
// destroyed first leaves the link (its details hear that their master went).
// Cost: a link check walks the chain of masters once; an event visits each
// detail of the master once.
#pragma once

#include <vector>

namespace kelmo::dbf {

class TDbfDataSet;

class TDbfDataSource {
 public:
  explicit TDbfDataSource(TDbfDataSet* dataSet = nullptr);
  ~TDbfDataSource();
  TDbfDataSource(const TDbfDataSource&) = delete;
  TDbfDataSource& operator=(const TDbfDataSource&) = delete;

  TDbfDataSet* DataSet() const { return dataSet_; }
  // The details then follow the new dataset (or lose their master).
  void SetDataSet(TDbfDataSet* dataSet);
  // The datasets whose master source this is.
  const std::vector<TDbfDataSet*>& Details() const { return details_; }

 private:
  friend class TDbfDataSet;
  // The dataset moved, changed, opened or closed: every detail hears it.
  void Notify();

  TDbfDataSet* dataSet_ = nullptr;
  std::vector<TDbfDataSet*> details_;
};

}  // namespace kelmo::dbf
