// How a task's result (a program's exit code) is shown in the tables of
// "status" and "history". A Windows program that crashed exits with an
// NTSTATUS such as 3221225477, which Windows administrators know as
// 0xC0000005: above 2^31 the Windows build shows both.
#pragma once

#include <cstdint>
#include <string>

namespace tovrin {

/// Windows: "3221225477 (0xC0000005)" above 2^31, else the decimal number.
/// Linux: the decimal number.
std::string ResultText(uint32_t result);

}  // namespace tovrin
