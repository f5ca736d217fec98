#pragma once
// CNatdatDll and CCpuinfDll: the wrappers around the helper libraries. Each loads its library on the
// first call that needs it, by absolute path from the wizard's folder only (a bare name would let
// the loader's search path pick any library of that name), and keeps it until the wrapper dies.
#include "regwizard/CountryData.h"
#include "regwizard/HelperLibraries.h"

#include <string>

namespace pelreg {

class CDynamicLibrary {
public:
    CDynamicLibrary() = default;
    ~CDynamicLibrary() { Free(); }
    CDynamicLibrary(const CDynamicLibrary&) = delete;
    CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;

    // Refuses anything but an absolute path.
    bool Load(const std::string& path);
    void Free();
    bool IsLoaded() const { return handle_ != nullptr; }
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

class CNatdatDll {
public:
    explicit CNatdatDll(std::string folder) : folder_(std::move(folder)) {}
    virtual ~CNatdatDll() = default;

    bool Load();
    std::string LibraryPath() const;

    int32_t GetInternationalData(uint16_t country, const std::string& configPath, CountryData& record);
    int32_t FillCountryComboBox(NatdatAddCountryFn addCountry, void* context, uint16_t selectCountry);
    bool GetCountryName(uint16_t country, std::string& name);
    bool GetWebSite(uint32_t selector, const std::string& configPath, std::string& text);

private:
    std::string folder_;
    CDynamicLibrary library_;
};

class CCpuinfDll {
public:
    explicit CCpuinfDll(const std::string& folder);

    bool Load();
    void Free() { library_.Free(); }
    const std::string& Path() const { return path_; }

    // Processor type (ProcessorFamily.h), or -1 when the library or its entry is missing or the
    // library cannot tell.
    int GetCpuType();
    // Speed in MHz, or 0 when the library or its entry is missing.
    int GetCpuSpeed();

private:
    std::string path_;
    CDynamicLibrary library_;
};

} // namespace pelreg
