// The BBS's own way to end a call.
#pragma once

/// True under a BBS that relays the call and ends it on request
/// (Synchronet); kit_ask_bbs_to_hang_up makes that request.
bool kit_bbs_keeps_the_call();
void kit_ask_bbs_to_hang_up();
