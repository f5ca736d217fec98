#include "tools/datatools/resCompiler.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/xcResFileFormat.h"
#include "game/screens/common/resourceIds.h"
#include "tools/datatools/cp1252.h"
#include "tools/datatools/elementLayouts.h"

namespace tavik::datatools {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using ids::IdKind;

namespace {

struct Location {
    std::string file;
    int line = 0;
    std::string text() const { return file + ":" + std::to_string(line); }
};

const char* kindName(IdKind kind) {
    switch (kind) {
    case IdKind::Screen: return "screen";
    case IdKind::Popup: return "pop-up";
    case IdKind::Stream: return "stream";
    case IdKind::Bitmap: return "bitmap";
    case IdKind::Media: return "media";
    case IdKind::Cut: return "cut";
    case IdKind::Font: return "font";
    case IdKind::Text: return "text";
    }
    return "?";
}

const ids::ResourceIdName* findIdName(const std::string& name) {
    for (const auto& entry : ids::kResourceIdTable) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

struct Reference {
    Location at;
    IdKind kind;
    int32_t value;
    std::string what;
};

template <typename Entry>
struct Record {
    Location at;
    Entry entry;
};

struct StreamRecord {
    Location at;
    int32_t id = 0;
    int32_t count = 0;
    std::vector<uint8_t> data;
};

struct Model {
    std::vector<Record<xcResFontEntry>> fonts;
    std::vector<Record<xcResBitmapEntry>> bitmaps;
    std::vector<Record<xcResMediaEntry>> media;
    std::vector<Record<xcResCutEntry>> cuts;
    std::vector<Record<xcResScreenEntry>> screens; // entry number kept in `slot`
    std::vector<int32_t> screenSlots;
    std::vector<Record<xcResPopupEntry>> popups;
    std::vector<int32_t> popupSlots;
    std::vector<StreamRecord> streams;
    std::vector<Reference> references;
};

// Reads the fields of one source line, remembering which keys were used so that a misspelt
// field is reported rather than silently defaulted.
class FieldReader {
public:
    FieldReader(const json& object, Location at, Diagnostics& diag) : object_(object), at_(std::move(at)), diag_(diag) {}

    bool ok() const { return ok_; }
    const Location& at() const { return at_; }

    bool has(const char* key) const { return object_.contains(key); }

    // The value itself (marked as used), or null when absent.
    const json* raw(const char* key) {
        used_.insert(key);
        return object_.contains(key) ? &object_.at(key) : nullptr;
    }

    int32_t integer(const char* key, std::optional<int32_t> def = std::nullopt,
                    int64_t min = std::numeric_limits<int32_t>::min(), int64_t max = std::numeric_limits<int32_t>::max()) {
        used_.insert(key);
        if (!object_.contains(key)) {
            if (def) return *def;
            fail(std::string("missing field \"") + key + "\"");
            return 0;
        }
        const json& v = object_.at(key);
        if (!v.is_number_integer()) {
            fail(std::string("field \"") + key + "\" must be an integer");
            return 0;
        }
        const auto value = v.get<int64_t>();
        if (value < min || value > max) {
            fail(std::string("field \"") + key + "\" is " + std::to_string(value) + ", outside " + std::to_string(min) +
                 ".." + std::to_string(max));
            return 0;
        }
        return static_cast<int32_t>(value);
    }

    // An id: a number, or a name of the shared id table of this kind.
    int32_t id(const char* key, IdKind kind, std::optional<int32_t> def = std::nullopt, int64_t min = 0,
               int64_t max = std::numeric_limits<int32_t>::max()) {
        used_.insert(key);
        if (object_.contains(key) && object_.at(key).is_string()) {
            const auto name = object_.at(key).get<std::string>();
            const auto* entry = findIdName(name);
            if (entry == nullptr) {
                fail("\"" + name + "\" is not a name of game/screens/common/resourceIds.h");
                return 0;
            }
            if (entry->kind != kind) {
                fail("\"" + name + "\" is a " + kindName(entry->kind) + " id, not a " + kindName(kind) + " id");
                return 0;
            }
            return entry->value;
        }
        return integer(key, def, min, max);
    }

    // A fixed-width ASCII name (file, face, media name) of at most 31 characters.
    std::string name(const char* key, std::optional<std::string> def = std::nullopt) {
        used_.insert(key);
        if (!object_.contains(key)) {
            if (def) return *def;
            fail(std::string("missing field \"") + key + "\"");
            return {};
        }
        const json& v = object_.at(key);
        if (!v.is_string()) {
            fail(std::string("field \"") + key + "\" must be a string");
            return {};
        }
        auto s = v.get<std::string>();
        if (s.size() > static_cast<size_t>(xk_RES_NAME_SIZE - 1)) {
            fail(std::string("field \"") + key + "\" is longer than 31 characters");
            return {};
        }
        for (char c : s) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
                fail(std::string("field \"") + key + "\" must be printable ASCII");
                return {};
            }
        }
        return s;
    }

