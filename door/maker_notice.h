// The maker's notice shown in the opening banner and in the built-in menu.
#pragma once

#include <string>

inline constexpr const char* MakerNotice = "(C) The Tallybox Developers";

/// The notice centred in the 59 columns of the built-in menu's box row.
std::string maker_notice_row();
