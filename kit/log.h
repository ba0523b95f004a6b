// The kit's log file, inside the kit; the door's log calls are in kit.h.
#pragma once

void kit_log_close();
