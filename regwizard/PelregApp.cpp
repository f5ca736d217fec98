#include "regwizard/PelregApp.h"

#include "regwizard/PelregError.h"
#include "regwizard/Utility.h"
#include "regwizard/WizardUi.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace pelreg {
namespace {

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    return value;
}

} // namespace

std::string FindUserFolder() {
    std::string folder = AbsoluteVariable(kUserFolderVariable);
    if (folder.empty()) {
        const std::string config = AbsoluteVariable("XDG_CONFIG_HOME");
        if (!config.empty()) {
            folder = JoinPath(config, "pelreg");
        } else {
            const std::string home = AbsoluteVariable("HOME");
            if (home.empty())
                throw PelregError("no per-user folder: neither XDG_CONFIG_HOME nor HOME is set");
            folder = JoinPath(JoinPath(home, ".config"), "pelreg");
        }
    }
    return AddBackslash(folder);
}

std::string FindModuleFolder(const void* addressInModule) {
    Dl_info info{};
    if (!::dladdr(addressInModule, &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return {};
    std::string folder;
    SplitFolderAndName(resolved, &folder, nullptr);
    return folder;
}

CPelregApp::CPelregApp() { ownerIni_.SetPrivate(true); }

CPelregApp::~CPelregApp() = default;

bool CPelregApp::InitInstance(const std::string& libraryFolder) {
    if (libraryFolder.empty() || libraryFolder.front() != '/')
        return false;
    libraryFolder_ = libraryFolder;
    AddBackslash(libraryFolder_);
    try {
        natdat_ = std::make_unique<CNatdatDll>(libraryFolder_);
    } catch (...) {
        MessageBoxFormat(nullptr, kMessageBoxOk, 0, StringId{55}, {});
        return false;
    }
    return true;
}

int CPelregApp::ExitInstance() {
    natdat_.reset();
    return 0;
}

void CPelregApp::OpenIniFiles(const char* configPath) {
    if (configPath && configPath[0]) {
        configIni_.SetPath(configPath);
    } else {
        if (libraryFolder_.empty())
            throw PelregError("the wizard's folder is not known");
        configIni_.SetPath(JoinPath(libraryFolder_, kConfigIniName));
    }
    ownerIni_.SetPath(JoinPath(FindUserFolder(), kOwnerIniName));
}

const std::string& CPelregApp::ReadApplicationName() {
    applicationName_ = configIni_.GetString("Configuration", "Application", "");
    if (applicationName_.empty())
        throw PelregError("the configuration names no Application");
    return applicationName_;
}

bool CPelregApp::ComputeMethods() {
    methods_ = -1;
    variantText_.clear();
    const CountryData* country = country_.get();
    if (country && country->modem.number[0]) {
        methods_ = 0;
        if (country->phone.number[0])
            methods_ += 1;
        if (country->mailAddress[0])
            methods_ += 2;
    }
    int variant = 0;
    if (methods_ == 2)
        variant = 4;
    else if (methods_ == 3)
        variant = 3;
    if (variant == 0)
        return false;
    FormatText(variantText_, "CR%d", {variant});
    return methods_ >= 0;
}

uint32_t CPelregApp::PickByMethods(const std::array<uint32_t, 4>& table) const {
    if (methods_ < 0 || static_cast<size_t>(methods_) >= table.size() || table[static_cast<size_t>(methods_)] == 0)
        throw PelregError("no dialog for registration methods " + std::to_string(methods_));
    return table[static_cast<size_t>(methods_)];
}

void CPelregApp::BuildProductCode(std::string& out) const {
    std::string code = variantText_;
    if (!code.empty())
        code += '-';
    code += configIni_.GetString("Configuration", "ParentPartNumber", "");
    out = std::move(code);
}

std::string CPelregApp::BuildProductCode() const noexcept {
    try {
        std::string code;
        BuildProductCode(code);
        return code;
    } catch (...) {
        return {};
    }
}

std::string CPelregApp::BuildDialNumber(const CountryData& country, const RegNumber& entry, bool withPrefix) const {
    std::string number;
    if (withPrefix) {
        number = ownerIni_.GetString("DialingOptions", "Prefix", "");
        if (!number.empty() && number.back() != ',')
            number += ',';
    }
    number += entry.accessPrefix;
    if (entry.dialOneFirst && country.dialOne && ownerIni_.GetInt("DialingOptions", "DialOne", 1) != 0)
        number += "1-";
    number += entry.number;
    return number;
}

int32_t CPelregApp::GetInternationalData(uint16_t country, CountryData& record) {
    return natdat_ ? natdat_->GetInternationalData(country, configIni_.GetPath(), record) : 0;
}

int32_t CPelregApp::FillCountryComboBox(NatdatAddCountryFn addCountry, void* context, uint16_t selectCountry) {
    return natdat_ ? natdat_->FillCountryComboBox(addCountry, context, selectCountry) : 0;
}

bool CPelregApp::GetCountryName(uint16_t country, std::string& name) {
    name.clear();
    try {
        return natdat_ && natdat_->GetCountryName(country, name);
    } catch (...) {
        name.clear();
        return false;
    }
}

bool CPelregApp::GetWebSite(uint32_t selector, std::string& text) {
    text.clear();
    try {
        return natdat_ && natdat_->GetWebSite(selector, configIni_.GetPath(), text);
    } catch (...) {
        text.clear();
        return false;
    }
}

void CPelregApp::Notify(int32_t code, void* window, uint32_t id, uint32_t data) const {
    if (callback_)
        callback_(code, window, id, data);
}

bool CPelregApp::IsRegistered() const {
    return !applicationName_.empty() && ownerIni_.GetInt(applicationName_, "Registered", 0) != 0;
}

bool CPelregApp::SetRegistered() {
    return !applicationName_.empty() && ownerIni_.WriteInt(applicationName_, "Registered", 1);
}

CPelregApp& PelregApp() {
    static CPelregApp app;
    return app;
}

} // namespace pelreg
