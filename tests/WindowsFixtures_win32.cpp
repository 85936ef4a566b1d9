/*
 * Gives tests a scratch folder and plain answers about files, links and a pipe, mostly through
 * Win32 calls. Narrow names go through Wide before they reach a W function. ProcessUser supplies
 * the user that IsOwnerOnly looks for. KeepsAccessLists writes just the list that IsOwnerOnly
 * demands and then asks IsOwnerOnly to read it back, so a change to one needs the same change in
 * the other. NamedPipe owns its handle from constructor to destructor.
 */
#include "WindowsFixtures.h"

#include <random>
#include <system_error>
#include <vector>

#include <windows.h>

#include <aclapi.h>

namespace WindowsFixtures {

namespace {

std::wstring Wide(const std::string& name)
{
    // The standard library does the conversion, so name must be in the encoding it expects of a
    // narrow path.
    return std::filesystem::path(name).wstring();
}

std::vector<unsigned char> ProcessUser()
{
    // Holds a TOKEN_USER whose Sid points into these same bytes, so a caller must keep the vector
    // alive for as long as it uses the SID.
    std::vector<unsigned char> buffer;
    HANDLE token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return buffer;
    // The first call has no buffer and is meant to fail; it only reports the size needed.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    // An empty buffer is the one sign of failure that callers test for.
    if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        buffer.clear();
    ::CloseHandle(token);
    return buffer;
}

} // namespace

std::filesystem::path NewScratchFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder = std::filesystem::temp_directory_path() / ("vexaro-test-" + std::to_string(random()));
        std::error_code ec;
        // create_directory gives false for a folder that already exists, so a name already taken
        // leads to another random number, never to a shared folder.
        if (std::filesystem::create_directory(folder, ec))
            return folder;
    }
    return {};
}

bool Exists(const std::string& name)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The attributes are those of the link itself, so a link to nothing still exists here.
    return ::GetFileAttributesExW(Wide(name).c_str(), GetFileExInfoStandard, &data) != 0;
}

bool IsOwnerOnly(const std::string& name)
{
    const std::vector<unsigned char> user = ProcessUser();
    if (user.empty())
        return false;
    const PSID userSid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring wide = Wide(name);
    // acl points into descriptor: only descriptor is freed, and only after the entry has been
    // compared.
    if (::GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // A null list would let everyone in, so it fails here. One entry is the limit: the user plus a
    // group makes AceCount 2 and the answer false. The protected bit says that nothing is
    // inherited.
    bool ownerOnly = acl && acl->AceCount == 1 &&
                     ::GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED);
    if (ownerOnly) {
        void* ace = nullptr;
        // The type is checked before the cast, since a single entry could also be one that denies.
        // The SID starts in place at SidStart.
        ownerOnly = ::GetAce(acl, 0, &ace) &&
                    static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
                    ::EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, userSid);
    }
    ::LocalFree(descriptor);
    return ownerOnly;
}

bool KeepsAccessLists()
{
    const std::string probe = "access-list-probe";
    // WRITE_DAC is needed to set the list and DELETE for the deletion on close. CREATE_NEW fails
    // on an existing file, which is thus neither changed nor deleted.
    const HANDLE file = ::CreateFileW(Wide(probe).c_str(), GENERIC_WRITE | WRITE_DAC | DELETE, 0, nullptr,
                                      CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<unsigned char> user = ProcessUser();
    bool kept = false;
    if (!user.empty()) {
        const PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
        // Ample for one entry: 8 bytes of list header, 8 of entry header and a SID of at most 68
        // make 84.
        std::vector<unsigned char> aclBuffer(256);
        auto* acl = reinterpret_cast<ACL*>(aclBuffer.data());
        // The list is read back by name before the handle is closed, because closing deletes the
        // file.
        if (::InitializeAcl(acl, static_cast<DWORD>(aclBuffer.size()), ACL_REVISION) &&
            ::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, userSid) &&
            ::SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS)
            kept = IsOwnerOnly(probe);
    }
    ::CloseHandle(file);
    return kept;
}

bool MakeSymlink(const std::string& to, const std::string& at)
{
    constexpr DWORD AllowUnprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    const std::wstring wideAt = Wide(at);
    // A system that does not know the flag rejects the call, hence the second try without it.
    if (!::CreateSymbolicLinkW(wideAt.c_str(), Wide(to).c_str(), AllowUnprivileged) &&
        !::CreateSymbolicLinkW(wideAt.c_str(), Wide(to).c_str(), 0))
        return false;
    // Wine says yes and makes nothing.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW(wideAt.c_str(), GetFileExInfoStandard, &data) &&
           (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

int HeldFiles(const std::string& folder)
{
    int held = 0;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty walk and a count of 0.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (entry.is_directory(ec))
            continue;
        // Share mode 0 clashes with a handle already open for reading or writing. The reparse flag
        // opens a link itself, not its target.
        const HANDLE file = ::CreateFileW(entry.path().wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        // Other errors, such as a denied access, do not count as held.
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        else if (::GetLastError() == ERROR_SHARING_VIOLATION)
            ++held;
    }
    return held;
}

NamedPipe::NamedPipe()
{
    // The process id separates test processes running at once, the object's address the pipes
    // within one.
    name_ = "\\\\.\\pipe\\vexaro-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this));
    const HANDLE pipe = ::CreateNamedPipeW(Wide(name_).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1,
                                           512, 512, 0, nullptr);
    // Made and the destructor test for null, so the other failure value is turned into it.
    handle_ = pipe == INVALID_HANDLE_VALUE ? nullptr : pipe;
}

NamedPipe::~NamedPipe()
{
    if (handle_)
        ::CloseHandle(handle_);
}

bool NamedPipe::Connected() const
{
    // A pipe in non-waiting mode says at once whether a client is there.
    return handle_ && !::ConnectNamedPipe(handle_, nullptr) && ::GetLastError() == ERROR_PIPE_CONNECTED;
}

} // namespace WindowsFixtures
