// The panel endpoint's Windows rules over its real named pipe: served only while open, the
// pipe's security descriptor (this user alone), a name taken by another pipe first, a pipe
// that does not belong to the console it names, markers of consoles that are gone, and the
// list of running consoles, two of them in processes of their own.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <optional>
#include <sstream>
#include <thread>

#include "EndpointFixture.h"
#include "PanelClient.h"
#include "PanelCommands.h"
#include "TwoConsoles.h"
#include "WideText.h"
#include "WinHandles.h"
#include "support/StartedProcess.h"

namespace {

using namespace std::chrono_literals;

// Copies this process's user SID out as raw bytes. The first GetTokenInformation call has no
// buffer and only learns the size needed. The second fills a buffer of that size. The SID points
// into that buffer, so its GetLengthSid bytes are copied before the buffer is freed on return.
std::vector<std::uint8_t> OwnSid() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  const UniqueHandle owned(token);
  DWORD size = 0;
  // With no buffer this call only reports the size through size. Its failure is expected, so it is
  // not checked.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> info(size);
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, info.data(), size, &size));
  const PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
  const auto* bytes = static_cast<const std::uint8_t*>(sid);
  return {bytes, bytes + GetLengthSid(sid)};
}

// Gives the SID in its "S-1-..." text form, or "?" when conversion fails, so a comparison fails
// readably instead of stopping the test. The text comes from ConvertSidToStringSidW and must be
// released with LocalFree, which happens after it is copied into UTF-8.
std::string SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "?";
  const std::string result = Utf8FromWide(text);
  LocalFree(text);
  return result;
}

// A pipe of the given name made by this test, as a process that came first would make it.
HANDLE MakePipe(const std::string& name) {
  // The null security attributes give this pipe the default descriptor, not the console's. While
  // the caller holds the handle, this instance keeps the name.
  return CreateNamedPipeW(WideFromUtf8(name).c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, PIPE_UNLIMITED_INSTANCES, 4096, 4096,
                          0, nullptr);
}

