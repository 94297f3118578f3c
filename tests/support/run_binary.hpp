#pragma once
// Runs the game binary as a player or a bot would start it.
#include <string>
#include <vector>

namespace fb::test {

struct RunResult {
  int status = -1;
  std::string output;  // standard output and error together
};

/// `fixbench <args>`; the arguments are passed through a shell, so quote paths with spaces.
RunResult runGame(const std::string& args);
/// Any shell command, under the same time bound.
RunResult runCommand(const std::string& command);
std::string readFile(const std::string& path);
/// The lines of a trace that contain every one of `needles`, in order of appearance.
std::vector<std::string> traceLines(const std::string& trace, const std::vector<std::string>& needles);

}  // namespace fb::test