    // A fixed-width text field of `size` bytes, given in UTF-8 and stored in Windows-1252.
    std::string text(const char* key, int size, std::optional<std::string> def) {
        used_.insert(key);
        if (!object_.contains(key)) {
            if (def) return *def;
            fail(std::string("missing field \"") + key + "\"");
            return {};
        }
        const json& v = object_.at(key);
        if (!v.is_string()) {
            fail(std::string("field \"") + key + "\" must be a string");
            return {};
        }
        const auto converted = utf8ToCp1252(v.get<std::string>());
        if (!converted) {
            fail(std::string("field \"") + key + "\" has a character Windows-1252 cannot hold");
            return {};
        }
        if (converted->size() > static_cast<size_t>(size - 1)) {
            fail(std::string("field \"") + key + "\" is longer than " + std::to_string(size - 1) + " bytes");
            return {};
        }
        if (converted->find('\0') != std::string::npos) {
            fail(std::string("field \"") + key + "\" holds a zero byte");
            return {};
        }
        return *converted;
    }

    // Reports keys that no reader asked for.
    void finish() {
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (!used_.count(it.key())) fail("unknown field \"" + it.key() + "\"");
        }
    }

    void fail(const std::string& message) {
        diag_.error(at_.file, at_.line, message);
        ok_ = false;
    }

private:
    const json& object_;
    Location at_;
    Diagnostics& diag_;
    std::set<std::string> used_;
    bool ok_ = true;
};

void putInt32(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    vorn::res::writeInt32(b, v);
    out.insert(out.end(), b, b + 4);
}

void putInt16(std::vector<uint8_t>& out, int32_t v) {
    const auto u = static_cast<uint16_t>(v);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
}

std::optional<std::vector<uint8_t>> fromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = hex[i + k];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return std::nullopt;
            v = v * 16 + d;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

std::string toHex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

class Compiler {
public:
    explicit Compiler(Diagnostics& diag) : diag_(diag) {}

    void line(const std::string& file, int lineNumber, const std::string& text) {
        const Location at{file, lineNumber};
        json object;
        try {
            object = json::parse(text, nullptr, true, true);
        } catch (const json::parse_error& e) {
            diag_.error(file, lineNumber, std::string("not a JSON object: ") + e.what());
            return;
        }
        if (!object.is_object()) {
            diag_.error(file, lineNumber, "each line must be one JSON object");
            return;
        }
        // The first key names the record; later keys are fields (a cut's "bitmap", a screen's
        // "stream") even where they share a record kind's name.
        static const char* kinds[] = {"font", "bitmap", "media", "cut", "screen", "popup", "stream", "element", "bytes"};
        const char* kind = nullptr;
        if (!object.empty()) {
            for (const char* k : kinds) {
                if (object.begin().key() == k) kind = k;
            }
        }
        if (kind == nullptr) {
            diag_.error(file, lineNumber,
                        "the first key must name the record: font, bitmap, media, cut, screen, popup, stream, element or bytes");
            return;
        }
        FieldReader r(object, at, diag_);
        const std::string k = kind;
        if (k == "font") font(r);
        else if (k == "bitmap") bitmap(r);
        else if (k == "media") media(r);
        else if (k == "cut") cut(r);
        else if (k == "screen") screen(r);
        else if (k == "popup") popup(r);
        else if (k == "stream") stream(r);
        else if (k == "element") element(r);
        else bytes(r);
    }

    void endOfFile() { currentStream_ = -1; }

    Model& model() { return model_; }

private:
    void font(FieldReader& r) {
        xcResFontEntry e;
        e.id = r.id("font", IdKind::Font, std::nullopt, 1);
        const auto face = r.name("face");
        e.height = r.integer("height", std::nullopt, 1, 1000);
        r.finish();
        std::strncpy(e.face, face.c_str(), sizeof e.face - 1);
        if (r.ok()) model_.fonts.push_back({r.at(), e});
    }

    void bitmap(FieldReader& r) {
        xcResBitmapEntry e;
        e.id = r.id("bitmap", IdKind::Bitmap, std::nullopt, 1);
        const auto file = r.name("file");
        e.pathPrefix = r.integer("prefix", 0);
        e.colourKey = r.integer("keyed", 0, 0, 1);
        e.preload = r.integer("preload", 0, 0, 1);
        e.width = r.integer("width", 0, 0, 32767);
        e.height = r.integer("height", 0, 0, 32767);
        e.group = r.integer("group", 0, 0);
        r.finish();
        std::strncpy(e.fileName, file.c_str(), sizeof e.fileName - 1);
        std::string lower = file;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (r.ok() && (lower.empty() || lower == "none") && (e.width <= 0 || e.height <= 0)) {
            r.fail("a blank bitmap (file \"None\") needs a width and a height");
        }
        if (r.ok()) model_.bitmaps.push_back({r.at(), e});
    }

