// Kills a process that writes progress through the real store at random moments, and checks after
// each kill that the file opens cleanly and holds every write the store acknowledged.
//
//   fixbench_crashloop --loops N --dir DIR [--seed S]
//
// Each loop forks a child that opens DIR/progress.db and writes until it is killed: a few new keys
// of its own (ints and floats in turn) and then "count", the number of such keys, again and again.
// It tells the parent over a pipe what it is about to write, and when the store acknowledged every
// write since the last acknowledgement (flush() returned true: they are durable). The parent sends
// SIGKILL after a random wait, reopens the store and compares. A write that was not acknowledged
// when the kill came may be there or not; every acknowledged one must be.
// The last line reads "N loops, W acknowledged writes, L lost"; the exit status is 1 when L > 0
// or the file did not open cleanly.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "platform/store.hpp"

namespace {

namespace fs = std::filesystem;

// A kill lands anywhere from before the store is open to well into its writes.
constexpr int kLongestWaitMicroseconds = 40000;

struct Options {
  long loops = 0;
  std::string dir;
  std::uint64_t seed = 0;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  options.seed = std::random_device{}();
  bool haveLoops = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    char* end = nullptr;
    if (flag == "--loops") {
      options.loops = std::strtol(value.c_str(), &end, 10);
      haveLoops = *end == '\0' && options.loops > 0;
    } else if (flag == "--seed") {
      options.seed = std::strtoull(value.c_str(), &end, 10);
      if (*end != '\0' || value.empty()) return std::nullopt;
    } else if (flag == "--dir") {
      options.dir = value;
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || !haveLoops || options.dir.empty()) return std::nullopt;
  return options;
}

using Value = std::variant<int, float>;

std::string describe(const Value& value) {
  if (const int* i = std::get_if<int>(&value)) return fmt::format("int {}", *i);
  return fmt::format("float {:.9g}", std::get<float>(value));
}

// --- The child ----------------------------------------------------------------------------------

class Reporter {
 public:
  explicit Reporter(int fd) : fd_(fd) {}
  // Lines are far shorter than PIPE_BUF, so each reaches the parent whole or not at all.
  void send(const std::string& line) {
    const std::string text = line + "\n";
    if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(3);
  }

 private:
  int fd_;
};

// Writes queued together reach the file in one commit, as a frame's writes do in the game.
constexpr int kKeysPerFlush = 4;

/// Writes `key` = `value`, saying so first. False when the store refused it.
bool writeReported(fb::KeyValueStore& store, Reporter& reporter, const std::string& key, const Value& value) {
  const bool isInt = std::holds_alternative<int>(value);
  reporter.send(isInt ? fmt::format("try {} i {}", key, std::get<int>(value))
                      : fmt::format("try {} f {:.9g}", key, std::get<float>(value)));
  return isInt ? store.setInt(key, std::get<int>(value)) : store.setFloat(key, std::get<float>(value));
}

[[noreturn]] void runChild(const std::string& path, int reportFd) {
  Reporter reporter(reportFd);
  auto store = fb::makeSqliteStore(path, [](const std::string& line) { std::fprintf(stderr, "child: %s\n", line.c_str()); });
  if (!store) std::_Exit(4);
  for (int n = store->getInt("count") + 1;;) {
    bool accepted = true;
    for (int i = 0; i < kKeysPerFlush; ++i, ++n) {
      // Floats with few significant bits, so every one is exact.
      accepted &= writeReported(*store, reporter, fmt::format("w{}", n), n % 2 ? Value{n * 7919} : Value{static_cast<float>(n) / 8});
      accepted &= writeReported(*store, reporter, "count", Value{n});
    }
    reporter.send(accepted && store->flush() ? "ack" : "nak");
  }
}

// --- The parent ---------------------------------------------------------------------------------

/// What the parent knows of the store: each key's acknowledged value, and the writes that were
/// not acknowledged when a child died (each may or may not have reached the file).
struct Expected {
  std::map<std::string, Value> acknowledged;
  std::map<std::string, std::vector<Value>> underWay;
  std::vector<std::pair<std::string, Value>> trying;  // in the order written, since the last answer
  long acknowledgedWrites = 0;

