#pragma once
// What the fuzz targets share: a scratch folder, a headless engine, and a check that stops.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/engine.hpp"

namespace fb::fuzz {

/// This process's scratch folder (made on first use, removed at exit).
const std::string& scratchFolder();

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

/// A headless engine over `contentDir` with silent devices, a store in memory, the log thrown
/// away and the trace, when given, into `trace`.
std::unique_ptr<Engine> headlessEngine(const std::string& contentDir, std::ostream* trace = nullptr);

/// Stops the process with `what` when `condition` fails: a property every input must keep.
void check(bool condition, const std::string& what);

/// A message is clear when it says where: it starts with `where`.
void checkNames(const std::string& message, const std::string& where);

/// Every line of `trace` is a JSON object.
void checkTraceLines(const std::string& trace);

}  // namespace fb::fuzz
