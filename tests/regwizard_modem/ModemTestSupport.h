#pragma once
// The modem tests' fixture: the real dialogs over scratch settings, simulated modems on chosen COM
// ports (every other port absent), the publisher's end played by the real rz and sz, and the texts
// each modem dialog put on its status line. The state machines' delays run scaled
// (PELREG_TIME_SCALE), so a whole call takes seconds.
#include "tests/regwizard_ui/DialogTestSupport.h"

#include "regwizard/Packet.h"
#include "regwizard/Registration.h"
#include "regwizard/comms/CRegModem.h"
#include "regwizard/comms/modemsim/ModemSimulator.h"
#include "regwizard/ui/ModemFlow.h"
#include "regwizard/ui/ModemSearchDlg.h"
#include "regwizard/ui/ModemSupport.h"
#include "regwizard/ui/SendRegDlg.h"
#include "regwizard/ui/SysInfoDlg.h"

#include "platform/os/serialPort.h"

#include <wx/weakref.h>

#include <memory>

namespace pelreg::ui::test {

using Texts = std::vector<std::string>;

inline constexpr int kComPorts = 8;

// The owner pressing a button once the condition holds, looked at every 20 ms by a timer. Timers
// of the toolkit run inside a modem command's wait too, as the window system's input does.
inline void PressWhen(wxDialog& dialog, int id, int times, std::function<bool()> when) {
    wxWeakRef<wxDialog> alive(&dialog);
    Soon(
        [alive, id, times, when] {
            if (!alive)
                return;
            if (!when()) {
                PressWhen(*alive, id, times, when);
                return;
            }
            for (int i = 0; i < times; ++i)
                Press(*alive, id);
        },
        20);
}

inline std::vector<uint8_t> Bytes(CPacketRecord& record) {
    PacketStream stream;
    record.Write(stream);
    return stream.Data();
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ModemFlowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ::setenv("PELREG_TIME_SCALE", "0.05", 1);
        ::setenv("TMPDIR", dir_.c_str(), 1);
        // Every port is absent unless a test puts a modem on it.
        for (int com = 1; com <= kComPorts; ++com)
            vorn::os::SerialPort::setDevicePath(com, dir_ + "/no-such-tty" + std::to_string(com));
        std::filesystem::create_directories(Far());
        SetModemStatusWatcher([this](uint32_t id, const std::string& text) { statuses_.emplace_back(id, text); });
    }

    void TearDown() override {
        SetModemStatusWatcher(nullptr);
        modems_.clear();
        for (int com = 1; com <= kComPorts; ++com)
            vorn::os::SerialPort::setDevicePath(com, "");
        ::unsetenv("PELREG_TIME_SCALE");
        ::unsetenv("TMPDIR");
        DialogTest::TearDown();
    }

    // A simulated modem on COM n.
    modemsim::ModemSimulator& PutModem(int com, modemsim::Script script) {
        script.workDir = Far();
        script.publisherErrors = dir_ + "/far-errors.txt";
        auto modem = std::make_unique<modemsim::ModemSimulator>(std::move(script));
        std::string error;
        EXPECT_TRUE(modem->Start(&error)) << error;
        vorn::os::SerialPort::setDevicePath(com, modem->DevicePath());
        modems_.push_back(std::move(modem));
        return *modems_.back();
    }

    static modemsim::Script Publisher() {
        modemsim::Script script;
        script.publisher = {"sh", "-c", "rz -b -y -q && sz -b -q answer.pkt"};
        return script;
    }

    // The publisher's answer: a folder named by the customer number holding an accepting status.
    void WriteAnswer(const std::string& customerNumber, uint32_t number) {
        CPacketFolder folder;
        folder.name = customerNumber;
        auto status = std::make_unique<CPacketStatus>();
        status->textA = "Thank you";
        status->number = number;
        folder.AddChild(std::move(status));
        const std::vector<uint8_t> bytes = Bytes(folder);
        std::ofstream(Far() + "/answer.pkt", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The request the far end received.
    std::string ReceivedRequestPath() const {
        for (const auto& entry : std::filesystem::directory_iterator(Far()))
            if (entry.path().filename().string().rfind("REG", 0) == 0)
                return entry.path().string();
        return {};
    }

    Texts StatusesOf(uint32_t dialogId) const {
        Texts texts;
        for (const auto& [id, text] : statuses_)
            if (id == dialogId)
                texts.push_back(text);
        return texts;
    }

    static void FillDetails(wxDialog& d) {
        Type(d, 1005, "Ann");
        Type(d, 1006, "Smith");
        Type(d, 1007, "Ardennes Maps Ltd");
        Type(d, 1009, "1 Main St");
        Type(d, 1010, "Suite 4");
        Type(d, 1011, "Town");
        Type(d, 1012, "XX");
        Type(d, 1013, "55501");
        Type(d, 1014, "123 555 6789");
        Type(d, 1008, "ann@example.com");
        SelectCountry(d, "United States");
        Press(d, 1);
    }

    std::string Far() const { return dir_ + "/far"; }

    std::vector<std::pair<uint32_t, std::string>> statuses_;
    std::vector<std::unique_ptr<modemsim::ModemSimulator>> modems_;
};

} // namespace pelreg::ui::test
