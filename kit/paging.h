// Paging the sysop, inside the kit.
#pragma once

/// Whether the sysop may be paged at this time of day.
bool kit_paging_allowed_now();
