#include "content/MidiReader.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <system_error>
#include <thread>

#include "content/Utf8Text.h"

namespace Brevik::Synth::Midi {

// The file's bytes in order: straight from memory, or from a stream into a buffer that each read
// reuses, so a reader of a file on disk never holds all of it.
class ByteSource {
public:
    explicit ByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // `size`, when given or found by seeking, only sizes the storage: the reads never trust it.
    ByteSource(std::istream& stream, std::optional<size_t> size) : stream_(&stream), sizeHint_(size) {
        if (size) return;
        const auto here = stream.tellg();
        if (here != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end)) {
            const auto end = stream.tellg();
            if (end != std::istream::pos_type(-1) && end >= here) sizeHint_ = static_cast<size_t>(end - here);
            stream.seekg(here);
        }
        stream.clear();
    }

    // Up to `n` bytes (fewer only at the end), valid until the next take.
    std::span<const uint8_t> take(size_t n) {
        const size_t at = pos_;
        if (!stream_) {
            n = std::min(n, bytes_.size() - pos_);
            pos_ += n;
            return bytes_.subspan(at, n);
        }
        // In pieces, so a huge declared length allocates no more than the stream really holds.
        constexpr size_t kPiece = size_t(1) << 20;
        buffer_.clear();
        while (buffer_.size() < n) {
            const size_t want = std::min(kPiece, n - buffer_.size());
            const size_t old = buffer_.size();
            buffer_.resize(old + want);
            stream_->read(reinterpret_cast<char*>(buffer_.data() + old), static_cast<std::streamsize>(want));
            const auto got = static_cast<size_t>(stream_->gcount());
            buffer_.resize(old + got);
            if (got < want) break;
        }
        pos_ += buffer_.size();
        return buffer_;
    }
    size_t position() const { return pos_; }
    bool inMemory() const { return stream_ == nullptr; }
    // How many bytes are left, as far as known; nullopt for a stream that cannot tell.
    std::optional<size_t> sizeLeft() const {
        if (!stream_) return bytes_.size() - pos_;
        if (!sizeHint_) return std::nullopt;
        return *sizeHint_ > pos_ ? *sizeHint_ - pos_ : 0;
    }

private:
    std::span<const uint8_t> bytes_;
    std::istream* stream_ = nullptr;
    std::vector<uint8_t> buffer_;
    std::optional<size_t> sizeHint_;
    size_t pos_ = 0;
};

namespace {

constexpr uint8_t kMetaKind = 0xFF;  // kind of a meta event; never a status & 0xF0
constexpr uint32_t kBlock = EventStore::kBlock;

[[noreturn]] void fail(const std::string& text) { throw MidiFormatError(text); }

uint32_t bigEndian(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Eight bytes as one load, the first byte lowest.
uint64_t littleEndian64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

size_t roundUpToBlock(size_t n) { return (n + kBlock - 1) / kBlock * kBlock; }

// The most events `length` bytes of track data can hold: each takes two bytes or more.
size_t eventBound(size_t length) { return length == 0 ? 0 : roundUpToBlock(length / 2 + 1); }

// Reads the file's chunks in order; every read past the end fails the load.
class FileCursor {
public:
    explicit FileCursor(ByteSource& source) : source_(source) {}
    const uint8_t* take(size_t n, const char* what) {
        const size_t at = source_.position();
        std::span<const uint8_t> got = source_.take(n);
        if (got.size() < n)
            fail(std::string("Read beyond the end of the file in ") + what + " (byte " + std::to_string(at) + ", " +
                 std::to_string(n) + " more wanted, " + std::to_string(got.size()) + " left)");
        return got.data();
    }
    // True when the next `n` bytes read `id`; false also when fewer than `n` are left.
    bool takeId(const char* id) {
        std::span<const uint8_t> got = source_.take(4);
        return got.size() == 4 && std::memcmp(got.data(), id, 4) == 0;
    }
    std::span<const uint8_t> takeUpTo(size_t n) { return source_.take(n); }

private:
    ByteSource& source_;
};

// One track's data: `avail` bytes that the file holds, then zeros up to the declared `length`.
// Its events go to the records from `first` on, which have room for eventBound(length).
class TrackParser {
public:
    using SideSlots = std::vector<std::pair<uint32_t, MidiEventParameters>>;
    // `blobs` and `sideSlots` are the track's own, so tracks can be read at the same time.
    TrackParser(const uint8_t* data, size_t avail, size_t length, size_t trackIndex, MidiTrack& track,
                EventStore& store, uint32_t first, std::deque<std::string>& blobs, SideSlots& sideSlots)
        : data_(data), avail_(avail), length_(length), trackIndex_(trackIndex), track_(track), store_(store),
          first_(first), blobs_(blobs), sideSlots_(sideSlots) {}

    // The number of events read.
    uint32_t run();

private:
    uint8_t at(size_t pos) const {
        if (pos < avail_) return data_[pos];
        if (pos < length_) return 0;
        beyondEnd(pos);
    }
    [[noreturn]] void beyondEnd(size_t pos) const {
        fail("Read beyond the end of the data of track " + std::to_string(trackIndex_) + " (byte " +
             std::to_string(pos) + " of " + std::to_string(length_) + ")");
    }
    uint32_t readVarInt(size_t pos, int& numOfBytes) const {
        if (pos + 4 <= avail_) {
            // Four bytes at once, with no branch on the length: a song's deltas take one byte or
            // two at random.
            uint32_t x;
            std::memcpy(&x, data_ + pos, sizeof x);
            if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap32(x);
            const uint32_t stop = ~x & 0x80808080u;
            if (stop != 0) {
                const int n = (__builtin_ctz(stop) >> 3) + 1;
                // The bytes up to the last one, read as a four-byte number, then shifted down.
                const uint32_t kept = x & (stop ^ (stop - 1)) & 0x7F7F7F7Fu;
                const uint32_t all4 = (kept & 0x7F) << 21 | ((kept >> 8) & 0x7F) << 14 | ((kept >> 16) & 0x7F) << 7 |
                                      (kept >> 24);
                numOfBytes = n;
                return all4 >> (7 * (4 - n));
            }
        }
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = at(pos + i);
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) {
                numOfBytes = i + 1;
                return value;
            }
        }
        fail("Invalid Var Int");
    }
    // The `n` bytes at `pos` (zeros past the available part), checked against the track's end.
    std::string bytesAt(size_t pos, size_t n) const {
        if (n > length_ || pos > length_ - n) beyondEnd(pos + n);
        std::string out(n, '\0');
        if (pos < avail_) std::memcpy(out.data(), data_ + pos, std::min(n, avail_ - pos));
        return out;
    }
    const std::string* keep(std::string s) {
        blobs_.push_back(std::move(s));
        return &blobs_.back();
    }
    const std::string* keepText(size_t pos, size_t n) { return keep(Content::decodeUtf8(bytesAt(pos, n))); }
    void addProgram(std::vector<uint8_t>& list, bool (&seen)[256], uint8_t program) {
        if (!seen[program]) {
            seen[program] = true;
            list.push_back(program);
        }
    }
    size_t channelEvent(uint64_t& record, uint8_t kind, uint8_t channel, size_t s);
    [[gnu::always_inline]] uint64_t channelFields(uint8_t kind, uint8_t channel, uint8_t d1, uint8_t d2);
    size_t metaEvent(uint64_t& record, uint32_t id, size_t s);
    size_t systemEvent(size_t s) const;

