/*
 * Shows the main menu and carries out the caller's choices in a loop whose own way out is
 * kit_exit. Each pass works out the caller's rights afresh, draws the menu from a file or from the
 * built-in text, and reads one key. The rights are tested again when the key is handled, since
 * what the menu shows does not limit what the caller can press.
 */
#include "door/main_menu.h"

#include "door/add_question.h"
#include "door/delete_question.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/maker_notice.h"
#include "door/results_display.h"
#include "door/vote_on_question.h"
#include "kit/kit.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_dir.h"

namespace {

bool menu_file_exists() {
  // TLYMENU.RIP does not match the A* pattern and needs a search of its own; either file replaces
  // the built-in menu. The names carry no path, so start-up must already have changed into the
  // data directory.
  return !dos_find_files("TLYMENU.A*").empty() || !dos_find_files("TLYMENU.RIP").empty();
}

// A menu file is fixed text and cannot follow the caller's rights, so the refused commands are
// listed below it. Each letter brings its own comma: without A and P the line ends in "A,P,".
void show_menu_file(const MenuRights& rights) {
  kit_clear_screen();
  kit_send_screen_file("TLYMENU");
  kit_printf("`BRIGHT RED`                              Tallybox Version 2.00");
  kit_printf("\n\r\n\r`BRIGHT WHITE`         Disabled Commands: ");
  if (!rights.add) kit_printf("`bright yellow`A,");
  if (!rights.remove) kit_printf("`bright yellow`D,");
  if (!rights.hangup) kit_printf("`bright yellow`G,");
  if (!rights.page) kit_printf("`bright yellow`P,");
  kit_printf("\n\r");
}

void builtin_banner() {
  if (door_control.caller_ansi) {
    kit_printf("\n\r `bright blue`       " CP437_D_ULCORNER);
    kit_repeat_char(cp437_char(CP437_D_HLINE), 60);
    kit_printf(CP437_D_URCORNER);
    kit_printf(
        "\n\r`bright blue`        " CP437_D_VLINE
        "            `bright yellow` " CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE
            CP437_LIGHT_SHADE CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE CP437_LIGHT_SHADE
        " "
        "`bright white`Tallybox V2.00 `bright yellow`" CP437_LIGHT_SHADE CP437_MEDIUM_SHADE
            CP437_DARK_SHADE CP437_FULL_BLOCK CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE
                CP437_FULL_BLOCK
        "          "
        "    `bright blue` " CP437_D_VLINE "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
    kit_printf("\n\r`bright blue`        " CP437_D_VLINE "`red`%s`bright blue` " CP437_D_VLINE
               "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE,
               maker_notice_row().c_str());
    kit_printf("\n\r`bright blue`        " CP437_D_LLCORNER);
    kit_repeat_char(cp437_char(CP437_D_HLINE), 60);
    kit_printf(CP437_D_LRCORNER "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
    kit_printf("\n\r`white`          ");
    // The shadow starts two columns in from the box's left edge. The box covers columns 9 to 70 (8
    // blanks, a corner, 60 lines, a corner) and its side shadow 71 and 72; 10 blanks and 62 shades
    // end at 72 as well.
    kit_repeat_char(cp437_char(CP437_MEDIUM_SHADE), 62);
    return;
  }
  const std::string rule(79, '-');
  kit_display_string(("\n\r" + rule + "\n\r").c_str());
  kit_display_string("                          Kestrel(TM)  BBS Voting Door  V2.00\n\r");
  kit_display_string(("\n\r" + rule + "\n\r").c_str());
  kit_display_string((std::string(28, ' ') + MakerNotice).c_str());
}

void builtin_menu(const MenuRights& rights) {
  kit_clear_keyboard();
  kit_clear_screen();
  builtin_banner();
  kit_printf(
      "\n\r\n\r                              `bright yellow bright red` V `dark "
      "gray`" CP437_LOWER_HALF
      " `cyan` "
      "Vote on a Topic\n\r                              `white` " CP437_UPPER_HALF CP437_UPPER_HALF
          CP437_UPPER_HALF "\n\r");
  kit_printf(
      "                              `bright yellow bright red` R `dark grey`" CP437_LOWER_HALF
      " `cyan` Review "
      "Voting Results\n\r                              `white` " CP437_UPPER_HALF CP437_UPPER_HALF
          CP437_UPPER_HALF "\n\r");
  // The row for A leaves out "AllowAdd", although the command itself obeys it.
  if (door_state.privileged || !door_state.no_add) {
    kit_printf(
        "                              `bright yellow bright red` A `dark grey`" CP437_LOWER_HALF
        " `cyan` Add a "
        "New Question\n\r                              `white` " CP437_UPPER_HALF CP437_UPPER_HALF
            CP437_UPPER_HALF "\n\r");
  }
  if (rights.remove) {
    kit_printf(
        "                              `bright yellow bright red` D `dark grey`" CP437_LOWER_HALF
        " `cyan` "
        "Deleted a Question\n\r                              `white` " CP437_UPPER_HALF
            CP437_UPPER_HALF CP437_UPPER_HALF "\n\r");
  }
  if (rights.page) {
    kit_printf(
        "                              `bright yellow bright red` P `dark grey`" CP437_LOWER_HALF
        " `cyan` Page "
        "Sysop\n\r                              `white` " CP437_UPPER_HALF CP437_UPPER_HALF
            CP437_UPPER_HALF "\n\r");
  }
  if (rights.hangup) {
    kit_printf(
        "                              `bright yellow bright red` G `dark grey`" CP437_LOWER_HALF
        " `cyan` "
        "Hangup\n\r                              `white` " CP437_UPPER_HALF CP437_UPPER_HALF
            CP437_UPPER_HALF "\n\r");
  }
  kit_printf(
      "                              `bright yellow bright red` Q `dark grey`" CP437_LOWER_HALF
      " `cyan` Return "
      "to the BBS\n\r                              `white` " CP437_UPPER_HALF CP437_UPPER_HALF
          CP437_UPPER_HALF "\n\r");
}

}  // namespace

MenuRights menu_rights() {
  MenuRights rights;
  // One of the three is enough. A is refused only when callers_may_add is not 1, no_add is set and
  // the caller is not privileged.
  rights.add = door_state.callers_may_add == 1 || door_state.privileged || !door_state.no_add;
  rights.remove = door_state.privileged || !door_state.delete_locked;
  // Unlike A and D, paging and hanging up take no account of privileged: the switches bind the
  // sysop and managers too.
  rights.page = door_control.caller_baud != 0 && !door_state.no_page && door_control.page_mode != 0;
  rights.hangup = !door_state.no_hangup;
  return rights;
}

void main_menu() {
  for (;;) {
    const MenuRights rights = menu_rights();
    kit_clear_screen();
    if (menu_file_exists()) {
      show_menu_file(rights);
    } else {
      builtin_menu(rights);
    }
    kit_set_colour(0x0F);
    // The two backspaces put the cursor on the blank between the brackets, where the answer
    // belongs.
    kit_printf("\n\r     Please Select (%d mins) [ ]\b\b", door_control.minutes_left);
    kit_set_colour(0x02);
    // All seven letters are accepted whatever the caller's rights. A refused command does nothing,
    // and the loop draws the menu again without a message.
    switch (kit_get_answer("VRAPDQG")) {
      case 'V':
        vote_on_question();
        break;
      case 'R':
        view_results();
        break;
      case 'A':
        if (rights.add) add_question();
        break;
      case 'D':
        if (rights.remove) delete_question();
        break;
      case 'P':
        // The kit's answer stays on the screen until the caller has read it.
        if (rights.page) {
          kit_page_sysop();
          press_enter();
        }
        break;
      case 'G':
        if (rights.hangup) {
          kit_printf("\n\rAre you sure you wish to hangup? (Y/N) ");
          // N drops through to the next pass of the menu. The second argument asks for the
          // hang-up; Q passes false, which leaves the line to the BBS.
          if (kit_get_answer("YN") == 'Y') kit_exit(0, true);
        }
        break;
      case 'Q':
        // No break is needed, as kit_exit ends the call. run_door counts on that: it is declared
        // noreturn and has nothing after main_menu.
        kit_exit(0, false);
    }
  }
}
