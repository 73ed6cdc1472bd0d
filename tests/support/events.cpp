/*
 * Picks the host messages out of the runtime's recorded events and joins their texts in order.
 */
#include "support/events.h"

namespace startline::testing_support {

std::string host_messages(const engine::Runtime& runtime) {
  std::string out;
  for (const auto& e : runtime.events())
    if (e.kind == engine::Runtime::kHostMessage) out += e.detail.get(script::Value("message")).to_text() + "\n";
  return out;
}

}  // namespace startline::testing_support
