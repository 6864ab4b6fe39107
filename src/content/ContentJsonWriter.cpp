#include "content/ContentJsonWriter.h"

#include <rapidjson/internal/itoa.h>
#include <rapidjson/writer.h>

#include <cassert>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Brevik::Content {
namespace {

// A buffered FILE* stream for RapidJSON's Writer that tells it how to reserve room, so the Writer
// copies characters without a bounds check each.
class JsonOutStream {
public:
    using Ch = char;
    static constexpr size_t kCapacity = size_t(1) << 20;

    explicit JsonOutStream(std::FILE* out) : out_(out), buffer_(std::make_unique<char[]>(kCapacity)) {
        cur_ = buffer_.get();
        end_ = cur_ + kCapacity;
    }
    void Put(char c) {
        if (cur_ == end_) Flush();
        *cur_++ = c;
    }
    void Reserve(size_t n) {
        assert(n <= kCapacity);
        if (static_cast<size_t>(end_ - cur_) < n) Flush();
    }
    void PutUnsafe(char c) { *cur_++ = c; }
    void write(const char* text, size_t n) {
        Reserve(n);
        std::memcpy(cur_, text, n);
        cur_ += n;
    }
    void Flush() {
        size_t n = static_cast<size_t>(cur_ - buffer_.get());
        if (n && std::fwrite(buffer_.get(), 1, n, out_) != n) failed_ = true;
        cur_ = buffer_.get();
    }
    bool ok() { return !failed_ && std::fflush(out_) == 0 && !std::ferror(out_); }

private:
    std::FILE* out_;
    std::unique_ptr<char[]> buffer_;
    char* cur_;
    char* end_;
    bool failed_ = false;
};

}  // namespace
}  // namespace Brevik::Content

namespace rapidjson {
template <>
inline void PutReserve(Brevik::Content::JsonOutStream& stream, size_t count) {
    stream.Reserve(count);
}
template <>
inline void PutUnsafe(Brevik::Content::JsonOutStream& stream, char c) {
    stream.PutUnsafe(c);
}
}  // namespace rapidjson

namespace Brevik::Content {
namespace {

using namespace Synth::BinaryContent;
using Writer = rapidjson::Writer<JsonOutStream>;

void key(Writer& w, std::string_view k) { w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size())); }
void string(Writer& w, std::string_view s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }

void optionalText(Writer& w, std::string_view k, const std::optional<std::string>& text) {
    key(w, k);
    if (text)
        string(w, *text);  // the reader already turned invalid UTF-8 into U+FFFD
    else
        w.Null();
}

void byteList(Writer& w, std::string_view k, const std::vector<uint8_t>& list) {
    key(w, k);
    w.StartArray();
    for (uint8_t v : list) w.Uint(v);
    w.EndArray();
}

void trackSummary(Writer& w, const BinaryContentTrack& track) {
    key(w, "notesPlayed");
    w.Uint(track.notesPlayed);
    key(w, "totalTime");
    w.Uint64(track.totalTime);
    byteList(w, "programs", track.programs);
    byteList(w, "drumPrograms", track.drumPrograms);
}

// Millions of events share one shape of names and numbers that need no escaping: each is put
// together here and handed to the Writer whole, as a raw value.
class RawObject {
public:
    template <size_t N>
    RawObject& text(const char (&s)[N]) {
        std::memcpy(p_, s, N - 1);
        p_ += N - 1;
        return *this;
    }
    RawObject& quoted(std::string_view s) {
        *p_++ = '"';
        std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
        *p_++ = '"';
        return *this;
    }
    RawObject& number(uint64_t v) {
        p_ = rapidjson::internal::u64toa(v, p_);
        return *this;
    }
    // The Writer places the value (the comma before it, its count in the array) and the stream
    // takes the text in one copy; the Writer's own raw copy goes a character at a time.
    void writeTo(Writer& w, JsonOutStream& stream) {
        w.RawValue("", 0, rapidjson::kObjectType);
        stream.write(buffer_, static_cast<size_t>(p_ - buffer_));
    }

private:
    char buffer_[256];
    char* p_ = buffer_;
};

