#pragma once
// CPelregApp: what every part of one wizard run shares: the two settings files, the wizard's folder,
// the product name, the chosen country with the methods it offers, and the host callback.
#include "regwizard/CountryData.h"
#include "regwizard/HelperDll.h"
#include "regwizard/IniFile.h"
#include "regwizard/PelregApi.h"

#include <array>
#include <memory>
#include <string>

namespace pelreg {

// Owner settings file, in the per-user folder.
inline constexpr const char* kOwnerIniName = "PELREGUSR.INI";
// Configuration file looked for beside the library when the host names none.
inline constexpr const char* kConfigIniName = "PELREG.INI";
// Overrides the per-user folder (absolute paths only).
inline constexpr const char* kUserFolderVariable = "PELREG_USER_DIR";

// The per-user folder that replaces the old Windows directory: $PELREG_USER_DIR, else
// $XDG_CONFIG_HOME/pelreg, else $HOME/.config/pelreg. Throws PelregError when none is known.
std::string FindUserFolder();
// Folder (with a trailing "/") of the loaded file that holds the given address.
std::string FindModuleFolder(const void* addressInModule);

class CPelregApp {
public:
    CPelregApp();
    ~CPelregApp();
    CPelregApp(const CPelregApp&) = delete;
    CPelregApp& operator=(const CPelregApp&) = delete;

    // Folder of the library (gets a trailing "/"). False when the folder is not absolute.
    bool InitInstance(const std::string& libraryFolder);
    int ExitInstance();

    // Throws PelregError when a path cannot be found.
    void OpenIniFiles(const char* configPath);
    // Throws PelregError when the configuration names no application.
    const std::string& ReadApplicationName();

    bool ComputeMethods();
    int32_t GetMethods() const { return methods_; }
    // Entry [methods] of a table of dialog ids; throws PelregError when methods has no entry or
    // its entry is 0 (no dialog).
    uint32_t PickByMethods(const std::array<uint32_t, 4>& table) const;
    const std::string& GetVariantText() const { return variantText_; }

    void BuildProductCode(std::string& out) const;
    // Empty when building the code failed.
    std::string BuildProductCode() const noexcept;
    std::string BuildDialNumber(const CountryData& country, const RegNumber& entry, bool withPrefix) const;

    CountryData* GetCountry() const { return country_.get(); }
    void SetCountry(std::unique_ptr<CountryData> country) { country_ = std::move(country); }

    // Forwarding to the country library; 0 or false without it.
    int32_t GetInternationalData(uint16_t country, CountryData& record);
    int32_t FillCountryComboBox(NatdatAddCountryFn addCountry, void* context, uint16_t selectCountry);
    bool GetCountryName(uint16_t country, std::string& name);
    bool GetWebSite(uint32_t selector, std::string& text);

    CIniFile& ConfigIni() { return configIni_; }
    const CIniFile& ConfigIni() const { return configIni_; }
    CIniFile& OwnerIni() { return ownerIni_; }
    const CIniFile& OwnerIni() const { return ownerIni_; }
    const std::string& LibraryFolder() const { return libraryFolder_; }
    const std::string& ApplicationName() const { return applicationName_; }
    CNatdatDll* NatdatDll() { return natdat_.get(); }

    void SetCallback(RegisterCallback callback) { callback_ = callback; }
    RegisterCallback GetCallback() const { return callback_; }
    void Notify(int32_t code, void* window, uint32_t id, uint32_t data) const;
    // No help engine here: the host shows help.
    void WinHelp(uint32_t data, uint32_t command) const { Notify(5, nullptr, command, data); }

    // The registration flag: [<Application>] Registered of the owner file.
    bool IsRegistered() const;
    bool SetRegistered();

private:
    CIniFile configIni_;
    CIniFile ownerIni_;
    std::string libraryFolder_;
    std::string applicationName_;
    int32_t methods_ = 0;
    std::unique_ptr<CNatdatDll> natdat_;
    std::unique_ptr<CountryData> country_;
    std::string variantText_;
    RegisterCallback callback_ = nullptr;
};

// The library's one application object.
CPelregApp& PelregApp();

} // namespace pelreg
