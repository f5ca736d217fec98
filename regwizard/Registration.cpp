#include "regwizard/Registration.h"

#include "regwizard/IniFile.h"
#include "regwizard/PelregApp.h"
#include "regwizard/PelregError.h"
#include "regwizard/Utility.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelreg {
namespace {

// The customer number goes into the owner file and names the next request: it must be a plain value
// that cannot open a section or a key of its own.
bool IsAcceptableCustomerNumber(const std::string& text) {
    if (text.size() > CIniFile::kMaxValueLength)
        return false;
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E || c == '[' || c == '=')
            return false;
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

} // namespace

std::unique_ptr<CPacketFolder> BuildRegistrationRequest(const CIniFile& config, const CIniFile& owner,
                                                        const OwnerDetails& details, const std::string& productCode,
                                                        const std::string& systemInformation) {
    auto section = std::make_unique<CPacketSection>();
    section->name = config.GetString("Configuration", "Application", "");
    section->AddPair("Version", config.GetString("Configuration", "Version", ""));
    section->AddPair("ParentPartNumber", config.GetString("Configuration", "ParentPartNumber", ""));
    section->AddPair("FirstName", details.firstName);
    section->AddPair("LastName", details.lastName);
    section->AddPair("Company", details.company);
    section->AddPair("Title", "");
    section->AddPair("Address1", details.address1);
    section->AddPair("Address2", details.address2);
    section->AddPair("City", details.city);
    section->AddPair("Zip", details.zip);
    section->AddPair("State", details.state);
    section->AddPair("Country", details.country);
    section->AddPair("Phone", details.phone);
    section->AddPair("Email", details.email);
    section->AddPair("OfferCode", productCode);
    section->AddPair("SystemInformation", systemInformation);
    auto folder = std::make_unique<CPacketFolder>();
    folder->name = owner.GetString("CustomerInformation", "CustomerNumber", "");
    folder->AddChild(std::move(section));
    return folder;
}

std::unique_ptr<CPacketFolder> BuildRegistrationRequest(const CPelregApp& app, const OwnerDetails& details,
                                                        const std::string& systemInformation) {
    std::string productCode;
    app.BuildProductCode(productCode);
    return BuildRegistrationRequest(app.ConfigIni(), app.OwnerIni(), details, productCode, systemInformation);
}

std::string CheckRegistrationAnswer(PacketStream& file) {
    CPacketFolder folder;
    file.Seek(0);
    folder.Read(file);
    if (folder.type != 1 || folder.version != 1 || folder.GetChildCount() != 1)
        throw PelregError("the answer is not one folder with one child");
    const CPacketRecord* child = folder.GetChild(0);
    if (!child || child->type != 2000 || child->version != 1)
        throw PelregError("the answer holds no status record");
    if (static_cast<const CPacketStatus*>(child)->number == 0)
        throw PelregError("the answer refuses the registration");
    if (!IsAcceptableCustomerNumber(folder.name))
        throw PelregError("the answer's customer number is not a plain value");
    return folder.name;
}

AnswerOutcome StoreRegistrationAnswer(const std::string& path, CIniFile& owner) {
    std::string customerNumber;
    try {
        PacketStream file = ReadPacketFile(path);
        customerNumber = CheckRegistrationAnswer(file);
    } catch (...) {
        return AnswerOutcome::kRefused;
    }
    return owner.WriteString("CustomerInformation", "CustomerNumber", customerNumber.c_str()) ? AnswerOutcome::kStored
                                                                                             : AnswerOutcome::kNotStored;
}

PacketStream ReadPacketFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        throw PacketError(PacketError::Kind::EndOfFile, "cannot open the packet file");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw PacketError(PacketError::Kind::EndOfFile, "the packet file is not a regular file");
    }
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            throw PacketError(PacketError::Kind::EndOfFile, "cannot read the packet file");
        }
        if (got == 0)
            break;
        data.insert(data.end(), buffer, buffer + got);
        if (data.size() > kMaxPacketFileBytes) {
            ::close(fd);
            throw PacketError(PacketError::Kind::TooComplex, "packet file too large");
        }
    }
    ::close(fd);
    return PacketStream(std::move(data));
}

namespace {

// A base folder takes the packet only when a file can be made in it and its volume has room for
// at least one more allocation unit; a volume that does not answer is left to the write to judge.
bool TakesPacketFile(const std::string& folder) {
    if (!DirectoryExists(folder) || !IsDirectoryWritable(folder))
        return false;
    const int64_t freeBytes = GetPathFreeBytes(folder);
    const int64_t clusterBytes = GetPathClusterBytes(folder);
    return freeBytes < 0 || clusterBytes < 0 || freeBytes >= clusterBytes;
}

} // namespace

bool CTempPacketFile::Create() {
    for (const char* variable : {"TMPDIR", "TMP"}) {
        const char* value = std::getenv(variable);
        if (value && value[0] == '/' && TakesPacketFile(value))
            return CreateIn(value);
    }
    try {
        const std::string userFolder = FindUserFolder();
        if (!DirectoryExists(userFolder) && !CreateDirectoryPath(userFolder, 0700))
            return false;
        return CreateIn(userFolder);
    } catch (...) {
        return false;
    }
}

bool CTempPacketFile::CreateIn(const std::string& baseFolder) {
    Remove();
    std::string pattern = JoinPath(baseFolder, "pelreg-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        return false;
    folder_ = pattern;
    // "REG" and a number, eight characters at most, as the far end has always seen it.
    const std::string name = "REG" + std::to_string(static_cast<unsigned>(::getpid()) % 100000u);
    const std::string path = JoinPath(folder_, name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Remove();
        return false;
    }
    ::close(fd);
    path_ = path;
    return true;
}

bool CTempPacketFile::WriteRecord(CPacketRecord& record) {
    if (path_.empty())
        return false;
    PacketStream stream;
    record.Write(stream);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, stream.Data().data(), stream.Data().size());
    ok = (::close(fd) == 0) && ok;
    return ok;
}

void CTempPacketFile::Remove() {
    if (!path_.empty())
        ::unlink(path_.c_str());
    if (!folder_.empty()) {
        // The transfer may leave files of its own beside the packet; the folder is ours alone.
        CFileSearch search;
        const uint32_t everything = kAttributeHidden | kAttributeSystem | kAttributeReadOnly;
        for (bool found = search.FindFirst(JoinPath(folder_, "*"), everything); found; found = search.FindNext())
            ::unlink(JoinPath(folder_, search.GetName()).c_str());
        ::rmdir(folder_.c_str());
    }
    path_.clear();
    folder_.clear();
}

} // namespace pelreg