    const uint8_t* data_;
    size_t avail_;
    size_t length_;
    size_t trackIndex_;
    MidiTrack& track_;
    EventStore& store_;
    uint32_t first_;
    std::deque<std::string>& blobs_;
    SideSlots& sideSlots_;
    uint32_t notesPlayed_ = 0;
    bool seenProgram_[256] = {};
    bool seenDrumProgram_[256] = {};
};

uint64_t field(uint64_t value, int shift) { return value << shift; }
uint64_t metaKindField(MidiMetaEvent kind) { return field(static_cast<uint64_t>(kind), EventRecord::kMetaShift); }

uint32_t TrackParser::run() {
    track_.programs.assign(1, 0);
    track_.drumPrograms.assign(1, 0);
    seenProgram_[0] = seenDrumProgram_[0] = true;

    uint64_t* const records = store_.records.data() + first_;
    uint64_t* const blockTicks = store_.blockTicks.data() + first_ / kBlock;
    const size_t room = eventBound(length_);
    uint8_t runKind = 0;
    uint8_t runChannel = 0;
    uint64_t tick = 0;
    uint32_t count = 0;
    size_t pos = 0;
    while (pos < length_) {
        if (count == room) fail("Track " + std::to_string(trackIndex_) + " holds more events than its bytes can");
        if (pos + 8 <= avail_) {
            // Most events are channel events well inside the data: all of one is in these eight
            // bytes, read at once. Each event's place depends on the one before, so every load
            // saved shortens that chain.
            const uint64_t w = littleEndian64(data_ + pos);
            const auto x = static_cast<uint32_t>(w);
            const uint32_t stop = ~x & 0x80808080u;
            if (stop != 0) {
                const int n = (__builtin_ctz(stop) >> 3) + 1;
                const auto b = static_cast<uint8_t>(w >> (8 * n));
                const bool status = b & 0x80;
                const uint8_t kind = status ? static_cast<uint8_t>(b & 0xF0) : runKind;
                if (kind >= 0x80 && kind < 0xF0) {
                    if (status) {
                        runKind = kind;
                        runChannel = b & 0x0F;
                    }
                    const uint32_t kept = x & (stop ^ (stop - 1)) & 0x7F7F7F7Fu;
                    const uint32_t delta = ((kept & 0x7F) << 21 | ((kept >> 8) & 0x7F) << 14 |
                                            ((kept >> 16) & 0x7F) << 7 | (kept >> 24)) >>
                                           (7 * (4 - n));
                    const int data = n + int(status);
                    const bool twoBytes = kind != 0xC0 && kind != 0xD0;
                    const auto d1 = static_cast<uint8_t>(w >> (8 * data));
                    const auto d2 = twoBytes ? static_cast<uint8_t>(w >> (8 * (data + 1))) : uint8_t(0);
                    tick += delta;
                    if (count % kBlock == 0) blockTicks[count / kBlock] = tick;
                    records[count++] = delta | channelFields(kind, runChannel, d1, d2);
                    pos += static_cast<size_t>(data + 1 + int(twoBytes));
                    continue;
                }
            }
        }
        int n = 0;
        const uint32_t delta = readVarInt(pos, n);
        pos += static_cast<size_t>(n);
        const uint8_t b = at(pos);
        size_t s = pos;
        uint8_t kind;
        if (b >= 0xF0) {
            // Meta and system events leave the running status alone: a data byte after one
            // continues the last channel event's status, as most readers take it.
            kind = b == 0xFF ? kMetaKind : uint8_t(0xF0);
        } else if (b & 0x80) {
            kind = runKind = static_cast<uint8_t>(b & 0xF0);
            runChannel = b & 0x0F;
        } else {
            // Running status: the data bytes start at this byte, as they would after a status.
            kind = runKind;
            s = pos - 1;
        }
        if (kind == 0)
            fail("Track " + std::to_string(trackIndex_) + " has a data byte without a status byte (byte " +
                 std::to_string(pos) + ")");

        tick += delta;
        if (count % kBlock == 0) blockTicks[count / kBlock] = tick;
        uint64_t record = delta;
        if (kind == kMetaKind)
            pos = metaEvent(record, first_ + count, s);
        else if (kind == 0xF0)
            pos = systemEvent(s);
        else
            pos = channelEvent(record, kind, runChannel, s);
        records[count++] = record;
    }
    // Every event's sampleTime is still its delta, so their sum is the last tick.
    track_.totalTime = tick;
    track_.notesPlayed = notesPlayed_;
    return count;
}