    void media(FieldReader& r) {
        xcResMediaEntry e;
        e.id = r.id("media", IdKind::Media, std::nullopt, 1);
        const auto name = r.name("name");
        e.pathPrefix = r.integer("prefix", 0);
        e.preload = r.integer("preload", 0, 0, 1);
        e.loop = r.integer("loop", 0, 0, 1);
        e.mediaType = mediaType(r);
        r.finish();
        std::strncpy(e.name, name.c_str(), sizeof e.name - 1);
        if (r.ok() && e.mediaType == xk_MEDIA_CDAUDIO &&
            (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)) {
            r.fail("a CD-audio item is named by its track number");
        }
        if (r.ok()) model_.media.push_back({r.at(), e});
    }

    int32_t mediaType(FieldReader& r) {
        const json* v = r.raw("type");
        if (v == nullptr) {
            r.fail("missing field \"type\" (midi, wav, cd, avi or flc)");
            return 0;
        }
        // A name reads better than the engine's number, but either is accepted.
        if (v->is_string()) {
            static const std::map<std::string, int32_t> names = {
                {"midi", xk_MEDIA_MIDI}, {"wav", xk_MEDIA_WAV}, {"cd", xk_MEDIA_CDAUDIO}, {"avi", xk_MEDIA_AVI}, {"flc", xk_MEDIA_FLC}};
            const auto it = names.find(v->get<std::string>());
            if (it == names.end()) {
                r.fail("media type must be midi, wav, cd, avi or flc");
                return 0;
            }
            return it->second;
        }
        return r.integer("type", std::nullopt, 0, 4);
    }

    void cut(FieldReader& r) {
        xcResCutEntry e;
        e.id = r.id("cut", IdKind::Cut, std::nullopt, 1);
        e.bitmapId = r.id("bitmap", IdKind::Bitmap, 0);
        e.keyed = r.integer("keyed", 0, 0, 1);
        e.special = r.integer("special", 0, 0, 1);
        e.sourceX = r.integer("x", 0, 0, 32767);
        e.sourceY = r.integer("y", 0, 0, 32767);
        e.width = r.integer("width", 0, 0, 32767);
        e.height = r.integer("height", 0, 0, 32767);
        r.finish();
        if (r.ok() && !e.special) {
            if (e.width <= 0 || e.height <= 0) r.fail("a cut needs a width and a height");
            if (e.bitmapId <= 0) r.fail("a cut that is not special needs a bitmap");
        }
        if (!r.ok()) return;
        if (e.bitmapId > 0) model_.references.push_back({r.at(), IdKind::Bitmap, e.bitmapId, "cut " + std::to_string(e.id)});
        model_.cuts.push_back({r.at(), e});
    }

    void screen(FieldReader& r) {
        xcResScreenEntry e;
        const int32_t slot = r.id("screen", IdKind::Screen, std::nullopt, 1);
        e.id = r.integer("id", slot);
        e.backdropBitmap = r.id("backdrop", IdKind::Bitmap, 0);
        e.streamId = r.id("stream", IdKind::Stream, 0);
        e.width = r.integer("width", std::nullopt, 1, 32767);
        e.height = r.integer("height", std::nullopt, 1, 32767);
        r.finish();
        if (!r.ok()) return;
        const std::string what = "screen " + std::to_string(slot);
        if (e.backdropBitmap > 0) model_.references.push_back({r.at(), IdKind::Bitmap, e.backdropBitmap, what});
        if (e.streamId > 0) model_.references.push_back({r.at(), IdKind::Stream, e.streamId, what});
        model_.screens.push_back({r.at(), e});
        model_.screenSlots.push_back(slot);
    }

    void popup(FieldReader& r) {
        xcResPopupEntry e;
        const int32_t slot = r.id("popup", IdKind::Popup, std::nullopt, 1);
        e.id = r.integer("id", slot);
        e.backdropBitmap = r.id("backdrop", IdKind::Bitmap, 0);
        e.streamId = r.id("stream", IdKind::Stream, 0);
        e.width = r.integer("width", std::nullopt, 1, 32767);
        e.height = r.integer("height", std::nullopt, 1, 32767);
        e.x = r.integer("x", 0, -32768, 32767);
        e.y = r.integer("y", 0, -32768, 32767);
        e.keyedBackdrop = r.integer("keyed", 0, 0, 1);
        r.finish();
        if (!r.ok()) return;
        const std::string what = "pop-up " + std::to_string(slot);
        if (e.backdropBitmap > 0) model_.references.push_back({r.at(), IdKind::Bitmap, e.backdropBitmap, what});
        if (e.streamId > 0) model_.references.push_back({r.at(), IdKind::Stream, e.streamId, what});
        model_.popups.push_back({r.at(), e});
        model_.popupSlots.push_back(slot);
    }

