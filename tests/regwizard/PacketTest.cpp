#include "regwizard/Packet.h"
#include "regwizard/PelregError.h"
#include "regwizard/Registration.h"

#include <gtest/gtest.h>

#include <functional>

namespace pelreg {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Write(CPacketRecord& record) {
    PacketStream stream;
    record.Write(stream);
    return stream.Data();
}

void PutLe32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

std::unique_ptr<CPacketStatus> Status(uint32_t number) {
    auto status = std::make_unique<CPacketStatus>();
    status->textA = "ok";
    status->number = number;
    status->textB = "thanks";
    return status;
}

// A record of a type the reader does not know: a header and some body bytes.
Bytes UnknownRecord(uint32_t type, size_t bodySize) {
    Bytes bytes(16 + bodySize, 0x5A);
    PutLe32(bytes, 0, 1);
    PutLe32(bytes, 4, type);
    PutLe32(bytes, 8, static_cast<uint32_t>(bytes.size()));
    PutLe32(bytes, 12, 0);
    return bytes;
}

// A folder header and body written by hand around already-encoded children.
Bytes FolderAround(const std::string& name, uint32_t storedCount, const Bytes& children) {
    CPacketFolder folder;
    folder.name = name;
    Bytes bytes = Write(folder);
    PutLe32(bytes, bytes.size() - 4, storedCount);
    uint32_t sum = 0;
    for (size_t i = 16; i < bytes.size(); ++i)
        sum += bytes[i];
    PutLe32(bytes, 12, sum);
    bytes.insert(bytes.end(), children.begin(), children.end());
    PutLe32(bytes, 8, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

Bytes AnswerWith(std::vector<std::unique_ptr<CPacketRecord>> children, const std::string& name = "C-555") {
    CPacketFolder folder;
    folder.name = name;
    for (auto& child : children)
        folder.AddChild(std::move(child));
    return Write(folder);
}

TEST(Packet, WorkedExampleByteForByte) {
    auto section = std::make_unique<CPacketSection>();
    section->name = "abc";
    const Bytes sectionBytes = Write(*section);
    const Bytes expectedSection = {0x01, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00, 0x29, 0x01,
                                   0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(sectionBytes, expectedSection);

    CPacketFolder folder;
    folder.AddChild(std::move(section));
    folder.AddChild(nullptr);  // a missing child is not added
    const Bytes folderBytes = Write(folder);
    Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    expected.insert(expected.end(), expectedSection.begin(), expectedSection.end());
    EXPECT_EQ(folderBytes, expected);
    EXPECT_EQ(folder.length, 51u);
    EXPECT_EQ(folder.checksum, 1u);
}

TEST(Packet, EveryRecordTypeRoundTrips) {
    CPacketFolder folder;
    folder.name = "outer";
    auto section1001 = std::make_unique<CPacketSection1001>();
    section1001->name = "s1001";
    section1001->AddPair("k", "v");
    section1001->numberA = 1;
    section1001->numberC = 0xFFFFFFFF;
    section1001->textE = "e";
    section1001->entries.Add({"entry", 2, 3, {"x", "", "z"}});
    auto section1002 = std::make_unique<CPacketSection1002>();
    section1002->numberE = 9;
    section1002->entries.Add({0xBEEF, "t", 4, 5});
    auto section1003 = std::make_unique<CPacketSection1003>();
    section1003->entries.Add({});
    auto status2001 = std::make_unique<CPacketStatus2001>();
    status2001->textD = "d";
    status2001->numberE = 7;
    auto status2003 = std::make_unique<CPacketStatus2003>();
    status2003->numberD = 11;
    auto inner = std::make_unique<CPacketFolder>();
    inner->name = "inner";
    inner->AddChild(std::make_unique<CPacketStatus2002>());
    folder.AddChild(std::move(section1001));
    folder.AddChild(std::move(section1002));
    folder.AddChild(std::move(section1003));
    folder.AddChild(std::move(status2001));
    folder.AddChild(std::move(status2003));
    folder.AddChild(std::move(inner));
    PacketStream stream(Write(folder));

    auto record = ReadPacketRecord(stream);
    EXPECT_EQ(stream.Tell(), stream.Size());
    auto* read = dynamic_cast<CPacketFolder*>(record.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, "outer");
    ASSERT_EQ(read->GetChildCount(), 6u);
    const uint32_t types[] = {1001, 1002, 1003, 2001, 2003, 1};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(read->GetChild(i)->type, types[i]);
        EXPECT_EQ(read->GetChild(i)->version, types[i] == 1002 ? 2u : 1u);
    }
    auto* s1001 = dynamic_cast<CPacketSection1001*>(read->GetChild(0));
    ASSERT_NE(s1001, nullptr);
    std::string key, value;
    ASSERT_TRUE(s1001->GetPair(0, key, value));
    EXPECT_EQ(key + value, "kv");
    EXPECT_EQ(s1001->numberC, 0xFFFFFFFFu);
    EXPECT_EQ(s1001->textE, "e");
    ASSERT_EQ(s1001->entries.Count(), 1u);
    EXPECT_EQ(s1001->entries.At(0).values, (std::vector<std::string>{"x", "", "z"}));
    auto* s1002 = dynamic_cast<CPacketSection1002*>(read->GetChild(1));
    ASSERT_NE(s1002, nullptr);
    EXPECT_EQ(s1002->entries.At(0).code, 0xBEEF);
    EXPECT_EQ(s1002->numberE, 9u);
    EXPECT_EQ(dynamic_cast<CPacketStatus2001*>(read->GetChild(3))->numberE, 7u);
    EXPECT_EQ(dynamic_cast<CPacketStatus2003*>(read->GetChild(4))->numberD, 11u);
    auto* innerRead = dynamic_cast<CPacketFolder*>(read->GetChild(5));
    ASSERT_NE(innerRead, nullptr);
    EXPECT_EQ(innerRead->GetChild(0)->type, 2002u);

    // Reading again into the same objects replaces their contents.
    stream.Seek(0);
    read->Read(stream);
    EXPECT_EQ(read->GetChildCount(), 6u);
}

TEST(Packet, StringsWithZeroBytesAndEmptyStrings) {
    CPacketSection section;
    section.name = "";
    EXPECT_EQ(Write(section), (Bytes{0x01, 0, 0, 0, 0xE8, 0x03, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    section.name = std::string("ab\0cd", 5);
    Bytes bytes = Write(section);
    PacketStream stream(bytes);
    CPacketSection read;
    read.Read(stream);
    EXPECT_EQ(read.name, "ab");
    EXPECT_EQ(stream.Tell(), bytes.size());
}

struct ReadCase {
    const char* what;
    std::function<Bytes()> answer;
    const char* customerNumber;  // null: rejected
};

TEST(RegistrationAnswer, AcceptsOnlyOneNonZeroStatus) {
    auto children = [](auto... records) {
        std::vector<std::unique_ptr<CPacketRecord>> list;
        (list.push_back(std::move(records)), ...);
        return list;
    };
    const ReadCase cases[] = {
        {"one status", [&] { return AnswerWith(children(Status(1))); }, "C-555"},
        {"empty customer number", [&] { return AnswerWith(children(Status(1)), ""); }, ""},
        {"trailing bytes are ignored",
         [&] {
             Bytes bytes = AnswerWith(children(Status(1)));
             bytes.push_back(0xFF);
             return bytes;
         },
         "C-555"},
        {"unknown record then status",
         [&] {
             Bytes kids = UnknownRecord(4242, 9);
             const Bytes status = Write(*Status(3));
             kids.insert(kids.end(), status.begin(), status.end());
             return FolderAround("C-556", 2, kids);
         },
         "C-556"},
        {"two statuses", [&] { return AnswerWith(children(Status(1), Status(1))); }, nullptr},
        {"no child", [&] { return AnswerWith(children()); }, nullptr},
        {"status of type 2001", [&] { return AnswerWith(children(std::make_unique<CPacketStatus2001>())); }, nullptr},
        {"status of version 2",
         [&] {
             Bytes bytes = AnswerWith(children(Status(1)));
             PutLe32(bytes, 29, 2);  // the child's version field
             return bytes;
         },
         nullptr},
        {"refusal", [&] { return AnswerWith(children(Status(0))); }, nullptr},
        {"top record not a folder",
         [&] {
             Bytes bytes = AnswerWith(children(Status(1)));
             PutLe32(bytes, 4, 1000);
             return bytes;
         },
         nullptr},
        {"corrupted child byte",
         [&] {
             Bytes bytes = AnswerWith(children(Status(1)));
             bytes[bytes.size() - 1] ^= 0x01;
             return bytes;
         },
         nullptr},
        {"child length below a header",
         [&] {
             Bytes bytes = AnswerWith(children(Status(1)));
             PutLe32(bytes, 29 + 8, 15);
             return bytes;
         },
         nullptr},
        {"unknown record running past the file",
         [&] {
             Bytes kids = UnknownRecord(4242, 4);
             PutLe32(kids, 8, 1000);
             return FolderAround("C", 1, kids);
         },
         nullptr},
        {"unknown record of length zero", [&] {
             Bytes kids = UnknownRecord(4242, 0);
             PutLe32(kids, 8, 0);
             return FolderAround("C", 0xFFFFFFFF, kids);
         },
         nullptr},
        {"child count beyond the children", [&] { return FolderAround("C", 3, Write(*Status(1))); }, nullptr},
        {"customer number with a section bracket", [&] { return AnswerWith(children(Status(1)), "[Tavik]"); }, nullptr},
        {"customer number with an equals sign", [&] { return AnswerWith(children(Status(1)), "Registered=1"); }, nullptr},
        {"customer number with a line break", [&] { return AnswerWith(children(Status(1)), "C\n"); }, nullptr},
        {"customer number beyond 259 characters",
         [&] { return AnswerWith(children(Status(1)), std::string(260, 'C')); },
         nullptr},
        {"customer number of 259 characters", [&] { return AnswerWith(children(Status(1)), std::string(259, 'C')); },
         "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"
         "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"
         "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"},
        {"customer number outside ASCII", [&] { return AnswerWith(children(Status(1)), "C\xE9"); }, nullptr},
        {"empty file", [&] { return Bytes(); }, nullptr},
    };
    for (const ReadCase& c : cases) {
        PacketStream stream(c.answer());
        if (c.customerNumber) {
            std::string number;
            EXPECT_NO_THROW(number = CheckRegistrationAnswer(stream)) << c.what;
            EXPECT_EQ(number, c.customerNumber) << c.what;
        } else {
            EXPECT_ANY_THROW(CheckRegistrationAnswer(stream)) << c.what;
        }
    }
}

TEST(RegistrationAnswer, ErrorKindsOfBrokenFiles) {
    std::vector<std::unique_ptr<CPacketRecord>> kids;
    kids.push_back(Status(1));
    const Bytes good = AnswerWith(std::move(kids));
    // Cut short anywhere: the end-of-file error.
    for (size_t size = 0; size < good.size(); ++size) {
        PacketStream stream(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        CPacketFolder folder;
        try {
            folder.Read(stream);
            ADD_FAILURE() << "read of " << size << " bytes succeeded";
        } catch (const PacketError& error) {
            EXPECT_EQ(error.GetKind(), PacketError::Kind::EndOfFile) << size;
        }
    }
    // A corrupted child byte fails the child's checksum, not the folder's: the folder's fields read fine.
    Bytes corrupt = good;
    corrupt.back() ^= 0x10;
    PacketStream stream(corrupt);
    auto child = std::make_unique<CPacketStatus>();
    stream.Seek(29);  // after the folder header, its name "C-555" and its child count
    EXPECT_THROW(
        {
            try {
                child->Read(stream);
            } catch (const PacketError& error) {
                EXPECT_EQ(error.GetKind(), PacketError::Kind::InvalidFile);
                throw;
            }
        },
        PacketError);
}

TEST(RegistrationAnswer, NestingAndRecordCountAreBounded) {
    // Folders nested deeper than the reader allows.
    std::unique_ptr<CPacketFolder> deepest = std::make_unique<CPacketFolder>();
    for (unsigned i = 0; i < PacketReadLimits::kMaxDepth + 2; ++i) {
        auto outer = std::make_unique<CPacketFolder>();
        outer->AddChild(std::move(deepest));
        deepest = std::move(outer);
    }
    PacketStream deep(Write(*deepest));
    try {
        ReadPacketRecord(deep);
        ADD_FAILURE() << "deep nesting was read";
    } catch (const PacketError& error) {
        EXPECT_EQ(error.GetKind(), PacketError::Kind::TooComplex);
    }
    // More records than the reader allows, each one small.
    Bytes many;
    for (unsigned i = 0; i < PacketReadLimits::kMaxRecords + 1; ++i) {
        const Bytes one = UnknownRecord(4242, 0);
        many.insert(many.end(), one.begin(), one.end());
    }
    PacketStream wide(FolderAround("C", PacketReadLimits::kMaxRecords + 1, many));
    try {
        ReadPacketRecord(wide);
        ADD_FAILURE() << "too many records were read";
    } catch (const PacketError& error) {
        EXPECT_EQ(error.GetKind(), PacketError::Kind::TooComplex);
    }
}

TEST(RegistrationAnswer, StringCountBeyondTheFileIsEndOfFile) {
    CPacketSection section;
    section.name = "abc";
    Bytes bytes = Write(section);
    PutLe32(bytes, 16, 0x7FFFFFFF);
    PutLe32(bytes, 8, static_cast<uint32_t>(bytes.size()));
    PacketStream stream(bytes);
    try {
        CPacketSection read;
        read.Read(stream);
        ADD_FAILURE() << "an oversized string was read";
    } catch (const PacketError& error) {
        EXPECT_EQ(error.GetKind(), PacketError::Kind::EndOfFile);
    }
}

} // namespace
} // namespace pelreg