size_t TrackParser::channelEvent(uint64_t& record, uint8_t kind, uint8_t channel, size_t s) {
    uint8_t d1, d2 = 0;
    const bool twoBytes = kind != 0xC0 && kind != 0xD0;
    d1 = at(s + 1);
    if (twoBytes) d2 = at(s + 2);
    record |= channelFields(kind, channel, d1, d2);
    return s + (twoBytes ? 3 : 2);
}

// The record's fields of a channel event of `kind` (a status & 0xF0); d2 is 0 for the kinds with
// one data byte.
inline uint64_t TrackParser::channelFields(uint8_t kind, uint8_t channel, uint8_t d1, uint8_t d2) {
    // By table and without a branch: note-ons and their velocity-0 note-offs alternate at random.
    static constexpr MidiChannelEvent kKinds[8] = {
        MidiChannelEvent::Note_Off,   MidiChannelEvent::Note_On,        MidiChannelEvent::Note_Aftertouch,
        MidiChannelEvent::Controller, MidiChannelEvent::Program_Change, MidiChannelEvent::Channel_Aftertouch,
        MidiChannelEvent::Pitch_Bend, MidiChannelEvent::Pitch_Bend,
    };
    static_assert(int(MidiChannelEvent::Note_Off) == int(MidiChannelEvent::Note_On) + 1);
    const bool noteOn = kind == 0x90;
    const auto event = static_cast<uint64_t>(kKinds[(kind >> 4) & 7]) + uint64_t(noteOn && d2 == 0);
    notesPlayed_ += noteOn;
    if (kind == 0xC0) {
        if (channel == 9)
            addProgram(track_.drumPrograms, seenDrumProgram_, d1);
        else
            addProgram(track_.programs, seenProgram_, d1);
    }
    return field(event, EventRecord::kChannelKindShift) | field(channel, EventRecord::kChannelShift) |
           field(d1, EventRecord::kP1Shift) | field(d2, EventRecord::kP2Shift);
}