    void stream(FieldReader& r) {
        StreamRecord s;
        s.id = r.id("stream", IdKind::Stream, std::nullopt, 1);
        s.at = r.at();
        r.finish();
        if (!r.ok()) {
            currentStream_ = -1;
            return;
        }
        model_.streams.push_back(std::move(s));
        currentStream_ = static_cast<int>(model_.streams.size()) - 1;
    }

    void element(FieldReader& r) {
        if (currentStream_ < 0) {
            r.fail("an element line must follow a {\"stream\": id} line in the same file");
            return;
        }
        const json& kind = *r.raw("element");
        const ElementLayout* layout = nullptr;
        int32_t type = 0;
        if (kind.is_string()) {
            layout = findElementLayout(kind.get<std::string>().c_str());
            if (layout == nullptr) {
                r.fail("unknown element type \"" + kind.get<std::string>() + "\"");
                return;
            }
            type = layout->type;
        } else {
            type = r.integer("element");
            if (!r.ok()) return;
            layout = findElementLayout(type);
        }
        std::vector<uint8_t> record;
        putInt32(record, type);
        if (const json* rawValue = r.raw("raw")) {
            const auto decoded = rawValue->is_string() ? fromHex(rawValue->get<std::string>()) : std::nullopt;
            if (!decoded) {
                r.fail("\"raw\" must be a string of hex digit pairs");
                return;
            }
            record.insert(record.end(), decoded->begin(), decoded->end());
        } else if (layout != nullptr) {
            for (const auto& field : layout->fields) {
                switch (field.type) {
                case FieldType::Int32: {
                    const int32_t v = field.reference ? r.id(field.name, *field.reference, field.defaultValue, std::numeric_limits<int32_t>::min())
                                                      : r.integer(field.name, field.defaultValue);
                    putInt32(record, v);
                    if (field.reference && v != 0) {
                        model_.references.push_back({r.at(), *field.reference, v,
                                                     std::string("element ") + layout->name + " field " + field.name});
                    }
                    break;
                }
                case FieldType::Int16: {
                    const int32_t v = field.reference ? r.id(field.name, *field.reference, field.defaultValue, -32768, 32767)
                                                      : r.integer(field.name, field.defaultValue, -32768, 32767);
                    putInt16(record, v);
                    if (field.reference && v != 0) {
                        model_.references.push_back({r.at(), *field.reference, v,
                                                     std::string("element ") + layout->name + " field " + field.name});
                    }
                    break;
                }
                case FieldType::Text: {
                    std::optional<std::string> def;
                    if (field.defaultValue) def = std::string();
                    const auto t = r.text(field.name, field.size, def);
                    std::vector<uint8_t> bytes(static_cast<size_t>(field.size), 0);
                    std::memcpy(bytes.data(), t.data(), std::min(t.size(), bytes.size() - 1));
                    record.insert(record.end(), bytes.begin(), bytes.end());
                    break;
                }
                }
            }
        } else if (elementTypeHasRecord(type)) {
            r.fail("element type " + std::to_string(type) +
                   " has no record layout yet; add it to tools/datatools/elementLayouts.cpp or give \"raw\"");
            return;
        }
        r.finish();
        if (!r.ok()) return;
        auto& s = model_.streams[static_cast<size_t>(currentStream_)];
        s.data.insert(s.data.end(), record.begin(), record.end());
        ++s.count;
    }

    void bytes(FieldReader& r) {
        if (currentStream_ < 0) {
            r.fail("a bytes line must follow a {\"stream\": id} line in the same file");
            return;
        }
        const json* v = r.raw("bytes");
        const auto decoded = v->is_string() ? fromHex(v->get<std::string>()) : std::nullopt;
        if (!decoded) r.fail("\"bytes\" must be a string of hex digit pairs");
        const int32_t records = r.integer("records", 0, 0);
        r.finish();
        if (!r.ok()) return;
        auto& s = model_.streams[static_cast<size_t>(currentStream_)];
        s.data.insert(s.data.end(), decoded->begin(), decoded->end());
        s.count += records;
    }

    Diagnostics& diag_;
    Model model_;
    int currentStream_ = -1;
};


template <typename Entry>
void checkUniqueIds(const std::vector<Record<Entry>>& records, const char* what, Diagnostics& diag) {
    std::map<int32_t, const Location*> seen;
    for (const auto& rec : records) {
        const auto [it, fresh] = seen.emplace(rec.entry.id, &rec.at);
        if (!fresh) {
            diag.error(rec.at.file, rec.at.line,
                       std::string(what) + " id " + std::to_string(rec.entry.id) + " is already defined at " + it->second->text());
        }
    }
}

