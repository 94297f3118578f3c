#pragma once
// Progress in a browser lives in IndexedDB. The folder kWebProgressFolder is an IDBFS mount that
// the page's script fills from IndexedDB before main runs (src/app/web/pre.js); the store's
// SQLite file in it is written in memory (the store writes on the caller: no threads here), and
// ProgressSync writes the folder back to IndexedDB after the store changed a file; the page's
// script writes it back when the page is hidden.
#include <string>

namespace fb {

inline constexpr const char* kWebProgressFolder = "/progress";

class ProgressSync {
 public:
  explicit ProgressSync(std::string folder) : folder_(std::move(folder)) {}
  /// Writes the folder back when one of its files changed since the last write-back. At most one
  /// write-back runs at a time; a change during one is written by the next.
  void afterFrame();

 private:
  void now();
  std::string signature() const;
  std::string folder_;
  std::string written_;  // the folder's signature at the last write-back
};

}  // namespace fb