size_t TrackParser::metaEvent(uint64_t& record, uint32_t id, size_t s) {
    const uint8_t type = at(s + 1);
    const uint8_t len = at(s + 2);
    const size_t data = s + 3;
    const size_t next = data + len;
    MidiEventParameters slots;
    MidiMetaEvent kind = MidiMetaEvent::None;
    uint8_t p1 = 0;
    auto textWithLength = [&](MidiMetaEvent k) -> const std::string* {
        kind = k;
        p1 = len;
        slots.setByte(0, len);
        const std::string* text = keepText(data, len);
        slots.setText(1, text);
        return text;
    };
    auto textOnly = [&](MidiMetaEvent k) -> const std::string* {
        kind = k;
        const std::string* text = keepText(data, len);
        slots.setText(0, text);
        return text;
    };
    auto firstBytes = [&](MidiMetaEvent k) {
        kind = k;
        for (size_t i = 0; i < std::min<size_t>(len, 4); ++i) slots.setByte(i, at(data + i));
    };
    size_t after = next;
    switch (type) {
        case 0x00:
            kind = MidiMetaEvent::Sequence_Number;
            break;
        case 0x01:
            textWithLength(MidiMetaEvent::Text_Event);
            break;
        case 0x02:
            textWithLength(MidiMetaEvent::Copyright_Notice);
            break;
        case 0x03:
            track_.trackName = *textWithLength(MidiMetaEvent::Sequence_Or_Track_Name);
            break;
        case 0x04:
            textOnly(MidiMetaEvent::Instrument_Name);
            break;
        case 0x05:
            track_.lyricText = *textOnly(MidiMetaEvent::Lyric_Text);
            break;
        case 0x06:
            track_.markerText = *textOnly(MidiMetaEvent::Marker_Text);
            break;
        case 0x07:
            textOnly(MidiMetaEvent::Cue_Point);
            break;
        case 0x20:
            kind = MidiMetaEvent::Midi_Channel_Prefix_Assignment;
            p1 = len;
            slots.setByte(0, len);
            slots.setByte(1, at(data));
            after = s + 4;
            break;
        case 0x2F:
            kind = MidiMetaEvent::End_of_Track;
            after = s + 3;
            break;
        case 0x51: {
            kind = MidiMetaEvent::Tempo;
            slots.setByte(4, len);
            uint32_t mpqn = (uint32_t(at(data)) << 16) | (uint32_t(at(data + 1)) << 8) | at(data + 2);
            slots.setNumber(0, mpqn);
            after = s + 6;
            break;
        }
        case 0x54:
            firstBytes(MidiMetaEvent::Smpte_Offset);
            break;
        case 0x58:
            firstBytes(MidiMetaEvent::Time_Signature);
            break;
        case 0x59:
            firstBytes(MidiMetaEvent::Key_Signature);
            break;
        case 0x7F:
            kind = MidiMetaEvent::Sequencer_Specific_Event;
            slots.setByte(4, len);
            slots.setBytes(0, keep(bytesAt(data, len)));
            break;
        default:
            break;
    }
    record |= metaKindField(kind) | field(p1, EventRecord::kP1Shift);
    bool any = false;
    for (size_t i = 0; i < slots.size(); ++i) any = any || slots.kind(i) != ParameterKind::Empty;
    if (any) {
        record |= field(1, EventRecord::kSideShift);
        sideSlots_.emplace_back(id, slots);
    }
    return after;
}

size_t TrackParser::systemEvent(size_t s) const {
    // Skip through the next 0xF7; the zero tail holds none, so only the available bytes are searched.
    if (s < avail_) {
        const void* end = std::memchr(data_ + s, 0xF7, avail_ - s);
        if (end) return static_cast<size_t>(static_cast<const uint8_t*>(end) - data_) + 1;
    }
    fail("Read beyond the end of the data of track " + std::to_string(trackIndex_) +
         ": a system-exclusive message from byte " + std::to_string(s) + " has no closing 0xF7");
}

}  // namespace

MidiEventParameters EventStore::slotsOf(uint32_t id) const {
    const uint64_t r = records[id];
    MidiEventParameters slots;
    if (EventRecord::hasSide(r)) {
        auto it = std::lower_bound(sideSlots.begin(), sideSlots.end(), id,
                                   [](const auto& entry, uint32_t want) { return entry.first < want; });
        if (it != sideSlots.end() && it->first == id) slots = it->second;
        return slots;
    }
    const uint8_t c = EventRecord::channel(r), d1 = EventRecord::p1(r), d2 = EventRecord::p2(r);
    const uint8_t bytes[] = {c, d1, d2};
    switch (EventRecord::channelKind(r)) {
        case MidiChannelEvent::Note_Off:
        case MidiChannelEvent::Note_On:
        case MidiChannelEvent::Controller:
            slots.assignBytes(bytes, 3);
            break;
        case MidiChannelEvent::Program_Change:
            slots.assignBytes(bytes, 2);
            break;
        case MidiChannelEvent::Note_Aftertouch:
        case MidiChannelEvent::Channel_Aftertouch:
            slots.assignBytes(bytes, 1);
            break;
        case MidiChannelEvent::Pitch_Bend:
            slots.assignBytes(bytes, 1);
            slots.setDouble(1, ((d2 * 128.0 + d1) - 8192.0) / 8192.0);
            break;
        default:
            break;
    }
    return slots;
}

MidiReader::MidiReader() : store_(std::make_unique<EventStore>()) {}

void MidiReader::clear() {
    BPM = 120;
    MPQN = 500000;
    mheader = {};
    tracks.clear();
    combinedTrack.reset();
    maxTick_ = 0;
    if (store_)
        store_->clear();
    else
        store_ = std::make_unique<EventStore>();
}

MidiReader::MidiReader(std::span<const uint8_t> bytes) : MidiReader() {
    try {
        ByteSource source(bytes);
        parse(source);
    } catch (const MidiFormatError& e) {
        std::throw_with_nested(MidiLoadError(e.what()));
    } catch (const std::bad_alloc&) {
        std::throw_with_nested(MidiLoadError("Out of memory"));
    }
}

void MidiReader::loadStream(std::istream& stream) { load(stream, std::nullopt); }

void MidiReader::loadStream(std::istream& stream, size_t size) { load(stream, size); }

void MidiReader::load(std::istream& stream, std::optional<size_t> size) {
    try {
        ByteSource source(stream, size);
        parse(source);
    } catch (...) {
        clear();
        throw;
    }
}

