#include "base/module_path.h"
#include "base/paths.h"
#include "front/runs_path.h"

namespace tovrin {

std::optional<Text> DefaultRunsPath() {
  const std::optional<Text> log = LogPath ? LogPath : ModulePathWithExtension(u".log");
  if (!log) return std::nullopt;
  Text path = *log;
  // The log's own extension goes; a '.' in a folder's name stays.
  const size_t name = path.find_last_of(u"\\/:");
  const size_t dot = path.rfind(u'.');
  if (dot != Text::npos && (name == Text::npos || dot > name)) path.resize(dot);
  return path + u".runs.jsonl";
}

}  // namespace tovrin
