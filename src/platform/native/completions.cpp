/*
 * Forwards the task to the runtime's post(), so the header's template needs no full definition of
 * Runtime.
 */
#include "platform/native/completions.h"

#include "platform/engine/runtime.h"

namespace startline::native {

void post_to_main_thread(engine::Runtime& runtime, std::function<void()> task) { runtime.post(std::move(task)); }

}  // namespace startline::native