void MidiReader::parse(ByteSource& source) {
    clear();
    FileCursor in(source);
    if (!in.takeId("MThd")) fail("Not a valid midi file!");
    in.take(4, "the header length");  // ignored: the header is taken to be 6 bytes long
    const uint8_t* h = in.take(6, "the header");
    mheader.setMidiFormat(static_cast<int>(bigEndian(h, 2)));
    const uint32_t trackCount = bigEndian(h + 2, 2);  // unsigned: up to 65535 tracks
    uint32_t division = bigEndian(h + 4, 2);
    mheader.deltaTicksPerQuarterNote = static_cast<int32_t>(division & 0x7FFF);
    mheader.TimeFormat = (division & 0x8000) ? MidiTimeFormat::FramesPerSecond : MidiTimeFormat::TicksPerBeat;

    EventStore& store = *store_;
    const std::optional<size_t> left = source.sizeLeft();
    // A chunk takes at least 8 bytes, so a huge count in a small file allocates nothing big.
    size_t likely = static_cast<size_t>(trackCount);
    if (left) likely = std::min(likely, *left / 8 + 1);
    tracks.reserve(likely);
    store.spans.reserve(likely);
    // Room for every event the bytes can hold, so the records never move; pages that stay unused
    // are never touched, so they cost no memory.
    auto reserveRecords = [&](size_t records) {
        if (records > UINT32_MAX - kBlock) fail("The file holds more events than can be counted");
        store.records.resize(records);
        store.blockTicks.resize(records / kBlock);
    };
    if (left) reserveRecords((*left + kMaxMissingTrackBytes) / 2 + kBlock * (likely + 1));

    // One chunk's header and the bytes of its data the file holds.
    struct Chunk {
        const uint8_t* data;
        size_t avail;
        size_t length;
    };
    auto nextChunk = [&](uint32_t t) {
        if (!in.takeId("MTrk")) fail("Invalid track!");
        auto declared = static_cast<int32_t>(bigEndian(in.take(4, "a track length"), 4));
        if (declared < 0) fail("Negative length " + std::to_string(declared) + " of track " + std::to_string(t));
        const size_t length = static_cast<size_t>(declared);
        std::span<const uint8_t> data = in.takeUpTo(length);
        const size_t avail = data.size();
        if (length - avail > kMaxMissingTrackBytes)
            fail("Read beyond the end of the file: track " + std::to_string(t) + " declares " +
                 std::to_string(length) + " bytes but only " + std::to_string(avail) + " remain");
        return Chunk{data.data(), avail, length};
    };
    uint64_t maxTick = 0;
    // A track read: its view, its place in the records, and which track each of its blocks is.
    auto finishTrack = [&](size_t t, uint32_t first, uint32_t count, size_t blocksEnd) {
        MidiTrack& track = tracks[t];
        track.midiEvents = EventList(&store, first, count, false);
        EventStore::TrackSpan span;
        span.first = first;
        span.count = count;
        if (count) {
            span.firstTick = store.blockTicks[first / kBlock];
            span.lastTick = track.totalTime;
            maxTick = std::max(maxTick, span.lastTick);
        }
        store.spans.push_back(span);
        store.blockTrack.resize(blocksEnd / kBlock, static_cast<uint16_t>(t));
    };

    if (source.inMemory() && left && *left >= parallelFrom && trackCount >= 2) {
        // All the bytes are at hand: every chunk is found first and the tracks are read on
        // several threads, each into its own records, laid out by the most each can hold. A fault
        // is reported as reading them in turn would: the first track's that fails, and a bad chunk
        // only after every track before it read cleanly.
        std::vector<Chunk> chunks;
        std::vector<uint32_t> firsts;
        size_t bound = 0;
        std::exception_ptr chunkFault;
        try {
            for (uint32_t t = 0; t < trackCount; ++t) {
                chunks.push_back(nextChunk(t));
                firsts.push_back(static_cast<uint32_t>(bound));
                bound += eventBound(chunks.back().length);
                if (bound > store.records.size()) reserveRecords(bound);
            }
        } catch (const MidiFormatError&) {
            chunkFault = std::current_exception();
        }
        const size_t n = chunks.size();
        tracks.resize(n);
        std::vector<std::deque<std::string>*> blobs(n);
        for (size_t t = 0; t < n; ++t) blobs[t] = &store.blobs.emplace_back();
        std::vector<TrackParser::SideSlots> side(n);
        std::vector<uint32_t> counts(n, 0);
        std::vector<std::exception_ptr> faults(n);
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t t; (t = next.fetch_add(1)) < n;) {
                try {
                    counts[t] = TrackParser(chunks[t].data, chunks[t].avail, chunks[t].length, t, tracks[t], store,
                                            firsts[t], *blobs[t], side[t])
                                    .run();
                } catch (...) {
                    faults[t] = std::current_exception();
                }
            }
        };
        // This thread reads too; no helper for fewer than two tracks found.
        const size_t workers = std::min<size_t>({n, std::max(1u, std::thread::hardware_concurrency()), kParseThreads});
        const size_t helpers = workers > 1 ? workers - 1 : 0;
        std::vector<std::thread> threads;
        try {
            for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there are (and this one) read the rest.
        }
        work();
        for (auto& thread : threads) thread.join();
        for (const auto& fault : faults)
            if (fault) std::rethrow_exception(fault);
        if (chunkFault) std::rethrow_exception(chunkFault);
        for (size_t t = 0; t < n; ++t) {
            finishTrack(t, firsts[t], counts[t], t + 1 < n ? firsts[t + 1] : bound);
            store.sideSlots.insert(store.sideSlots.end(), side[t].begin(), side[t].end());
        }
        maxTick_ = maxTick;
        return;
    }

    size_t used = 0;
    for (uint32_t t = 0; t < trackCount; ++t) {
        const Chunk chunk = nextChunk(t);
        const size_t room = eventBound(chunk.length);
        if (used + room > store.records.size()) reserveRecords(std::max(used + room, store.records.size() * 2));
        tracks.emplace_back();
        const auto first = static_cast<uint32_t>(used);
        const uint32_t count = TrackParser(chunk.data, chunk.avail, chunk.length, static_cast<size_t>(t), tracks.back(),
                                           store, first, store.blobs.emplace_back(), store.sideSlots)
                                   .run();
        used += roundUpToBlock(count);
        finishTrack(t, first, count, used);
    }
    maxTick_ = maxTick;
}

