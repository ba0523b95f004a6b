// The main menu: the sysop's menu screen "TLYMENU" or the built-in menu, one
// command key, the command, and the menu again, until the call ends.
#pragma once

/// Which commands the caller may use right now.
struct MenuRights {
  bool add;     // A
  bool remove;  // D
  bool page;    // P
  bool hangup;  // G
};

/// The rights from the door's settings and the kit's control block.
MenuRights menu_rights();

/// Loops until Q, a confirmed G or one of the kit's own exits ends the call.
[[noreturn]] void main_menu();
