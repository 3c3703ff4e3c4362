// Files written whole on Windows: a replaced file keeps its attributes and its security
// descriptor, a new one takes the folder's, and a save that is ended halfway leaves nothing
// that the next save does not remove.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AtomicFile.h"
#include "SaveFolder.h"
#include "SaveProcesses.h"
#include "StartedProcess.h"

namespace fs = std::filesystem;

namespace {

using AtomicFileWindows = SaveFolderTest;

// The file's DACL as SDDL text; empty when it cannot be read.
std::wstring DaclOf(const fs::path& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return L"";
  LPWSTR text = nullptr;
  std::wstring dacl;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr) != 0) {
    dacl = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return dacl;
}

bool SetDacl(const fs::path& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                           nullptr) == 0)
    return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  std::wstring name = path.wstring();
  const bool set =
      SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
  LocalFree(descriptor);
  return set;
}

TEST_F(AtomicFileWindows, AReplacedFileKeepsItsAttributes) {
  Put(Path("r.html"), "old");
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_NE(SetFileAttributesW(Path("r.html").wstring().c_str(), kKept), 0);
  ASSERT_EQ(WriteFilesReplacing({{At("r.html"), "page"}, {At("r.csv"), "table"}}), "");
  EXPECT_EQ(ReadAll(Path("r.html")), "page");
  EXPECT_EQ(GetFileAttributesW(Path("r.html").wstring().c_str()) & kKept, kKept);
  // The new one is an ordinary file, though it was written under a hidden name.
  EXPECT_EQ(GetFileAttributesW(Path("r.csv").wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(AtomicFileWindows, AReplacedFileKeepsItsSecurityDescriptor) {
  Put(Path("r.html"), "old");
  // Everyone may read, the administrators may do anything, nothing inherited.
  ASSERT_TRUE(SetDacl(Path("r.html"), L"D:P(A;;FR;;;WD)(A;;FA;;;BA)"));
  const std::wstring before = DaclOf(Path("r.html"));
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(WriteFileReplacing(At("r.html"), "page"), "");
  EXPECT_EQ(ReadAll(Path("r.html")), "page");
  EXPECT_EQ(DaclOf(Path("r.html")), before);
}

// A child saving 2 MiB again and again is ended while a temporary file of it is there.
TEST_F(AtomicFileWindows, ASaveEndedHalfwayLeavesNothingThatTheNextSaveKeeps) {
  Put(Path("k00.html"), "old");
  const StartedProcess child =
      StartProcess(L"\"" + SavingChildPath().wstring() + L"\" \"" + Path("k00.html").wstring() +
                   L"\" " + std::to_wstring(2 << 20));
  ASSERT_TRUE(child.process) << "error " << GetLastError();
  // Any name beside the report's is a temporary file of the child's.
  const auto saving = [&] { return Files().size() > 1; };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!saving() && std::chrono::steady_clock::now() < deadline &&
         WaitForSingleObject(child.process.Get(), 0) == WAIT_TIMEOUT)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const bool seen = saving();
  TerminateProcess(child.process.Get(), 9);
  WaitForSingleObject(child.process.Get(), 60000);
  ASSERT_TRUE(seen) << "no temporary file appeared";

  // The report is the old one or a whole new one, never a part.
  const std::string report = ReadAll(Path("k00.html"));
  EXPECT_TRUE(report == "old" || report == std::string(2 << 20, 'x')) << report.size();
  ASSERT_EQ(WriteFileReplacing(At("k01.html"), "page"), "");
  EXPECT_EQ(Files(), (std::vector<std::string>{"k00.html", "k01.html"}));
}

}  // namespace
