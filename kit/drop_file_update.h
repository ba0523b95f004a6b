// Carrying the caller's time back to the BBS at exit.
#pragma once

struct KitState;

/// Where the drop file's kind is read back by the BBS and the sysop changed
/// the caller's time during the call, writes the change into it. Only
/// EXITINFO.BBS qualifies: RemoteAccess-family BBSes read its time limit back;
/// the other kinds are either not read back or not for the time.
void update_drop_file(KitState& state);
