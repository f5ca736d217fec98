// Registration answers come from the far end of a modem call: any bytes at all must end in a record
// or a clean error, and what was read must write back to a form that reads the same again.
#include "regwizard/Packet.h"
#include "regwizard/PelregError.h"
#include "regwizard/Registration.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > pelreg::kMaxPacketFileBytes)
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);

    pelreg::PacketStream answer(bytes);
    try {
        pelreg::CheckRegistrationAnswer(answer);
    } catch (const pelreg::PacketError&) {
    } catch (const pelreg::PelregError&) {
    }

    pelreg::PacketStream input(bytes);
    std::unique_ptr<pelreg::CPacketRecord> record;
    try {
        record = pelreg::ReadPacketRecord(input);
    } catch (const pelreg::PacketError&) {
        return 0;
    }
    if (!record)
        return 0;
    pelreg::PacketStream first;
    record->Write(first);
    pelreg::PacketStream again(first.Data());
    std::unique_ptr<pelreg::CPacketRecord> reread;
    try {
        reread = pelreg::ReadPacketRecord(again);
    } catch (const pelreg::PacketError&) {
        __builtin_trap();  // our own output must always read back
    }
    if (!reread)
        __builtin_trap();
    pelreg::PacketStream second;
    reread->Write(second);
    if (second.Data() != first.Data())
        __builtin_trap();
    return 0;
}
