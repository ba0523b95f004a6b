/*
 * Centres the maker's notice: its 27 characters in 59 columns leave 16 blanks on either side.
 */
#include "door/maker_notice.h"

#include <cstring>

std::string maker_notice_row() {
  constexpr std::size_t Width = 59;
  const std::size_t length = std::strlen(MakerNotice);
  // The subtraction is unsigned, so the notice must not be longer than Width.
  const std::size_t left = (Width - length) / 2;
  std::string row(left, ' ');
  row += MakerNotice;
  row.resize(Width, ' ');
  return row;
}