// Gives %LOCALAPPDATA%\corvala-sim, the directory where the tests expect one .endpoint marker per
// running console. n is the length without the terminator. A backslash is added only when missing,
// so "C:\x" and "C:\x\" both end up with a single separator.
std::wstring MarkerDirectory() {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  EXPECT_GT(n, 0u);
  std::wstring directory(base, n);
  if (directory.back() != L'\\') directory += L'\\';
  return directory + L"corvala-sim";
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The location and error that RunningPanelEndpoints fills are dropped. A failure shows up only as
// a list that differs from the expected one.
std::vector<std::string> Running() {
  std::vector<std::string> endpoints;
  std::string where, error;
  RunningPanelEndpoints(endpoints, where, error);
  return endpoints;
}

TEST_F(EndpointTest, ServedOnlyWhileOpenUnderANameOfUserAndProcess) {
  std::string error;
  EXPECT_FALSE(ConnectPanelEndpoint(OwnEndpoint(), error));  // nothing before open
  const std::vector<std::uint8_t> sid = OwnSid();
  // The name carries both the user's SID and the process id. Two users' consoles, or two consoles
  // of one user, therefore never share a pipe name.
  const std::string expected = "\\\\.\\pipe\\corvala-sim-" +
                               SidText(const_cast<std::uint8_t*>(sid.data())) + "-" +
                               std::to_string(GetCurrentProcessId());
  EXPECT_EQ(OwnEndpoint(), expected);

  OpenLikeTheConsole();
  PanelClient client;
  ASSERT_TRUE(client.Connect(OwnEndpoint(), error)) << error;
  ASSERT_TRUE(client.WaitForRack(3s)) << client.Error();
  // The console here is this test process, so the rack reports this process's id.
  EXPECT_EQ(client.Rack().processId, static_cast<std::uint32_t>(GetCurrentProcessId()));
  ASSERT_EQ(client.Rack().boards.size(), CorvalaSim_BoardCount());
  // Exactly one endpoint is listed, and it is this process's own.
  EXPECT_EQ(Running(), std::vector<std::string>{OwnEndpoint()});

  Corvala_CloseControllers_std();
  // The predicate never holds, so WaitUntil must return false. The call only gives the client up
  // to 3 s to notice that the pipe was closed under it.
  EXPECT_FALSE(client.WaitUntil([](const PanelRack&) { return false; }, 3s));
  EXPECT_FALSE(client.Connected());  // the console closed the endpoint
  EXPECT_FALSE(ConnectPanelEndpoint(OwnEndpoint(), error));
  EXPECT_TRUE(Running().empty());
}

TEST_F(EndpointTest, ThePipeGrantsThisUserAloneAndNothingToEveryoneOrTheNetwork) {
  OpenLikeTheConsole();
  // READ_CONTROL is requested on top of read and write because GetSecurityInfo needs it to read
  // the DACL through this handle.
  UniqueHandle pipe(CreateFileW(WideFromUtf8(OwnEndpoint()).c_str(),
                                GENERIC_READ | GENERIC_WRITE | READ_CONTROL, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(pipe) << GetLastError();
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(pipe.Get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr) << "no DACL: everyone would have every right";
  const std::vector<std::uint8_t> own = OwnSid();
  std::vector<std::string> granted;
  // Every ACE must be an allow ACE; any other type fails the assertion. Each grantee's SID text is
  // collected so the whole list can be compared at once.
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    const auto* header = static_cast<ACE_HEADER*>(ace);
    ASSERT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE) << "ACE " << i;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // SidStart is the first part of the SID stored inside the ACE, so its address is the SID
    // itself.
    granted.push_back(SidText(&allowed->SidStart));
  }
  // dacl points into descriptor, so dacl is not read after this line.
  LocalFree(descriptor);
  // One grantee only: this user. Any group, or any second ACE, makes the vectors differ.
  EXPECT_EQ(granted, std::vector<std::string>{SidText(const_cast<std::uint8_t*>(own.data()))});
  // The equality above already rules these SIDs out. Checking each one by itself names the one
  // granted in the failure message.
  for (const char* other : {"S-1-1-0", "S-1-5-2", "S-1-5-7", "S-1-5-11"}) {
    EXPECT_EQ(std::count(granted.begin(), granted.end(), other), 0) << other;
  }
}

TEST_F(EndpointTest, ANameTakenFirstByAnotherPipeIsNotServed) {
  // Made before the console opens, this pipe holds the name first. The open is expected to report
  // "in use" on standard error rather than serve beside it.
  UniqueHandle squatter(MakePipe(OwnEndpoint()));
  ASSERT_TRUE(squatter) << GetLastError();
  ::testing::internal::CaptureStderr();
  OpenLikeTheConsole();
  // Only what OpenLikeTheConsole wrote to standard error is captured, so the search cannot match
  // output from earlier steps.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(OwnEndpoint() + ": in use"), std::string::npos) << said;
  // Listed nowhere: no marker was made for a pipe the console does not hold.
  EXPECT_TRUE(Running().empty());
}

TEST_F(EndpointTest, APipeServedByAnotherProcessThanItsNameGivesIsRefused) {
  // This process serves the endpoint of another (made-up) console: a squatter of its name.
  const std::string other = PanelEndpointOf(CurrentPanelProcess() + 4);
  // This process serves a pipe that carries another pid in its name. ConnectPanelEndpoint has to
  // compare the pipe's server against that pid and refuse with exactly the message below.
  UniqueHandle squatter(MakePipe(other));
  ASSERT_TRUE(squatter) << GetLastError();
  std::string error;
  EXPECT_FALSE(ConnectPanelEndpoint(other, error));
  EXPECT_EQ(error, other + ": served by another process than the console it names");
}

TEST_F(EndpointTest, MarkersOfConsolesThatAreGoneAreNeitherListedNorKept) {
  // A console that crashed without its marker going: a process id that runs no console.
  ASSERT_TRUE(CreateDirectoryW(MarkerDirectory().c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  // The marker is named the way the test expects a console's marker to be named. No live console
  // runs under that pid.
  const std::wstring gone = MarkerDirectory() + L"\\corvala-sim-4294967290.endpoint";
  {
    // The inner scope closes the handle right away, so the marker is left as a closed, empty file.
    UniqueHandle marker(CreateFileW(gone.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(marker) << GetLastError();
  }
  // The stale marker is already left out before any console opens. Listing therefore checks that
  // the console is alive, not only that its file exists.
  EXPECT_TRUE(Running().empty());
  OpenLikeTheConsole();
  // Opening a console deletes markers whose consoles are gone.
  EXPECT_FALSE(FileExists(gone));
  EXPECT_EQ(Running(), std::vector<std::string>{OwnEndpoint()});
  // The command line's list says the same.
  std::ostringstream out, err;
  PanelOptions options;
  options.listEndpoints = true;
  // The command-line list goes through RunPanelCommand in this process and prints one path per
  // line with status 0.
  EXPECT_EQ(RunPanelCommand(options, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), OwnEndpoint() + "\n");
  // Closing removes this process's own marker as well.
  Corvala_CloseControllers_std();
  EXPECT_FALSE(FileExists(MarkerDirectory() + L"\\corvala-sim-" +
                          std::to_wstring(GetCurrentProcessId()) + L".endpoint"));
}

// A tiny console (SimHost) in a process of its own, talked to line by line through its
// standard input and output.
class HostProcess {
 public:
  // input_ is closed before the wait so the host reads end of file. In the wrong order the host
  // would stay blocked on its input, and every destruction would wait the full 5 s and then kill
  // it. process_ is empty when Start failed, so nothing is waited for.
  ~HostProcess() {
    input_.Reset();  // its input ends: it quits
    if (process_ && WaitForSingleObject(process_.Get(), 5000) != WAIT_OBJECT_0) {
      TerminateProcess(process_.Get(), 1);
    }
  }
  // Makes two anonymous pipes with inheritable handles, then clears inheritance on this side's
  // ends so the child inherits only its own ends. childInput and childOutput close the child's
  // ends when Start returns. After that, once the child exits, PeekNamedPipe on output_ fails
  // instead of waiting forever. Standard error is shared with the test.
  bool Start() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, ourIn = nullptr, ourOut = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &ourIn, &inherit, 0)) return false;
    const UniqueHandle childInput(childIn);
    input_ = UniqueHandle(ourIn);
    // If this fails, input_ is already set and is closed by the destructor.
    if (!CreatePipe(&ourOut, &childOut, &inherit, 0)) return false;
    const UniqueHandle childOutput(childOut);
    output_ = UniqueHandle(ourOut);
    SetHandleInformation(ourIn, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(ourOut, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    StartedProcess started = StartProcess(
        L"\"" + PathBesideThisProgram(L"corvala_panel_sim_host.exe") + L"\"", startup, true);
    if (!started.process) return false;
    process_ = std::move(started.process);
    pid_ = started.id;
    return true;
  }
  DWORD Pid() const { return pid_; }
  // One line per command, ended by "\n". How many bytes were written is not checked.
  void Write(const std::string& line) {
    const std::string text = line + "\n";
    DWORD put = 0;
    WriteFile(input_.Get(), text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
  }
  // The next line it prints, without its line break; nullopt when none came in time.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // A full line already in text_ is returned before anything more is read.
      const std::size_t end = text_.find('\n');
      if (end != std::string::npos) {
        std::string line = text_.substr(0, end);
        text_.erase(0, end + 1);
        // Drops a trailing '\r' so CRLF output compares equal to plain lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      DWORD available = 0;
      // Polls without blocking. Failure, for example a broken pipe after the host exited, ends the
      // read with nullopt.
      if (!PeekNamedPipe(output_.Get(), nullptr, 0, nullptr, &available, nullptr)) return {};
      if (available > 0) {
        char buffer[4096];
        DWORD got = 0;
        // Reads no more than is available so ReadFile returns at once instead of blocking.
        const DWORD want = std::min<DWORD>(available, sizeof buffer);
        if (!ReadFile(output_.Get(), buffer, want, &got, nullptr)) return {};
        text_.append(buffer, got);
        continue;
      }
      // The deadline is checked only when nothing is waiting. Data that keeps arriving is read
      // even past it.
      if (std::chrono::steady_clock::now() >= deadline) return {};
      std::this_thread::sleep_for(5ms);
    }
  }
  // Gives 1 when the host has not ended within 20 s, so a hang never passes as exit code 0.
  DWORD Wait() {
    DWORD code = 1;
    if (WaitForSingleObject(process_.Get(), 20000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process_.Get(), &code);
    }
    return code;
  }

 private:
  UniqueHandle process_, input_, output_;
  DWORD pid_ = 0;
  // Bytes read but not yet returned, which can end in half a line.
  std::string text_;
};

TEST_F(EndpointTest, TwoConsolesAtOnceAreListedNewestFirst) {
  HostProcess first, second;
  ASSERT_TRUE(first.Start());
  const auto firstReady = first.ReadLine();
  ASSERT_TRUE(firstReady && firstReady->starts_with("ready ")) << firstReady.value_or("(none)");
  // The pause keeps the two consoles' start times apart, so the newest-first order cannot depend
  // on a tie.
  std::this_thread::sleep_for(20ms);  // so the second one is clearly the newer
  ASSERT_TRUE(second.Start());
  const auto secondReady = second.ReadLine();
  ASSERT_TRUE(secondReady && secondReady->starts_with("ready ")) << secondReady.value_or("(none)");
  // substr(6) drops "ready ", which is six characters, and leaves the endpoint path.
  const std::string firstPath = firstReady->substr(6), secondPath = secondReady->substr(6);
  EXPECT_EQ(firstPath, PanelEndpointOf(first.Pid()));
  EXPECT_EQ(secondPath, PanelEndpointOf(second.Pid()));

  // The list puts the newest console first.
  EXPECT_EQ(Running(), (std::vector<std::string>{secondPath, firstPath}));
  // A command answered with a line shows the first host is still serving after the second one
  // started.
  first.Write("led 0 7 1");
  EXPECT_EQ(first.ReadLine(), "ok 0");
  ExpectEachConsoleServedAndTheNewestChosen(firstPath, static_cast<std::uint32_t>(first.Pid()),
                                            secondPath, static_cast<std::uint32_t>(second.Pid()));

  first.Write("quit");
  EXPECT_EQ(first.ReadLine(), "bye");
  // A "quit" ends the host cleanly with status 0.
  EXPECT_EQ(first.Wait(), 0u);
  // The first console's endpoint leaves the list as soon as that console exits.
  EXPECT_EQ(Running(), std::vector<std::string>{secondPath});
  second.Write("quit");
  EXPECT_EQ(second.ReadLine(), "bye");
  EXPECT_EQ(second.Wait(), 0u);
  EXPECT_TRUE(Running().empty());
}

}  // namespace