template <typename Entry>
void checkUniqueSlots(const std::vector<Record<Entry>>& records, const std::vector<int32_t>& slots, const char* what,
                      Diagnostics& diag) {
    std::map<int32_t, const Location*> seen;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto [it, fresh] = seen.emplace(slots[i], &records[i].at);
        if (!fresh) {
            diag.error(records[i].at.file, records[i].at.line,
                       std::string(what) + " entry " + std::to_string(slots[i]) + " is already defined at " + it->second->text());
        }
    }
}

void checkModel(const Model& m, Diagnostics& diag, const ResCompileOptions& options) {
    checkUniqueIds(m.fonts, "font", diag);
    checkUniqueIds(m.bitmaps, "bitmap", diag);
    checkUniqueIds(m.media, "media", diag);
    checkUniqueIds(m.cuts, "cut", diag);
    checkUniqueSlots(m.screens, m.screenSlots, "screen", diag);
    checkUniqueSlots(m.popups, m.popupSlots, "pop-up", diag);
    // The font list loads entries 1 to 7 only; an eighth font would be dropped without a word.
    if (m.fonts.size() > 7) {
        const auto& at = m.fonts[7].at;
        diag.error(at.file, at.line, "at most 7 fonts can be loaded; this is the 8th");
    }

    std::map<int32_t, const Location*> streams;
    for (const auto& s : m.streams) {
        const auto [it, fresh] = streams.emplace(s.id, &s.at);
        if (!fresh) diag.error(s.at.file, s.at.line, "stream " + std::to_string(s.id) + " is already defined at " + it->second->text());
    }

    std::set<int32_t> bitmaps, media, cuts, fonts;
    for (const auto& r : m.bitmaps) bitmaps.insert(r.entry.id);
    for (const auto& r : m.media) media.insert(r.entry.id);
    for (const auto& r : m.cuts) cuts.insert(r.entry.id);
    for (const auto& r : m.fonts) fonts.insert(r.entry.id);
    std::set<int32_t> screenSlots(m.screenSlots.begin(), m.screenSlots.end());
    std::set<int32_t> popupSlots(m.popupSlots.begin(), m.popupSlots.end());

    // The screen stack tells screens apart by the stream id of the top screen, so no two
    // screens or pop-ups may be built from one stream.
    std::map<int32_t, std::string> streamUsers;
    for (const auto& ref : m.references) {
        bool found = true;
        switch (ref.kind) {
        case IdKind::Bitmap: found = bitmaps.count(ref.value) > 0; break;
        case IdKind::Media: found = media.count(ref.value) > 0; break;
        case IdKind::Cut: found = cuts.count(ref.value) > 0; break;
        case IdKind::Font: found = fonts.count(ref.value) > 0; break;
        case IdKind::Stream: found = streams.count(ref.value) > 0; break;
        case IdKind::Screen: found = screenSlots.count(ref.value) > 0; break;
        case IdKind::Popup: found = popupSlots.count(ref.value) > 0; break;
        case IdKind::Text: found = true; break;
        }
        if (!found) {
            diag.error(ref.at.file, ref.at.line,
                       ref.what + " refers to " + kindName(ref.kind) + " " + std::to_string(ref.value) + ", which is not defined");
        }
        if (ref.kind == IdKind::Stream && (ref.what.rfind("screen ", 0) == 0 || ref.what.rfind("pop-up ", 0) == 0)) {
            const auto [it, fresh] = streamUsers.emplace(ref.value, ref.what);
            if (!fresh) {
                diag.error(ref.at.file, ref.at.line,
                           ref.what + " uses stream " + std::to_string(ref.value) + ", which " + it->second + " already uses");
            }
        }
    }
    for (const auto& s : m.streams) {
        if (!streamUsers.count(s.id)) diag.warning(s.at.file, s.at.line, "stream " + std::to_string(s.id) + " is used by no screen or pop-up");
    }

    if (options.checkRequiredIds) {
        for (const auto& entry : ids::kResourceIdTable) {
            if (!entry.required) continue;
            bool present = true;
            switch (entry.kind) {
            case IdKind::Bitmap: present = bitmaps.count(entry.value) > 0; break;
            case IdKind::Media: present = media.count(entry.value) > 0; break;
            case IdKind::Cut: present = cuts.count(entry.value) > 0; break;
            case IdKind::Font: present = fonts.count(entry.value) > 0; break;
            case IdKind::Stream: present = streams.count(entry.value) > 0; break;
            case IdKind::Screen: present = screenSlots.count(entry.value) > 0; break;
            case IdKind::Popup: present = popupSlots.count(entry.value) > 0; break;
            case IdKind::Text: break; // the text compiler checks these
            }
            if (!present) {
                diag.error("game/screens/common/resourceIds.h", 0,
                           std::string("the game uses ") + kindName(entry.kind) + " " + entry.name + " (" + std::to_string(entry.value) +
                               "), which the data does not define");
            }
        }
    }
}

