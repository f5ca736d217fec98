#include "regwizard/HelperDll.h"

#include "regwizard/ProcessorFamily.h"
#include "regwizard/Utility.h"

#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace pelreg {
namespace {

// Longest text the wizard accepts from the country library; more is treated as no text.
constexpr int32_t kMaxLibraryText = 4096;

template <typename Fn>
Fn Lookup(const CDynamicLibrary& library, const char* name) {
    return reinterpret_cast<Fn>(library.Symbol(name));
}

// The two-call protocol: ask the length, then fetch into a buffer of exactly that size.
template <typename Call>
bool FetchText(Call call, std::string& text) {
    text.clear();
    try {
        const int32_t length = call(nullptr, 0u);
        if (length <= 0 || length > kMaxLibraryText)
            return false;
        std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
        call(buffer.data(), static_cast<uint32_t>(buffer.size()));
        buffer.back() = '\0';
        text = buffer.data();
    } catch (...) {
        text.clear();
    }
    return !text.empty();
}

} // namespace

bool CDynamicLibrary::Load(const std::string& path) {
    if (handle_)
        return true;
    if (path.empty() || path.front() != '/')
        return false;
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

void CDynamicLibrary::Free() {
    if (handle_)
        ::dlclose(handle_);
    handle_ = nullptr;
}

void* CDynamicLibrary::Symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

std::string CNatdatDll::LibraryPath() const { return JoinPath(folder_, PELREG_NATDAT_LIBRARY); }

bool CNatdatDll::Load() {
    try {
        return library_.Load(LibraryPath());
    } catch (...) {
        return false;
    }
}

int32_t CNatdatDll::GetInternationalData(uint16_t country, const std::string& configPath, CountryData& record) {
    if (!Load())
        return 0;
    const auto fn = Lookup<NatdatGetInternationalDataFn>(library_, "GetInternationalData");
    if (!fn)
        return 0;
    const int32_t result = fn(country, configPath.c_str(), &record, sizeof record);
    TerminateFields(record);
    return result;
}

int32_t CNatdatDll::FillCountryComboBox(NatdatAddCountryFn addCountry, void* context, uint16_t selectCountry) {
    if (!addCountry || !Load())
        return 0;
    const auto fn = Lookup<NatdatFillCountryComboBoxFn>(library_, "FillCountryComboBox");
    return fn ? fn(addCountry, context, selectCountry) : 0;
}

bool CNatdatDll::GetCountryName(uint16_t country, std::string& name) {
    name.clear();
    if (!Load())
        return false;
    const auto fn = Lookup<NatdatGetCountryNameFn>(library_, "GetCountryName");
    if (!fn)
        return false;
    return FetchText([&](char* buffer, uint32_t size) { return fn(country, buffer, size); }, name);
}

bool CNatdatDll::GetWebSite(uint32_t selector, const std::string& configPath, std::string& text) {
    text.clear();
    if (!Load())
        return false;
    const auto fn = Lookup<NatdatGetWebSiteFn>(library_, "GetWebSite");
    if (!fn)
        return false;
    return FetchText([&](char* buffer, uint32_t size) { return fn(selector, configPath.c_str(), buffer, size); }, text);
}

CCpuinfDll::CCpuinfDll(const std::string& folder) : path_(JoinPath(folder, PELREG_CPUINF_LIBRARY)) { Load(); }

bool CCpuinfDll::Load() { return library_.Load(path_); }

int CCpuinfDll::GetCpuType() {
    if (!Load())
        return -1;
    const auto fn = Lookup<CpuinfWincpuidFn>(library_, "wincpuid");
    if (!fn)
        return -1;
    const int type = fn() & 0x7FFF;
    return type == kUnknownProcessorAnswer ? -1 : type;
}

int CCpuinfDll::GetCpuSpeed() {
    if (!Load())
        return 0;
    const auto fn = Lookup<CpuinfCpuspeedFn>(library_, "cpuspeed");
    if (!fn)
        return 0;
    const CpuSpeedRecord record = fn(0);
    return static_cast<int>(record.normalisedMhz & 0x7FFFFFFF);
}

} // namespace pelreg
