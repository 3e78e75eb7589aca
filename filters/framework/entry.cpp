// ENTRYPOINT1: turns the host's selectors into virtual calls on the library's one filter object.
//
// Around every call the filter's parameter fields travel block -> object -> block. The object is
// made on the first call that needs it and deleted after finish and after any failed operation.
// Nothing thrown inside the library leaves it: an exception answers result 1.
#include <memory>

#include "filterhost/FotoHandle.h"
#include "filterhost/PIFilter.h"
#include "filters/framework/CPlugInFilter.h"
#include "filters/framework/FilterLibrary.h"
#include "filters/framework/FotoAlloc.h"
#include "platform/kernel/module.h"

namespace {

std::unique_ptr<CPlugInFilter>& currentFilter() {
  static std::unique_ptr<CPlugInFilter> filter;
  return filter;
}

bool parametersFit(const FilterRecord* record) {
  return record->parameters && FotoDataSize(record->parameters) >= kFilterLibrary.parameterSize;
}

bool dispatch(int16_t selector, FilterRecord* record, intptr_t* data) {
  if (!record || !data) return false;

  // The first call with this host's data: parameters start from their defaults.
  if (*data == 0) {
    *data = reinterpret_cast<intptr_t>(AllocHandle(sizeof(FilterRecord*)));
    if (*data == 0 || !InitParameters(record)) return false;
  } else if (!parametersFit(record)) {
    if (!InitParameters(record)) return false;
  }

  std::unique_ptr<CPlugInFilter>& filter = currentFilter();
  if (!filter) filter.reset(kFilterLibrary.create ? kFilterLibrary.create() : nullptr);
  if (!filter) return false;

  auto handle = reinterpret_cast<FOTOHANDLE>(*data);
  if (FotoDataSize(handle) >= sizeof(FilterRecord*)) *static_cast<FilterRecord**>(FotoData(handle)) = record;
  filter->m_pRecord = record;
  if (record->parameters) filter->LoadParameters(FotoData(record->parameters));

  bool ok;
  switch (selector) {
    case filterSelectorAbout:
      if (kFilterLibrary.aboutBox) filter->OnAbout();
      ok = true;
      break;
    case filterSelectorParameters:
      ok = filter->OnParameters() == 1;
      break;
    case filterSelectorPrepare:
      ok = filter->OnPrepare() == 1;
      break;
    case filterSelectorStart:
      ok = filter->OnStart() == 1;
      break;
    case filterSelectorContinue:
      ok = filter->OnContinue() == 1;
      break;
    case filterSelectorFinish:
      ok = filter->OnFinish() == 1;
      filter.reset();
      break;
    default:
      ok = false;
      break;
  }

  if (filter && record->parameters) filter->StoreParameters(FotoData(record->parameters));
  if (!ok) filter.reset();
  return ok;
}

}  // namespace

KVAPI int16_t ENTRYPOINT1(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result) {
  KV_MODULE_ENTRY();
  int16_t answer = 1;
  try {
    answer = dispatch(selector, record, data) ? 0 : 1;
  } catch (CException* e) {
    e->Delete();
    currentFilter().reset();
  } catch (...) {
    currentFilter().reset();
  }
  if (result) *result = answer;
  return answer;
}
