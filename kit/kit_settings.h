// The kit's settings from the configuration file, with their defaults.
// Settings about serial hardware and swapping are read and kept although a
// door on Linux has no use for them (docs/door.md says which).
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit.h"

// Paths are kept whole up to the longest the system takes.
constexpr std::size_t ConfigPathMax = 4095;
// The sysop's and the system's names are cut to this.
constexpr std::size_t ConfigNameMax = 39;
// Seconds: no caller waits more than a day before the door ends the call,
// and no page rings for more than an hour.
constexpr int InactivityTimeoutMax = 86400;
constexpr int PageDurationMax = 3600;

struct KitSettings {
  int node = 0;  // 0: no "Node" line
  std::string bbs_dir;
  std::string door_dir;        // "" when no "DoorDir" line
  std::string remembered_dir;  // current when "DoorDir" was read
  std::string log_file_name;
  bool disable_logging = false;
  bool paging_hours_set = false;  // a line for today was read
  int paging_start = 8 * 60;      // minutes after midnight
  int paging_end = 22 * 60;
  int maximum_door_time = 0;  // minutes, 0: none
  std::string sysop_name;     // "" when no line
  std::string system_name;
  bool sysop_name_set = false, system_name_set = false;
  bool swapping_disable = false, swapping_no_ems = false;
  std::string swapping_dir;
  long locked_bps = 0;
  int serial_port = 0;
  long port_address = 0;
  int port_irq = 0;
  long receive_buffer = 0, transmit_buffer = 0;
  bool no_fossil = false, no_fifo = false;
  int fifo_trigger_size = 0;
  int inactivity_timeout = 200;  // seconds
  int page_duration = 15;        // seconds
  std::uint8_t chat_user_colour = 0x0E, chat_sysop_colour = 0x0F;
  std::uint8_t file_list_colours[5] = {0x0F, 0x0E, 0x0D, 0x03, 0x0C};
  std::uint8_t page_prompt_colour = 0x0F;
  std::uint8_t popup_colours[6] = {0x1F, 0x1B, 0x17, 0x1E, 0x71, 0x7E};
  std::string personality;
  bool local_mode = false;
  bool send_utf8 = false;  // "SendUTF8": UTF-8 instead of CP437 to the caller
  LineChoice line_choice = LineChoice::automatic;  // "CallerLine"
  std::string page_command;                        // "PageCommand": program run on a page
  bool telnet_negotiation = true;                  // "NoTelnetNegotiation" clears it
};
