/*
 * Gives a fixed path, so the result here is never empty.
 */
#include "front/runs_path.h"

namespace tovrin {

std::optional<Text> DefaultRunsPath() { return Text(u"/var/lib/tovrin/halvo.runs.jsonl"); }

}  // namespace tovrin
