#pragma once
// AppStateQueries: the app-wide state row (AppMomentos) and the marks of
// titled cartoons, read and written on one connection.
#include "data/db/connection_view.h"
#include "data/db/rows.h"

namespace Cartoons {

class AppStateQueries : public ConnectionView {
 public:
  using ConnectionView::ConnectionView;

  // AppMomentos::GetMomentos: read afresh at each call.
  AppMomentos Momentos();
  // The stored row, if there is one; unlike Momentos, never adds one.
  std::optional<AppMomentos> StoredMomentos();
  void Save(const AppMomentos& momentos);
  // Saves the cartoon's row and, the first time it is titled, marks it and
  // counts one more creation, all as one change. True when it counted.
  bool SaveTitled(const Cartoon& cartoon);
};

}  // namespace Cartoons
