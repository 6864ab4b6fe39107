#include "content/ContentJsonWriter.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Brevik::Content {
namespace {

using namespace Synth::BinaryContent;
using Writer = rapidjson::Writer<rapidjson::FileWriteStream>;

constexpr size_t kBufferSize = size_t(1) << 20;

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

}  // namespace

bool writeMidiJson(BinaryContentFile& file, std::FILE* out) {
    BinaryContentTrack* combined = file.CombinedTrack();
    auto buffer = std::make_unique<char[]>(kBufferSize);
    rapidjson::FileWriteStream stream(out, buffer.get(), kBufferSize);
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
        for (const BinaryContentEvent* ev : track.midiEvents) {
            w.StartObject();
            key(w, "delta");
            w.Uint(ev->deltaTime);
            key(w, "fromStart");
            w.Uint64(ev->deltaTimeFromStart);
            key(w, "meta");
            string(w, BinaryContentHelper::name(ev->midiMetaEvent));
            key(w, "channelEvent");
            string(w, BinaryContentHelper::name(ev->midiChannelEvent));
            key(w, "channel");
            w.Uint(ev->channel);
            key(w, "p1");
            w.Uint(ev->parameter1);
            key(w, "p2");
            w.Uint(ev->parameter2);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    key(w, "combined");
    if (!combined) {
        w.Null();
    } else {
        w.StartObject();
        trackSummary(w, *combined);
        key(w, "events");
        w.StartArray();
        for (const BinaryContentEvent* ev : combined->midiEvents) {
            auto where = file.locate(ev);
            w.StartObject();
            key(w, "track");
            w.Uint64(where ? where->track : 0);
            key(w, "index");
            w.Uint64(where ? where->index : 0);
            key(w, "sampleTime");
            w.Uint(ev->sampleTime);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndObject();
    stream.Put('\n');
    stream.Flush();
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool writeNotesJson(const std::vector<Data::NoteData>& notes, std::FILE* out) {
    auto buffer = std::make_unique<char[]>(kBufferSize);
    rapidjson::FileWriteStream stream(out, buffer.get(), kBufferSize);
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
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace Brevik::Content