void putHeader(std::vector<uint8_t>& out, int32_t type, int32_t subtype, int32_t count, int32_t entrySize, size_t length) {
    xcResSectionHeader h;
    h.type = type;
    h.subtype = subtype;
    h.count = count;
    h.entrySize = entrySize;
    h.dataLength = static_cast<int32_t>(length);
    uint8_t b[xk_RES_SECTION_HEADER_SIZE];
    h.xEncode(b);
    out.insert(out.end(), b, b + sizeof b);
}

// Sections 1 to 4 are lists whose entry 0 the engine never reads: it is written empty.
template <typename Entry>
void putListSection(std::vector<uint8_t>& out, int32_t type, const std::vector<Record<Entry>>& records) {
    const int32_t size = xResEntrySize(type);
    if (records.empty()) {
        putHeader(out, type, 0, 0, size, 0);
        return;
    }
    const int32_t count = static_cast<int32_t>(records.size()) + 1;
    putHeader(out, type, 0, count, size, static_cast<size_t>(count) * static_cast<size_t>(size));
    out.resize(out.size() + static_cast<size_t>(size), 0);
    for (const auto& r : records) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(size), 0);
        r.entry.xEncode(out.data() + at);
    }
}

// Screens and pop-ups are opened by entry number, so each sits at its own slot; gaps stay empty.
template <typename Entry>
void putSlotSection(std::vector<uint8_t>& out, int32_t type, const std::vector<Record<Entry>>& records,
                    const std::vector<int32_t>& slots) {
    const int32_t size = xResEntrySize(type);
    int32_t count = 0;
    for (int32_t slot : slots) count = std::max(count, slot + 1);
    putHeader(out, type, 0, count, size, static_cast<size_t>(count) * static_cast<size_t>(size));
    const size_t base = out.size();
    out.resize(base + static_cast<size_t>(count) * static_cast<size_t>(size), 0);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].entry.xEncode(out.data() + base + static_cast<size_t>(slots[i]) * static_cast<size_t>(size));
    }
}

std::vector<uint8_t> emit(const Model& m) {
    std::vector<uint8_t> out(xk_RES_SIGNATURE, xk_RES_SIGNATURE + xk_RES_SIGNATURE_SIZE);
    putListSection(out, xk_RES_FONTS, m.fonts);
    putListSection(out, xk_RES_BITMAPS, m.bitmaps);
    putListSection(out, xk_RES_MEDIA, m.media);
    putListSection(out, xk_RES_CUTS, m.cuts);
    putSlotSection(out, xk_RES_SCREENS, m.screens, m.screenSlots);
    putSlotSection(out, xk_RES_POPUPS, m.popups, m.popupSlots);
    std::vector<const StreamRecord*> streams;
    for (const auto& s : m.streams) streams.push_back(&s);
    std::stable_sort(streams.begin(), streams.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    for (const auto* s : streams) {
        putHeader(out, xk_RES_ELEMENTS, s->id, s->count, 0, s->data.size());
        out.insert(out.end(), s->data.begin(), s->data.end());
    }
    return out;
}

// --- dump -----------------------------------------------------------------------------------

using ordered = nlohmann::ordered_json;

std::string formatLine(const ordered& object) {
    std::string out = "{";
    bool first = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        out += json(it.key()).dump() + ": " + it.value().dump(-1, ' ', false, json::error_handler_t::replace);
    }
    return out + "}\n";
}

void putOptional(ordered& o, const char* key, int32_t value, int32_t def = 0) {
    if (value != def) o[key] = value;
}

std::string mediaTypeName(int32_t type) {
    switch (type) {
    case xk_MEDIA_MIDI: return "midi";
    case xk_MEDIA_WAV: return "wav";
    case xk_MEDIA_CDAUDIO: return "cd";
    case xk_MEDIA_AVI: return "avi";
    case xk_MEDIA_FLC: return "flc";
    default: return {};
    }
}

