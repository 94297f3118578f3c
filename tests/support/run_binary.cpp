/*
 * Runs shell commands for tests with their output captured, and reads files and trace lines back
 * for inspection. runGame only puts the binary's path in front and leaves the rest to runCommand.
 */
#include "support/run_binary.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fb::test {

RunResult runGame(const std::string& args) { return runCommand(std::string(FIXBENCH_BINARY) + " " + args); }

RunResult runCommand(const std::string& command) {
  // A hung game must fail its test, not stall the whole run.
  const std::string bounded = "timeout 120 " + command + " 2>&1";
  RunResult result;
  FILE* pipe = popen(bounded.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) result.output.append(buffer.data(), n);
  int raw = pclose(pipe);
  // A command cut off by the time limit exits with timeout's own status, 124. A shell ended by a
  // signal gives -1, the same as a pipe that could not be opened.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> traceLines(const std::string& trace, const std::vector<std::string>& needles) {
  std::vector<std::string> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    bool all = true;
    // With no needles the flag stays true and every line is returned.
    for (const std::string& n : needles) all = all && line.find(n) != std::string::npos;
    if (all) out.push_back(line);
  }
  return out;
}

}  // namespace fb::test