void MidiReader::MicroSecondsPerQuarterNote(uint32_t value) {
    MPQN = value;
    BPM = value == 0 ? 0 : 60000000u / value;
}

std::optional<MidiTrack> MidiReader::combinedSummary() const {
    if (tracks.size() < 2) return std::nullopt;
    MidiTrack combined;
    bool seen[256] = {}, seenDrum[256] = {};
    for (const auto& track : tracks) {
        for (uint8_t p : track.programs)
            if (!seen[p]) seen[p] = true, combined.programs.push_back(p);
        for (uint8_t p : track.drumPrograms)
            if (!seenDrum[p]) seenDrum[p] = true, combined.drumPrograms.push_back(p);
        combined.notesPlayed += track.notesPlayed;
    }
    // The gaps of the combined order add up to the span from the first tick to the last.
    uint64_t firstTick = UINT64_MAX;
    for (const auto& span : store_->spans)
        if (span.count) firstTick = std::min(firstTick, span.firstTick);
    combined.totalTime = firstTick == UINT64_MAX ? 0 : maxTick_ - firstTick;
    return combined;
}

void MidiReader::visitCombinedOrder(const std::function<void(std::span<const CombinedEntry>)>& visit) const {
    if (tracks.size() < 2) return;  // no combined track, as CombinedTrack says
    const EventStore& store = *store_;
    if (maxTick_ <= UINT32_MAX) {
        std::vector<CombinedEntry> batch;
        visitSortedBuckets([&](const uint64_t* entries, size_t n) {
            batch.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const auto id = static_cast<uint32_t>(entries[i]);
                const uint16_t track = store.blockTrack[id / kBlock];
                batch[i] = {track, id - store.spans[track].first, static_cast<uint32_t>(entries[i] >> 32)};
            }
            visit(batch);
        });
        return;
    }
    // Ticks past 32 bits: a merge of the tracks.
    const size_t k = store.spans.size();
    constexpr size_t kBatch = 4096;
    std::vector<CombinedEntry> batch;
    batch.reserve(kBatch);
    uint64_t lastTick = UINT64_MAX;
    auto emit = [&](uint32_t track, uint32_t index, uint64_t tick) {
        // A gap never exceeds the event's own delta, so it fits the 32 bits; the first is 0.
        const auto gap = lastTick == UINT64_MAX ? 0u : static_cast<uint32_t>(tick - lastTick);
        lastTick = tick;
        batch.push_back({track, index, gap});
        if (batch.size() == kBatch) {
            visit(batch);
            batch.clear();
        }
    };

    // Each track's next event and its tick, read straight from the records.
    struct Cursor {
        const uint64_t* next;
        const uint64_t* end;
        uint64_t tick;
        uint32_t index;
    };
    std::vector<Cursor> cursor(k);
    for (size_t t = 0; t < k; ++t) {
        const auto& span = store.spans[t];
        const uint64_t* first = store.records.data() + span.first;
        cursor[t] = {first, first + span.count, span.count ? span.firstTick : 0, 0};
    }
    auto step = [&](size_t t) {
        Cursor& c = cursor[t];
        ++c.next;
        ++c.index;
        if (c.next != c.end) c.tick += EventRecord::delta(*c.next);
    };

    constexpr int kTrackBits = 16;
    if (maxTick_ >= (uint64_t(1) << (64 - kTrackBits)) - 1) {
        // Ticks too large to pack with the track (only hostile files get there): a heap on
        // (tick, track), slower but the same order.
        using Head = std::pair<uint64_t, size_t>;
        std::vector<Head> heap;
        for (size_t t = 0; t < k; ++t)
            if (cursor[t].next != cursor[t].end) heap.emplace_back(cursor[t].tick, t);
        auto after = [](const Head& a, const Head& b) { return a > b; };
        std::make_heap(heap.begin(), heap.end(), after);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), after);
            auto [tick, t] = heap.back();
            heap.pop_back();
            emit(static_cast<uint32_t>(t), cursor[t].index, tick);
            step(t);
            if (cursor[t].next != cursor[t].end) {
                heap.emplace_back(cursor[t].tick, t);
                std::push_heap(heap.begin(), heap.end(), after);
            }
        }
        if (!batch.empty()) visit(batch);
        return;
    }

    // A tournament (loser) tree over the tracks keyed by tick and track packed in one integer:
    // each event costs log2(tracks) branch-free comparisons, where a heap's unpredictable branches
    // cost several times more on songs whose tracks interleave at random.
    constexpr uint64_t kExhausted = ~uint64_t(0);
    size_t leaves = 1;
    while (leaves < k) leaves <<= 1;
    std::vector<uint64_t> key(leaves, kExhausted);
    auto keyOf = [&](size_t t) {
        return cursor[t].next != cursor[t].end ? (cursor[t].tick << kTrackBits) | t : kExhausted;
    };
    for (size_t t = 0; t < k; ++t) key[t] = keyOf(t);
    std::vector<uint32_t> loser(leaves, 0);
    std::vector<uint32_t> winnerOf(2 * leaves, 0);
    for (size_t i = 0; i < leaves; ++i) winnerOf[leaves + i] = static_cast<uint32_t>(i);
    for (size_t n = leaves - 1; n >= 1; --n) {
        uint32_t a = winnerOf[2 * n], b = winnerOf[2 * n + 1];
        bool aWins = key[a] <= key[b];
        winnerOf[n] = aWins ? a : b;
        loser[n] = aWins ? b : a;
    }
    uint64_t* keys = key.data();
    uint32_t* losers = loser.data();
    uint32_t winner = winnerOf[1];
    uint64_t winnerKey = keys[winner];
    while (winnerKey != kExhausted) {
        const size_t t = winner;
        emit(static_cast<uint32_t>(t), cursor[t].index, winnerKey >> kTrackBits);
        step(t);
        uint32_t cur = winner;
        uint64_t curKey = keyOf(t);
        keys[t] = curKey;
        for (size_t n = (t + leaves) >> 1; n >= 1; n >>= 1) {
            uint32_t other = losers[n];
            uint64_t otherKey = keys[other];
            // Masks rather than branches: which side wins is a coin toss.
            uint64_t m64 = uint64_t(0) - uint64_t(otherKey < curKey);
            uint32_t m = static_cast<uint32_t>(m64);
            losers[n] = (cur & m) | (other & ~m);
            cur = (other & m) | (cur & ~m);
            curKey = (otherKey & m64) | (curKey & ~m64);
        }
        winner = cur;
        winnerKey = curKey;
    }
    if (!batch.empty()) visit(batch);
}

