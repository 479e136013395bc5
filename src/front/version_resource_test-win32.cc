// halvo.exe carries a version resource: read back with the API that
// Explorer's version tab and inventory tools use.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "front/run_program_testing.h"

namespace tovrin {
namespace {

// Widens char by char, which is right for ASCII only; a version number needs no more.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(VersionResource, HalvoExeNamesProductVersionAndFile) {
  const Text exe = testing::HalvoExecutable();
  ASSERT_FALSE(exe.empty()) << "HALVO_EXE names the executable under test";
  const std::wstring path(exe.begin(), exe.end());
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
  // VerQueryValueW hands out pointers into this buffer, so it has to outlive fixed, translation
  // and value, and none of those is freed.
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data())) << GetLastError();

  // The numbers, as the project's version gives them.
  unsigned major = 0, minor = 0, patch = 0;
  // All three numbers must be there, as they are compared one by one below.
  ASSERT_EQ(std::sscanf(TOVRIN_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Each DWORD packs two 16-bit parts: version 1.2.3 gives 0x00010002 here and 0x00030000 in the
  // low DWORD, whose last part is 0.
  EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
  EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // The texts, in the language and code page that the resource declares.
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  // The value is an array of such pairs; the test uses the first, and the length check makes sure
  // that there is one.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  ASSERT_GE(length, sizeof(Translation));
  wchar_t block[64];
  // The string block is named by four hex digits each of language and code page: 0x0409 and 0x04b0
  // give \StringFileInfo\040904b0\.
  std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->code_page);
  const struct {
    const wchar_t* name;
    std::wstring expected;
  } strings[] = {
      {L"ProductName", L"tovrin"},
      {L"ProductVersion", Wide(TOVRIN_VERSION)},
      {L"FileVersion", Wide(TOVRIN_VERSION)},
      {L"OriginalFilename", L"halvo.exe"},
      {L"FileDescription", L"tovrin task scheduler service"},
  };
  for (const auto& s : strings) {
    wchar_t* value = nullptr;
    const std::wstring query = std::wstring(block) + s.name;
    // Fatal on failure, because value would still be null when the next check reads it. The query
    // is narrowed only for the message.
    ASSERT_TRUE(VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << std::string(query.begin(), query.end());
    EXPECT_EQ(std::wstring(value), s.expected) << std::string(query.begin(), query.end());
  }
}

}  // namespace
}  // namespace tovrin
