// Why a file operation failed, in words a sysop can act on.
//
// The status keeps "held by another program" apart from "missing" and from
// every other failure; the errno value saved right after the failing call
// gives the system's own reason for the rest.
#pragma once

#include <string>

#include "platform/dos_status.h"

/// The reason: "held by another program" for access_denied, otherwise the
/// system's text for `error_number` ("No such file or directory").
std::string dos_failure_reason(DosStatus status, int error_number);

/// What the sysop can do about it, or "" when there is nothing to say.
const char* dos_failure_advice(DosStatus status, int error_number);

/// One line for standard error and logs:
///   cannot <operation> "<path>": <reason>; <advice>
std::string dos_failure_text(const std::string& operation, const std::string& path,
                             DosStatus status, int error_number);