void combinedEvent(Writer& w, JsonOutStream& stream, size_t track, size_t index, uint32_t sampleTime) {
    RawObject o;
    o.text("{\"track\":").number(track);
    o.text(",\"index\":").number(index);
    o.text(",\"sampleTime\":").number(sampleTime).text("}");
    o.writeTo(w, stream);
}

}  // namespace

bool writeMidiJson(const BinaryContentFile& file, std::FILE* out) {
    JsonOutStream stream(out);
    Writer w(stream);

    const auto& header = file.MidiHeader();
    w.StartObject();
    key(w, "format");
    w.Int(static_cast<int>(header.MidiFormat));
    key(w, "timeFormat");
    string(w, BinaryContentHelper::name(header.TimeFormat));
    key(w, "ticksPerQuarter");
    w.Int(header.deltaTicksPerQuarterNote);
    key(w, "tracks");
    w.StartArray();
    for (const auto& track : file.tracks) {
        w.StartObject();
        trackSummary(w, track);
        optionalText(w, "trackName", track.trackName);
        optionalText(w, "lyricText", track.lyricText);
        optionalText(w, "markerText", track.markerText);
        key(w, "events");
        w.StartArray();
        // A track's ticks are the running sum of its deltas: cheaper summed here than looked up.
        uint64_t tick = 0;
        for (BinaryContentEvent ev : track.midiEvents) {
            const uint32_t delta = ev.deltaTime();
            tick += delta;
            RawObject o;
            o.text("{\"delta\":").number(delta);
            o.text(",\"fromStart\":").number(tick);
            o.text(",\"meta\":").quoted(BinaryContentHelper::name(ev.midiMetaEvent()));
            o.text(",\"channelEvent\":").quoted(BinaryContentHelper::name(ev.midiChannelEvent()));
            o.text(",\"channel\":").number(ev.channel());
            o.text(",\"p1\":").number(ev.parameter1());
            o.text(",\"p2\":").number(ev.parameter2()).text("}");
            o.writeTo(w, stream);
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    key(w, "combined");
    if (file.combinedTrack) {
        const BinaryContentTrack& combined = *file.combinedTrack;
        w.StartObject();
        trackSummary(w, combined);
        key(w, "events");
        w.StartArray();
        for (BinaryContentEvent ev : combined.midiEvents) {
            auto where = file.locate(ev);
            combinedEvent(w, stream, where ? where->track : 0, where ? where->index : 0, ev.sampleTime());
        }
        w.EndArray();
        w.EndObject();
    } else if (auto summary = file.combinedSummary()) {
        // Not combined yet: the order is walked once as it is made, never stored.
        w.StartObject();
        trackSummary(w, *summary);
        key(w, "events");
        w.StartArray();
        file.visitCombinedOrder([&](std::span<const BinaryContentFile::CombinedEntry> batch) {
            for (const auto& e : batch) combinedEvent(w, stream, e.track, e.index, e.sampleTime);
        });
        w.EndArray();
        w.EndObject();
    } else {
        w.Null();
    }
    w.EndObject();
    stream.Put('\n');
    stream.Flush();
    return stream.ok();
}

bool writeNotesJson(const std::vector<Data::NoteData>& notes, std::FILE* out) {
    JsonOutStream stream(out);
    Writer w(stream);
    w.StartArray();
    for (const auto& n : notes) {
        w.StartObject();
        key(w, "timeAppear");
        w.Double(n.timeAppear);
        key(w, "nodeID");
        w.Int(n.nodeID);
        key(w, "duration");
        w.Double(n.duration);
        key(w, "stringIndex");
        w.Int(n.stringIndex);
        key(w, "noteOrder");
        w.Int(n.noteOrder);
        key(w, "type");
        string(w, Data::noteDataTypeName(n.type));
        w.EndObject();
    }
    w.EndArray();
    stream.Put('\n');
    stream.Flush();
    return stream.ok();
}

}  // namespace Brevik::Content
