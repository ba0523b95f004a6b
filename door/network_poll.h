// The door's side of network polls: a question's network totals for the
// results, and whether it originates on this system (own answers and
// deletion belong to the origin). Everything comes through net/door_view.h.
#pragma once

#include "common/booth_record.h"

/// `record` with the network's totals in place of this system's counts,
/// held to what a record's counts can show.
BoothRecord with_network_totals(const BoothRecord& record);

/// False for a network question that came from another system.
bool originates_here(const BoothRecord& record);