void MidiReader::visitSortedBuckets(const std::function<void(const uint64_t*, size_t)>& visit) const {
    const EventStore& store = *store_;
    size_t total = 0;
    for (const auto& span : store.spans) total += span.count;
    if (total == 0) return;

    // The combined order is every event sorted by (tick, id), as ids grow with the track and
    // then the file order; a key packs both. The ticks are cut into buckets of 2^shift: each
    // track's events of one bucket are one run of its records, so gathering the runs of a bucket
    // track by track keeps the id order within it. Each bucket, small enough for the cache, is
    // then sorted on its low tick bits by a radix sort, which keeps that order among equal ticks.
    // No chain of dependent steps per event as in a merge of the tracks, and no storage beyond
    // one bucket.
    const size_t k = store.spans.size();
    const size_t perBucket = std::max<size_t>(2048, 16 * k);
    const uint64_t target = std::max<uint64_t>(1, total / perBucket);
    int shift = 0;
    while (shift < 32 && (maxTick_ >> shift) + 1 > target) ++shift;

    struct Cursor {
        const uint64_t* next;
        const uint64_t* end;
        uint64_t tick;
        uint32_t id;
    };
    std::vector<Cursor> active;
    for (const auto& span : store.spans) {
        if (!span.count) continue;
        const uint64_t* first = store.records.data() + span.first;
        active.push_back({first, first + span.count, span.firstTick, span.first});
    }
    constexpr int kDigit = 8;
    constexpr size_t kDigits = size_t(1) << kDigit;
    const int passes = (shift + kDigit - 1) / kDigit;
    std::vector<uint64_t> keys(2 * perBucket), scratch;
    std::vector<uint32_t> counts(static_cast<size_t>(passes) * kDigits);
    uint64_t lastTick = UINT64_MAX;
    for (const auto& c : active) lastTick = std::min(lastTick, c.tick);
    for (uint64_t bucket = 0; !active.empty(); ++bucket) {
        const uint64_t end = (bucket + 1) << shift;
        size_t m = 0;
        for (size_t a = 0; a < active.size();) {
            Cursor& c = active[a];
            // Locals rather than push_back, so the loop keeps its state in registers.
            uint64_t* w = keys.data() + m;
            uint64_t* room = keys.data() + keys.size();
            const uint64_t* next = c.next;
            uint64_t tick = c.tick;
            uint32_t id = c.id;
            while (tick < end) {
                if (w == room) {
                    const size_t at = static_cast<size_t>(w - keys.data());
                    keys.resize(std::max<size_t>(2 * keys.size(), 1024));
                    w = keys.data() + at;
                    room = keys.data() + keys.size();
                }
                *w++ = (tick << 32) | id;
                ++id;
                if (++next == c.end) break;
                tick += EventRecord::delta(*next);
            }
            c.next = next;
            c.tick = tick;
            c.id = id;
            m = static_cast<size_t>(w - keys.data());
            if (c.next == c.end)
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(a));
            else
                ++a;
        }
        if (m == 0) continue;
        if (passes > 0 && m > 1) {
            if (scratch.size() < m) scratch.resize(m);
            std::fill(counts.begin(), counts.end(), 0);
            for (size_t i = 0; i < m; ++i)
                for (int p = 0; p < passes; ++p) ++counts[p * kDigits + ((keys[i] >> (32 + p * kDigit)) & (kDigits - 1))];
            uint64_t* from = keys.data();
            uint64_t* to = scratch.data();
            for (int p = 0; p < passes; ++p) {
                uint32_t* offset = counts.data() + p * kDigits;
                uint32_t sum = 0;
                for (size_t d = 0; d < kDigits; ++d) {
                    const uint32_t c = offset[d];
                    offset[d] = sum;
                    sum += c;
                }
                const int digitShift = 32 + p * kDigit;
                for (size_t i = 0; i < m; ++i) to[offset[(from[i] >> digitShift) & (kDigits - 1)]++] = from[i];
                std::swap(from, to);
            }
            if (from != keys.data()) std::copy(from, from + m, keys.data());
        }
        // The ticks become the gaps while the bucket is still in the cache.
        for (size_t i = 0; i < m; ++i) {
            const uint64_t tick = keys[i] >> 32;
            keys[i] = ((tick - lastTick) << 32) | (keys[i] & UINT32_MAX);
            lastTick = tick;
        }
        visit(keys.data(), m);
    }
}

