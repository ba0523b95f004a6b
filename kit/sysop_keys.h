// The sysop's side of a call in local view: the status line and the keys
// the sysop presses at the local keyboard (chat, shell, time, hang-up).
#pragma once

#include "kit/key_decoder.h"

void kit_draw_status_line(bool force);
void kit_handle_sysop_key(const Key& key);  // local keyboard keys
void kit_sysop_chat();
void kit_sysop_shell();
