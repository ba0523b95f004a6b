// The sysop console (kit.h), inside the kit.
#pragma once

/// Whether the locale asks for UTF-8, so that CP437 is shown as UTF-8 on
/// the sysop's terminal.
bool kit_locale_is_utf8();
