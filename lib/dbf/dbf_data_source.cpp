// Data sources and the dataset's master link. Layer: dataset.
#include "dbf_data_source.h"

#include <algorithm>

#include "dbf_dataset.h"
#include "dbf_errors.h"

namespace kelmo::dbf {

namespace {

template <typename Item>
void Remove(std::vector<Item*>& list, Item* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Points the link at another holder, moving the item from the old holder's
// list to the new one's.
template <typename Item, typename Holder>
void Relink(Item* item, Holder*& link, Holder* to, std::vector<Item*> Holder::*list) {
  if (link) Remove(link->*list, item);
  link = to;
  if (link) (link->*list).push_back(item);
}

// Whether a dataset from `from` along its chain of masters answers the test.
template <typename Test>
bool OnMasterChain(const TDbfDataSet* from, Test test) {
  for (const TDbfDataSet* d = from; d;
       d = d->MasterSource() ? d->MasterSource()->DataSet() : nullptr)
    if (test(*d)) return true;
  return false;
}

}  // namespace

TDbfDataSource::TDbfDataSource(TDbfDataSet* dataSet) {
  SetDataSet(dataSet);
}

TDbfDataSource::~TDbfDataSource() {
  if (dataSet_) Remove(dataSet_->sources_, this);
  dataSet_ = nullptr;
  // The details lose their master; one whose range cannot be cleared keeps
  // it, as nothing may leave a destructor.
  const std::vector<TDbfDataSet*> details = std::move(details_);
  for (TDbfDataSet* detail : details) {
    detail->masterSource_ = nullptr;
    try {
      detail->MasterEvent();
    } catch (const EDbfError&) {
    }
  }
}

void TDbfDataSource::SetDataSet(TDbfDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // The dataset, or one of the masters it follows, must not follow this
  // source: its details would then follow themselves.
  if (OnMasterChain(dataSet, [this](const TDbfDataSet& d) { return d.MasterSource() == this; }))
    RaiseDbf(msg::kCircularLink, {});
  Relink(this, dataSet_, dataSet, &TDbfDataSet::sources_);
  Notify();
}

void TDbfDataSource::Notify() {
  // A detail's handler may change the links; the list is taken first.
  const std::vector<TDbfDataSet*> details = details_;
  for (TDbfDataSet* detail : details) detail->MasterEvent();
}

bool TDbfDataSet::IsLinkedTo(const TDbfDataSource* source) const {
  return OnMasterChain(source ? source->DataSet() : nullptr,
                       [this](const TDbfDataSet& d) { return &d == this; });
}

void TDbfDataSet::SetMasterSource(TDbfDataSource* source) {
  if (source == masterSource_) return;
  if (IsLinkedTo(source)) RaiseDbf(msg::kCircularLink, {});
  Relink(this, masterSource_, source, &TDbfDataSource::details_);
  MasterEvent();
}

void TDbfDataSet::NotifySources() {
  const std::vector<TDbfDataSource*> sources = sources_;
  for (TDbfDataSource* source : sources) source->Notify();
}

void TDbfDataSet::MasterEvent() {
  if (!Active()) return;
  const TDbfDataSet* master = masterSource_ ? masterSource_->dataSet_ : nullptr;
  if (master && master->Active()) {
    // A key being set in the master is no record to follow.
    if (master->state_ != TDataSetState::dsSetKey && OnMasterChange) OnMasterChange();
  } else if (OnMasterDisable) {
    OnMasterDisable();
  }
}

}  // namespace kelmo::dbf
