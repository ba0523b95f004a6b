// The kit's own key reading, under the door's input calls of kit.h.
#pragma once

#include "kit/key_decoder.h"

/// The next key, running the service step while waiting. Without `wait`
/// returns false when no key is pending.
bool kit_next_key(Key& key, bool wait);
