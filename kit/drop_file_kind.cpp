/*
 * Turns a drop-file kind into a fixed text for people to read, telling apart the variants of
 * DOOR.SYS and EXITINFO.BBS that share a file name.
 */
#include "kit/kit.h"

// The results are string literals, so the caller must not free them.
const char* drop_file_kind_name(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::none:
      return "none (local)";
    case DropFileKind::door_sys_pcboard:
      return "DOOR.SYS (PCBoard)";
    case DropFileKind::door_sys_wildcat:
      return "DOOR.SYS (WildCat)";
    case DropFileKind::door_sys_other:
      return "DOOR.SYS (other)";
    case DropFileKind::exitinfo_ra2:
      return "EXITINFO.BBS (RemoteAccess 2.x)";
    case DropFileKind::exitinfo_ra_extended:
      return "EXITINFO.BBS (RemoteAccess 1.1x)";
    case DropFileKind::exitinfo_quickbbs:
      return "EXITINFO.BBS (QuickBBS)";
    case DropFileKind::exitinfo_ra_base:
      return "EXITINFO.BBS (RemoteAccess 1.x)";
    case DropFileKind::dorinfo:
      return "DORINFO.DEF";
    case DropFileKind::chain_txt:
      return "CHAIN.TXT";
    case DropFileKind::sfdoors_dat:
      return "SFDOORS.DAT";
    case DropFileKind::callinfo_bbs:
      return "CALLINFO.BBS";
    case DropFileKind::door32_sys:
      return "DOOR32.SYS";
    case DropFileKind::custom:
      return "custom";
  }
  // Reached by values outside the cases above. Without a default label, compilers can warn when a
  // new kind has no case.
  return "?";
}
