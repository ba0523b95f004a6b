// What the kit sends the caller, inside the kit: text encoded for the
// caller's terminal, raw sequences, and what it knows of the caller's
// screen. The door's own output calls are in kit.h.
#pragma once

#include <string_view>

void kit_send_text(std::string_view cp437);  // encoded for the caller
void kit_send_raw(std::string_view bytes);   // sent as is (sequences)
void kit_flush();                            // may end the call
void kit_forget_attribute();                 // terminal colour now unknown
void kit_forget_screen();                    // the caller's screen changed unseen
