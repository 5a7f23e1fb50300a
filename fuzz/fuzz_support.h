// What every fuzz target shares: a headless layer started once, a scratch folder in
// the program's directory for the files an input becomes, and the reports reset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Starts the headless layer (no sound card needed) and, when `screen`, opens the main
// window and sets up the 640 x 480 display. Once per process.
void StartOnce(bool screen);
// "fzPID\name" relative to the program's directory (as the framework takes file
// names), and the host file behind it.
std::string Rel(const std::string& name);
std::string Host(const std::string& name);
void Write(const std::string& name, std::string_view bytes);
// Between inputs: forget the message boxes the reports showed and the error flag.
void ForgetReports();

std::string_view Bytes(const uint8_t* data, size_t size);

}  // namespace fuzz
