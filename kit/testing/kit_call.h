// A whole call inside a test: a scratch data directory made current, an
// in-memory line with a scripted clock, the kit reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "kit/kit.h"
#include "platform/testing/temp_dir.h"

struct TestCall {
  TestTempDir dir;
  MemoryLine line;
  std::filesystem::path saved_dir = std::filesystem::current_path();

  // 2026-12-21 21:05:03 UTC, a Monday.
  static constexpr std::time_t start_time = 1797887103;

  TestCall() {
    setenv("TZ", "UTC", 1);
    tzset();
    unsetenv("TASK");
    std::filesystem::current_path(dir.path);
    kit_reset();
    line.scripted_clock = true;
    line.clock = start_time;
    kit_use_memory_line(&line);
    door_control.kit_notice_off = true;
    std::snprintf(door_control.program_name, sizeof door_control.program_name, "Tallybox 2.00");
    std::snprintf(door_control.drop_file_dir, sizeof door_control.drop_file_dir, "%s",
                  dir.path.c_str());
  }
  ~TestCall() {
    kit_reset();
    kit_use_memory_line(nullptr);
    std::filesystem::current_path(saved_dir);
  }

  void local(const char* name) {
    door_control.force_local = true;
    std::snprintf(door_control.caller_name, sizeof door_control.caller_name, "%s", name);
  }
  void log_to(const char* name) {
    std::snprintf(door_control.log_file_name, sizeof door_control.log_file_name, "%s", name);
  }
  void config(const std::string& text) {
    dir.write("door.cfg", text);
    door_control.use_config_file = true;
  }
  // The bytes sent after the call started, with the exit's own bytes included.
  const std::string& sent() const { return line.sent; }
};
