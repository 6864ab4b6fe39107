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
    // Direct writes after a Reserve.
    char* cursor() { return cur_; }
    void advanceTo(char* end) {
        assert(end >= cur_ && end <= end_);
        cur_ = end;
    }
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

using namespace Synth::Midi;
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

void trackSummary(Writer& w, const MidiTrack& track) {
    key(w, "notesPlayed");
    w.Uint(track.notesPlayed);
    key(w, "totalTime");
    w.Uint64(track.totalTime);
    byteList(w, "programs", track.programs);
    byteList(w, "drumPrograms", track.drumPrograms);
}

// Millions of events share one shape of names and numbers that need no escaping: they are put
// together straight in the stream's buffer, one array's worth at a time. The Writer is told of
// the first as a raw value, so it places the array's commas around it as usual, and the rest
// follow it with their own commas.
class EventArray {
public:
    EventArray(Writer& w, JsonOutStream& stream) : w_(w), stream_(stream) {}

    // Room for one event of at most `n` characters; returns where to write it.
    char* start(size_t n) {
        if (first_) {
            w_.RawValue("", 0, rapidjson::kObjectType);
            first_ = false;
            stream_.Reserve(n);
            return stream_.cursor();
        }
        stream_.Reserve(n + 1);
        char* p = stream_.cursor();
        *p = ',';
        return p + 1;
    }
    void finish(char* end) { stream_.advanceTo(end); }

private:
    Writer& w_;
    JsonOutStream& stream_;
    bool first_ = true;
};

template <size_t N>
char* put(char* p, const char (&s)[N]) {
    std::memcpy(p, s, N - 1);
    return p + N - 1;
}

// A number below 256 (a channel or a data byte), from a table.
class SmallNumbers {
public:
    SmallNumbers() {
        for (int i = 0; i < 256; ++i) {
            char* end = rapidjson::internal::u32toa(static_cast<uint32_t>(i), text_[i]);
            size_[i] = static_cast<uint8_t>(end - text_[i]);
        }
    }
    char* put(char* p, uint8_t v) const {
        std::memcpy(p, text_[v], 4);  // the table's rows are 4 bytes: one copy, only `size` kept
        return p + size_[v];
    }

private:
    char text_[256][4] = {};
    uint8_t size_[256] = {};
};

static const SmallNumbers kSmall;

// Most numbers of a song's events are small.
char* put(char* p, uint64_t v) { return v < 256 ? kSmall.put(p, static_cast<uint8_t>(v)) : rapidjson::internal::u64toa(v, p); }

// The text between an event's fromStart and its channel for each pair of kinds.
class KindTexts {
public:
    static constexpr size_t kMetas = 17, kChannels = 9, kWidth = 96;
    KindTexts() {
        for (size_t m = 0; m < kMetas; ++m)
            for (size_t c = 0; c < kChannels; ++c) {
                std::string t = ",\"meta\":\"" +
                                std::string(MidiEnums::name(static_cast<MidiMetaEvent>(m))) +
                                "\",\"channelEvent\":\"" +
                                std::string(MidiEnums::name(static_cast<MidiChannelEvent>(c))) +
                                "\",\"channel\":";
                assert(t.size() <= kWidth);
                std::memcpy(text_[m][c], t.data(), t.size());
                size_[m][c] = static_cast<uint8_t>(t.size());
            }
    }
    char* put(char* p, MidiMetaEvent meta, MidiChannelEvent channel) const {
        const auto m = static_cast<size_t>(meta), c = static_cast<size_t>(channel);
        if (m >= kMetas || c >= kChannels) return put(p, MidiMetaEvent::Unknown, MidiChannelEvent::Unknown);
        std::memcpy(p, text_[m][c], size_[m][c]);
        return p + size_[m][c];
    }

private:
    char text_[kMetas][kChannels][kWidth] = {};
    uint8_t size_[kMetas][kChannels] = {};
};

// The longest event: three 20-digit numbers and the longest kind names.
constexpr size_t kMaxEventText = 256;

}  // namespace

bool writeMidiJson(const MidiReader& file, std::FILE* out) {
    static const KindTexts kinds;
    JsonOutStream stream(out);
    Writer w(stream);
    auto combinedEvent = [&](EventArray& events, size_t track, size_t index, uint32_t sampleTime) {
        char* p = events.start(kMaxEventText);
        p = put(p, "{\"track\":");
        p = put(p, track);
        p = put(p, ",\"index\":");
        p = put(p, index);
        p = put(p, ",\"sampleTime\":");
        p = put(p, sampleTime);
        *p++ = '}';
        events.finish(p);
    };

    const auto& header = file.MidiHeader();
    w.StartObject();
    key(w, "format");
    w.Int(static_cast<int>(header.MidiFormat));
    key(w, "timeFormat");
    string(w, MidiEnums::name(header.TimeFormat));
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
        EventArray events(w, stream);
        for (MidiEvent ev : track.midiEvents) {
            const uint32_t delta = ev.deltaTime();
            tick += delta;
            char* p = events.start(kMaxEventText);
            p = put(p, "{\"delta\":");
            p = put(p, delta);
            p = put(p, ",\"fromStart\":");
            p = put(p, tick);
            p = kinds.put(p, ev.midiMetaEvent(), ev.midiChannelEvent());
            p = kSmall.put(p, ev.channel());
            p = put(p, ",\"p1\":");
            p = kSmall.put(p, ev.parameter1());
            p = put(p, ",\"p2\":");
            p = kSmall.put(p, ev.parameter2());
            *p++ = '}';
            events.finish(p);
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    key(w, "combined");
    if (file.combinedTrack) {
        const MidiTrack& combined = *file.combinedTrack;
        w.StartObject();
        trackSummary(w, combined);
        key(w, "events");
        w.StartArray();
        EventArray events(w, stream);
        for (MidiEvent ev : combined.midiEvents) {
            auto where = file.locate(ev);
            combinedEvent(events, where ? where->track : 0, where ? where->index : 0, ev.sampleTime());
        }
        w.EndArray();
        w.EndObject();
    } else if (auto summary = file.combinedSummary()) {
        // Not combined yet: the order is walked once as it is made, never stored.
        w.StartObject();
        trackSummary(w, *summary);
        key(w, "events");
        w.StartArray();
        EventArray events(w, stream);
        file.visitCombinedOrder([&](std::span<const MidiReader::CombinedEntry> batch) {
            for (const auto& e : batch) combinedEvent(events, e.track, e.index, e.sampleTime);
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
