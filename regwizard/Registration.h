#pragma once
// The registration request the modem flow sends and the answer it reads back, and the private
// temporary file that carries both.
#include "regwizard/Packet.h"

#include <memory>
#include <string>

namespace pelreg {

class CIniFile;
class CPelregApp;

// What the owner entered in Registration Information.
struct OwnerDetails {
    std::string firstName, lastName, company, address1, address2, city, zip, state;
    std::string country;  // the chosen country's name
    std::string phone, email;
};

// A folder named by the owner's CustomerNumber holding one section of sixteen pairs.
std::unique_ptr<CPacketFolder> BuildRegistrationRequest(const CIniFile& config, const CIniFile& owner,
                                                        const OwnerDetails& details, const std::string& productCode,
                                                        const std::string& systemInformation);
std::unique_ptr<CPacketFolder> BuildRegistrationRequest(const CPelregApp& app, const OwnerDetails& details,
                                                        const std::string& systemInformation);

// Checks an answer packet and answers the customer number it carries; throws PacketError (read
// failure) or PelregError (an answer the wizard must not accept).
std::string CheckRegistrationAnswer(PacketStream& file);
// What became of an answer file.
enum class AnswerOutcome {
    kRefused,   // missing, unreadable or refusing the registration: the owner file is untouched
    kStored,    // accepted, and its customer number is the owner's CustomerNumber now
    kNotStored, // accepted, but the owner file could not keep the number (its LastError says why)
};
// Reads the answer file, checks it and stores its customer number in the owner file.
AnswerOutcome StoreRegistrationAnswer(const std::string& path, CIniFile& owner);

// Reads a whole packet file, at most kMaxPacketFileBytes; throws PacketError.
inline constexpr size_t kMaxPacketFileBytes = 1u << 20;
PacketStream ReadPacketFile(const std::string& path);

// The packet file of one pass of the modem flow: "REG<n>" inside a directory of its own (mode 0700)
// made for the run, created exclusively and never through a link. Both go away with the object.
class CTempPacketFile {
public:
    CTempPacketFile() = default;
    ~CTempPacketFile() { Remove(); }
    CTempPacketFile(const CTempPacketFile&) = delete;
    CTempPacketFile& operator=(const CTempPacketFile&) = delete;

    // Base folder: $TMPDIR, else $TMP, else the per-user folder (each only when it exists).
    bool Create();
    bool CreateIn(const std::string& baseFolder);
    // Writes the record as the whole file content.
    bool WriteRecord(CPacketRecord& record);
    void Remove();

    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string path_;
};

} // namespace pelreg
