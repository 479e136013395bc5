/*
 * Lower-cases the buffer in place through Win32, with the count passed as DWORD.
 */
#include <windows.h>

#include "config/lower_case.h"

namespace tovrin {

void LowerCase(char16_t* text, size_t count) {
  if (count == 0) return;
  CharLowerBuffW(reinterpret_cast<wchar_t*>(text), static_cast<DWORD>(count));
}

}  // namespace tovrin