bool isZero(const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

// A name field whose bytes after the terminating zero are not zero cannot come back the same.
bool nameRoundTrips(const uint8_t* p) {
    const auto len = strnlen(reinterpret_cast<const char*>(p), xk_RES_NAME_SIZE);
    if (len >= static_cast<size_t>(xk_RES_NAME_SIZE)) return false;
    return isZero(p + len, static_cast<size_t>(xk_RES_NAME_SIZE) - len);
}

class Dumper {
public:
    Dumper(const std::vector<uint8_t>& bytes, Diagnostics& diag) : b_(bytes), diag_(diag) {}

    std::optional<std::string> run() {
        if (b_.size() < static_cast<size_t>(xk_RES_SIGNATURE_SIZE) ||
            std::memcmp(b_.data(), xk_RES_SIGNATURE, xk_RES_SIGNATURE_SIZE) != 0) {
            return fail(0, "not a resource file (no \"[VORN40]\" signature)");
        }
        std::string out = "# Resource file dumped by tavik-rescomp --dump; compiles back to the same bytes.\n";
        size_t offset = xk_RES_SIGNATURE_SIZE;
        int expectedType = 1;
        int32_t lastStream = 0;
        while (offset < b_.size()) {
            if (b_.size() - offset < static_cast<size_t>(xk_RES_SECTION_HEADER_SIZE)) return fail(offset, "cut-off section header");
            xcResSectionHeader h;
            h.xDecode(b_.data() + offset);
            const size_t data = offset + xk_RES_SECTION_HEADER_SIZE;
            if (h.dataLength < 0 || static_cast<size_t>(h.dataLength) > b_.size() - data) {
                return fail(offset, "section data length " + std::to_string(h.dataLength) + " runs past the end of the file");
            }
            // The compiler writes the six entry sections once each, in type order, then the streams
            // by ascending id; any other arrangement could not be rebuilt from the text.
            if (h.type >= 1 && h.type <= 6) {
                if (h.type != expectedType) return fail(offset, "section type " + std::to_string(h.type) + " out of the compiler's order");
                ++expectedType;
                if (h.subtype != 0) return fail(offset, "entry section with subtype " + std::to_string(h.subtype));
                if (!entrySection(h, data, out)) return std::nullopt;
            } else if (h.type == xk_RES_ELEMENTS) {
                if (expectedType != 7) return fail(offset, "stream before all six entry sections");
                if (h.subtype <= lastStream) return fail(offset, "streams out of ascending order or with id <= 0");
                lastStream = h.subtype;
                if (h.entrySize != 0) return fail(offset, "stream section with an entry size");
                if (!streamSection(h, data, out)) return std::nullopt;
            } else {
                return fail(offset, "unknown section type " + std::to_string(h.type));
            }
            offset = data + static_cast<size_t>(h.dataLength);
        }
        if (expectedType != 7) return fail(offset, "the file lacks some of the six entry sections");
        return out;
    }

private:
    std::optional<std::string> fail(size_t offset, const std::string& message) {
        diag_.error("offset " + std::to_string(offset), 0, message);
        return std::nullopt;
    }

    bool entrySection(const xcResSectionHeader& h, size_t data, std::string& out) {
        const int32_t size = xResEntrySize(h.type);
        static const char* names[] = {"", "fonts", "bitmaps", "media", "image cuts", "base screens", "pop-ups"};
        out += std::string("\n# ") + names[h.type] + " (section " + std::to_string(h.type) + ")\n";
        if (h.entrySize != size) {
            fail(data, "entry size " + std::to_string(h.entrySize) + " where the engine reads " + std::to_string(size));
            return false;
        }
        if (h.count < 0 || static_cast<int64_t>(h.count) * size != h.dataLength) {
            fail(data, "count " + std::to_string(h.count) + " does not fill the data length " + std::to_string(h.dataLength));
            return false;
        }
        const bool list = h.type <= 4;
        if (list && h.count == 1) {
            fail(data, "a list section holding only the unused entry 0 (the compiler writes count 0)");
            return false;
        }
        for (int32_t i = 0; i < h.count; ++i) {
            const uint8_t* p = b_.data() + data + static_cast<size_t>(i) * static_cast<size_t>(size);
            if (list && i == 0) {
                if (!isZero(p, static_cast<size_t>(size))) {
                    fail(data, "entry 0 of a list section is not empty");
                    return false;
                }
                continue;
            }
            if (!list && isZero(p, static_cast<size_t>(size))) continue; // an unused screen number
            ordered o;
            switch (h.type) {
            case xk_RES_FONTS: {
                xcResFontEntry e;
                e.xDecode(p);
                if (!nameRoundTrips(p + 4)) return nameFail(data, i);
                o["font"] = e.id;
                o["face"] = e.face;
                o["height"] = e.height;
                break;
            }
            case xk_RES_BITMAPS: {
                xcResBitmapEntry e;
                e.xDecode(p);
                if (!nameRoundTrips(p + 4)) return nameFail(data, i);
                o["bitmap"] = e.id;
                o["file"] = e.fileName;
                putOptional(o, "prefix", e.pathPrefix);
                putOptional(o, "keyed", e.colourKey);
                putOptional(o, "preload", e.preload);
                putOptional(o, "width", e.width);
                putOptional(o, "height", e.height);
                putOptional(o, "group", e.group);
                break;
            }
            case xk_RES_MEDIA: {
                xcResMediaEntry e;
                e.xDecode(p);
                if (!nameRoundTrips(p + 4)) return nameFail(data, i);
                o["media"] = e.id;
                o["name"] = e.name;
                const auto type = mediaTypeName(e.mediaType);
                if (type.empty()) o["type"] = e.mediaType;
                else o["type"] = type;
                putOptional(o, "prefix", e.pathPrefix);
                putOptional(o, "preload", e.preload);
                putOptional(o, "loop", e.loop);
                break;
            }
            case xk_RES_CUTS: {
                xcResCutEntry e;
                e.xDecode(p);
                o["cut"] = e.id;
                putOptional(o, "bitmap", e.bitmapId);
                putOptional(o, "x", e.sourceX);
                putOptional(o, "y", e.sourceY);
                putOptional(o, "width", e.width);
                putOptional(o, "height", e.height);
                putOptional(o, "keyed", e.keyed);
                putOptional(o, "special", e.special);
                break;
            }
            case xk_RES_SCREENS: {
                xcResScreenEntry e;
                e.xDecode(p);
                o["screen"] = i;
                putOptional(o, "id", e.id, i);
                putOptional(o, "backdrop", e.backdropBitmap);
                putOptional(o, "stream", e.streamId);
                o["width"] = e.width;
                o["height"] = e.height;
                break;
            }
            case xk_RES_POPUPS: {
                xcResPopupEntry e;
                e.xDecode(p);
                o["popup"] = i;
                putOptional(o, "id", e.id, i);
                putOptional(o, "backdrop", e.backdropBitmap);
                putOptional(o, "stream", e.streamId);
                o["width"] = e.width;
                o["height"] = e.height;
                putOptional(o, "x", e.x);
                putOptional(o, "y", e.y);
                putOptional(o, "keyed", e.keyedBackdrop);
                break;
            }
            }
            out += formatLine(o);
        }
        return true;
    }

    bool nameFail(size_t data, int32_t index) {
        fail(data, "entry " + std::to_string(index) + " has a name field with bytes after its end or no terminating zero");
        return false;
    }

    bool streamSection(const xcResSectionHeader& h, size_t data, std::string& out) {
        out += "\n{\"stream\": " + std::to_string(h.subtype) + "}\n";
        if (h.count < 0) {
            fail(data, "stream with a negative record count");
            return false;
        }
        const size_t end = data + static_cast<size_t>(h.dataLength);
        size_t at = data;
        int32_t records = 0;
        while (records < h.count && end - at >= 4) {
            const int32_t type = vorn::res::readInt32(b_.data() + at);
            const ElementLayout* layout = findElementLayout(type);
            if (layout == nullptr && elementTypeHasRecord(type)) break; // length unknown: fall back to raw bytes
            if (layout == nullptr) {
                out += "{\"element\": " + std::to_string(type) + "}\n";
                at += 4;
                ++records;
                continue;
            }
            const size_t size = static_cast<size_t>(recordSize(*layout));
            if (end - at - 4 < size) break;
            ordered o;
            o["element"] = layout->name;
            size_t p = at + 4;
            bool exact = true;
            for (const auto& field : layout->fields) {
                switch (field.type) {
                case FieldType::Int32: o[field.name] = vorn::res::readInt32(b_.data() + p); p += 4; break;
                case FieldType::Int16: o[field.name] = static_cast<int16_t>(b_[p] | b_[p + 1] << 8); p += 2; break;
                case FieldType::Text: {
                    const auto* s = reinterpret_cast<const char*>(b_.data() + p);
                    const size_t len = strnlen(s, static_cast<size_t>(field.size));
                    if (len >= static_cast<size_t>(field.size) || !isZero(b_.data() + p + len, static_cast<size_t>(field.size) - len)) exact = false;
                    o[field.name] = cp1252ToUtf8(std::string(s, std::min(len, static_cast<size_t>(field.size))));
                    p += static_cast<size_t>(field.size);
                    break;
                }
                }
            }
            if (!exact) break;
            out += formatLine(o);
            at = p;
            ++records;
        }
        if (at < end || records < h.count) {
            out += "{\"bytes\": \"" + toHex(b_.data() + at, end - at) + "\", \"records\": " + std::to_string(h.count - records) + "}\n";
        }
        return true;
    }

    const std::vector<uint8_t>& b_;
    Diagnostics& diag_;
};

} // namespace

std::vector<SourceText> readResourceSources(const std::vector<fs::path>& paths, Diagnostics& diag) {
    return readSourceFiles(paths, ".json", diag);
}

std::optional<std::vector<uint8_t>> compileResources(const std::vector<SourceText>& sources, Diagnostics& diag,
                                                     const ResCompileOptions& options) {
    Compiler compiler(diag);
    for (const auto& source : sources) {
        std::istringstream in(source.text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#' || line.compare(first, 2, "//") == 0) continue;
            compiler.line(source.name, number, line);
        }
        compiler.endOfFile();
    }
    if (!diag.hasErrors()) checkModel(compiler.model(), diag, options);
    if (diag.hasErrors()) return std::nullopt;
    return emit(compiler.model());
}

std::optional<std::string> dumpResources(const std::vector<uint8_t>& bytes, Diagnostics& diag) {
    return Dumper(bytes, diag).run();
}

bool readBinaryFile(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeBinaryFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

} // namespace tavik::datatools