void MidiReader::sortByTick() {
    EventStore& store = *store_;
    size_t total = 0;
    for (const auto& span : store.spans) total += span.count;
    store.combined.resize(total);
    store.isCombined = true;
    uint64_t* out = store.combined.data();
    if (maxTick_ <= UINT32_MAX) {
        visitSortedBuckets([&](const uint64_t* entries, size_t n) {
            std::copy(entries, entries + n, out);
            out += n;
        });
        return;
    }
    // Ticks past 32 bits do not fit the sort's keys: merge instead, the same order.
    visitCombinedOrder([&](std::span<const CombinedEntry> batch) {
        for (const CombinedEntry& e : batch)
            *out++ = (uint64_t(e.sampleTime) << 32) | (store.spans[e.track].first + e.index);
    });
}

MidiTrack* MidiReader::CombinedTrack() {
    if (!combinedTrack) CombineTracks();
    return combinedTrack ? &*combinedTrack : nullptr;
}

void MidiReader::CombineTracks() {
    std::optional<MidiTrack> combined = combinedSummary();
    if (!combined) return;
    sortByTick();
    combined->midiEvents = EventList(store_.get(), 0, static_cast<uint32_t>(store_->combined.size()), true);
    combinedTrack = std::move(combined);
}

std::vector<MidiEvent> MidiReader::getAllMidiEventsOfType(MidiChannelEvent eventChannelType,
                                                                          MidiMetaEvent eventMetaType,
                                                                          bool isRequireOriginal) const {
    std::vector<MidiEvent> out;
    auto take = [&](const MidiTrack& track) {
        for (MidiEvent ev : track.midiEvents)
            if (ev.midiChannelEvent() == eventChannelType && ev.midiMetaEvent() == eventMetaType) out.push_back(ev);
    };
    if (!combinedTrack || isRequireOriginal) {
        for (const auto& track : tracks) take(track);
    } else {
        take(*combinedTrack);
    }
    return out;
}

std::optional<MidiReader::EventLocation> MidiReader::locate(const MidiEvent& event) const {
    const EventStore& store = *store_;
    const uint32_t id = event.id();
    if (event.store() != &store || id / kBlock >= store.blockTrack.size()) return std::nullopt;
    const uint16_t track = store.blockTrack[id / kBlock];
    const EventStore::TrackSpan& span = store.spans[track];
    if (id < span.first || id - span.first >= span.count) return std::nullopt;
    return EventLocation{track, id - span.first};
}

uint32_t MidiReader::ReadDeltaTime(std::span<const uint8_t> data, size_t currentIndex, int& numOfBytes) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        size_t at = currentIndex + static_cast<size_t>(i);
        if (at >= data.size() || at < currentIndex)
            fail("Read beyond the end of the data at byte " + std::to_string(currentIndex) + " (a var int)");
        uint8_t b = data[at];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            numOfBytes = i + 1;
            return value;
        }
    }
    fail("Invalid Var Int");
}

}  // namespace Brevik::Synth::Midi