  void take(const std::string& line) {
    std::istringstream words(line);
    std::string verb, key, kind, value;
    words >> verb >> key >> kind >> value;
    if (verb == "try") {
      trying.emplace_back(key, kind == "i" ? Value{std::stoi(value)} : Value{std::stof(value)});
    } else if (verb == "ack") {
      for (const auto& [written, what] : trying) {
        acknowledged.insert_or_assign(written, what);
        underWay.erase(written);
      }
      acknowledgedWrites += static_cast<long>(trying.size());
      trying.clear();
    } else if (verb == "nak") {
      // Not kept, or not known to be: each may be in the file or not.
      childDied();
    }
  }

  /// The child is dead: its writes it had not heard back of may be in the file.
  void childDied() {
    for (const auto& [written, what] : trying) underWay[written].push_back(what);
    trying.clear();
  }

  bool holds(const std::string& key, const std::optional<Value>& found) const {
    if (auto it = acknowledged.find(key); it != acknowledged.end() && found == it->second) return true;
    auto maybe = underWay.find(key);
    if (maybe == underWay.end() || !found) return false;
    for (const Value& value : maybe->second)
      if (value == *found) return true;
    return false;
  }
};

/// Reads every whole line the child sent before it died.
void drain(int fd, std::string& pending, Expected& expected) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
  }
  for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
    expected.take(pending.substr(0, end));
}

std::optional<Value> storedValue(const fb::KeyValueStore& store, const std::string& key, const Value& like) {
  if (!store.hasKey(key)) return std::nullopt;
  if (std::holds_alternative<int>(like)) return Value{store.getInt(key)};
  return Value{store.getFloat(key)};
}

/// Reopens the store and counts acknowledged writes it lacks; false when it did not open cleanly.
bool check(const std::string& path, long loop, const Expected& expected, long& lost) {
  std::vector<std::string> lines;
  auto store = fb::makeSqliteStore(path, [&](const std::string& line) { lines.push_back(line); });
  if (!store || !store->notices().empty()) {
    std::printf("loop %ld: the store did not open cleanly after the kill\n", loop);
    for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
    if (store)
      for (const fb::StoreNotice& notice : store->notices()) std::printf("  notice: %s\n", notice.text.c_str());
    return false;
  }
  for (const auto& [key, value] : expected.acknowledged) {
    const std::optional<Value> found = storedValue(*store, key, value);
    if (expected.holds(key, found)) continue;
    ++lost;
    std::printf("loop %ld: key %s holds %s, acknowledged %s\n", loop, key.c_str(),
                found ? describe(*found).c_str() : "nothing", describe(value).c_str());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: fixbench_crashloop --loops N --dir DIR [--seed S]\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(options->dir, ec);
  const std::string path = (fs::path(options->dir) / "progress.db").string();
  std::printf("crashloop: %s, seed %llu (--seed replays the same kill times)\n", path.c_str(),
              static_cast<unsigned long long>(options->seed));
  std::fflush(stdout);

  std::mt19937_64 random(options->seed);
  std::uniform_int_distribution<int> wait(0, kLongestWaitMicroseconds);
  Expected expected;
  long lost = 0;
  bool opened = true;
  long loops = 0;
  while (loops < options->loops && opened) {
    const long loop = ++loops;
    int report[2];
    if (pipe(report) != 0) return 2;
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      runChild(path, report[1]);
    }
    close(report[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string pending;
    drain(report[0], pending, expected);
    close(report[0]);
    expected.childDied();
    if (!WIFSIGNALED(status)) {
      std::printf("loop %ld: the writer stopped by itself (status %d): it could not open the store\n", loop,
                  WEXITSTATUS(status));
      opened = false;
      break;
    }
    opened = check(path, loop, expected, lost);
  }
  std::printf("%ld loops, %ld acknowledged writes, %ld lost\n", loops, expected.acknowledgedWrites, lost);
  return lost > 0 || !opened ? 1 : 0;
}
