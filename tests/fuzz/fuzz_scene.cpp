// The scene and template loader, and what the loaded objects do in their first frames.
#include <filesystem>

#include "fuzz_support.hpp"
#include "fuzz_targets.hpp"
#include "platform/content.hpp"
#include "platform/data.hpp"
#include "platform/scene.hpp"

namespace fb::fuzz::scene {

namespace {
namespace fs = std::filesystem;

constexpr int kFrames = 5;

/// Links every file of `from` into `to` unless `to` already has one of that name.
void linkFiles(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path link = to / entry.path().filename();
    if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(entry.path(), link);
  }
}

/// A content folder with the game's templates, sprites and sounds and the fixtures' (the game's
/// win on a shared name), and an empty scenes/ where the input goes.
const std::string& contentFolder() {
  static const std::string folder = [] {
    const fs::path root = fs::path(scratchFolder()) / "content";
    const fs::path sources[] = {fs::path(FIXBENCH_SOURCE_DIR) / "content",
                                fs::path(FIXBENCH_SOURCE_DIR) / "tests" / "fixtures"};
    for (const fs::path& source : sources)
      for (const char* kind : {"templates", "sprites", "sounds"}) linkFiles(source / kind, root / kind);
    fs::create_directories(root / "scenes");
    return root.string();
  }();
  return folder;
}
}  // namespace

int fuzzOne(const std::uint8_t* data, std::size_t size) {
  const std::string& content = contentFolder();
  const std::string scenePath = content + "/scenes/Fuzz.json";
  const std::string templatePath = content + "/templates/Fuzz.json";
  writeFile(scenePath, data, size);
  writeFile(templatePath, data, size);

  std::unique_ptr<Engine> engine = headlessEngine(content);
  const std::string error = engine->scenes().loadSceneNow("Fuzz");
  if (error.empty()) {
    for (int i = 0; i < kFrames; ++i) engine->step(1.0 / 60.0);
  } else {
    checkNames(error, scenePath + ":");
  }
  try {
    auto source = engine->content().objectTemplate("Fuzz");
    engine->content().buildTemplate(*source);
  } catch (const ContentError& e) {
    checkNames(e.what(), templatePath + ":");
  }
  return 0;
}

}  // namespace fb::fuzz::scene
