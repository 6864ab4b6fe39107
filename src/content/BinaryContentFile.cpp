#include "content/BinaryContentFile.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>

#include "content/Utf8Text.h"

namespace Brevik::Synth::BinaryContent {
namespace {

static_assert(sizeof(BinaryContentEvent) <= 32, "events are kept small: files hold millions");

constexpr uint8_t kMetaKind = 0xFF;  // running kind of a meta event; never a status & 0xF0

[[noreturn]] void fail(const std::string& text) { throw MidiFormatError(text); }

uint32_t bigEndian(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Reads the whole file in order; every read past the end fails the load.
class FileCursor {
public:
    explicit FileCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t remaining() const { return bytes_.size() - pos_; }
    const uint8_t* take(size_t n, const char* what) {
        if (n > remaining())
            fail(std::string("Read beyond the end of the file in ") + what + " (byte " + std::to_string(pos_) +
                 ", " + std::to_string(n) + " more wanted, " + std::to_string(remaining()) + " left)");
        const uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }
private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// One track's data: `avail` bytes that the file holds, then zeros up to the declared `length`.
class TrackParser {
public:
    TrackParser(const uint8_t* data, size_t avail, size_t length, size_t trackIndex, BinaryContentTrack& track,
                std::vector<BinaryContentEvent, LargeBlockAllocator<BinaryContentEvent>>& events, std::deque<std::string>& blobs)
        : data_(data), avail_(avail), length_(length), trackIndex_(trackIndex), track_(track), events_(events),
          blobs_(blobs) {}

    void run();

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
        // Most deltas of a song take one byte.
        if (pos < avail_ && data_[pos] < 0x80) {
            numOfBytes = 1;
            return data_[pos];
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
    size_t channelEvent(BinaryContentEvent& ev, uint8_t kind, uint8_t channel, size_t s);
    size_t metaEvent(BinaryContentEvent& ev, size_t s);
    size_t systemEvent(size_t s) const;

    const uint8_t* data_;
    size_t avail_;
    size_t length_;
    size_t trackIndex_;
    BinaryContentTrack& track_;
    std::vector<BinaryContentEvent, LargeBlockAllocator<BinaryContentEvent>>& events_;
    std::deque<std::string>& blobs_;
    uint32_t notesPlayed_ = 0;
    bool seenProgram_[256] = {};
    bool seenDrumProgram_[256] = {};
};

void TrackParser::run() {
    track_.programs.assign(1, 0);
    track_.drumPrograms.assign(1, 0);
    seenProgram_[0] = seenDrumProgram_[0] = true;
    // Song events mostly take three bytes or more (a delta and two data bytes in running status);
    // denser tracks grow the storage once or twice.
    events_.reserve(length_ / 3 + 16);

    uint8_t runKind = 0;
    uint8_t runChannel = 0;
    uint64_t tick = 0;
    // Summed here rather than in the track: its fields may alias the events being written, which
    // kept the compiler loading and storing them for every event.
    uint64_t totalTime = 0;
    size_t pos = 0;
    while (pos < length_) {
        int n = 0;
        uint32_t delta = readVarInt(pos, n);
        pos += static_cast<size_t>(n);
        uint8_t b = at(pos);
        size_t s;
        if (b & 0x80) {
            runKind = b == 0xFF ? kMetaKind : static_cast<uint8_t>(b & 0xF0);
            runChannel = b & 0x0F;
            s = pos;
        } else {
            // Running status: the data bytes start at this byte, as they would after a status.
            s = pos - 1;
        }
        if (runKind == 0)
            fail("Track " + std::to_string(trackIndex_) + " has a data byte without a status byte (byte " +
                 std::to_string(pos) + ")");

        BinaryContentEvent& ev = events_.emplace_back();
        ev.sampleTime = ev.deltaTime = delta;
        tick += delta;
        ev.deltaTimeFromStart = tick;
        if (runKind == kMetaKind)
            pos = metaEvent(ev, s);
        else if (runKind == 0xF0)
            pos = systemEvent(s);
        else
            pos = channelEvent(ev, runKind, runChannel, s);
        totalTime += ev.sampleTime;
    }
    track_.totalTime = totalTime;
    track_.notesPlayed = notesPlayed_;
    // Every entry is written here (the list is not zeroed first).
    track_.midiEvents.resize(events_.size());
    BinaryContentEvent** list = track_.midiEvents.data();
    for (size_t i = 0; i < events_.size(); ++i) list[i] = &events_[i];
}

size_t TrackParser::channelEvent(BinaryContentEvent& ev, uint8_t kind, uint8_t channel, size_t s) {
    ev.channel = channel;
    uint8_t d1 = at(s + 1);
    ev.parameter1 = d1;
    if (kind == 0xC0 || kind == 0xD0) {
        const uint8_t slots[] = {channel, d1};
        if (kind == 0xC0) {
            ev.midiChannelEvent = MidiChannelEvent::Program_Change;
            ev.Parameters.assignBytes(slots, 2);
            if (channel == 9)
                addProgram(track_.drumPrograms, seenDrumProgram_, d1);
            else
                addProgram(track_.programs, seenProgram_, d1);
        } else {
            ev.midiChannelEvent = MidiChannelEvent::Channel_Aftertouch;
            ev.Parameters.assignBytes(slots, 1);
        }
        return s + 2;
    }
    uint8_t d2 = at(s + 2);
    ev.parameter2 = d2;
    const uint8_t slots[] = {channel, d1, d2};
    switch (kind) {
        case 0x80:
            ev.midiChannelEvent = MidiChannelEvent::Note_Off;
            break;
        case 0x90:
            ev.midiChannelEvent = d2 == 0 ? MidiChannelEvent::Note_Off : MidiChannelEvent::Note_On;
            ++notesPlayed_;
            break;
        case 0xA0:
            ev.midiChannelEvent = MidiChannelEvent::Note_Aftertouch;
            ev.Parameters.assignBytes(slots, 1);
            return s + 3;
        case 0xB0:
            ev.midiChannelEvent = MidiChannelEvent::Controller;
            break;
        default:  // 0xE0
            ev.midiChannelEvent = MidiChannelEvent::Pitch_Bend;
            ev.Parameters.assignBytes(slots, 1);
            ev.Parameters.setDouble(1, ((d2 * 128.0 + d1) - 8192.0) / 8192.0);
            return s + 3;
    }
    ev.Parameters.assignBytes(slots, 3);
    return s + 3;
}

size_t TrackParser::metaEvent(BinaryContentEvent& ev, size_t s) {
    uint8_t type = at(s + 1);
    uint8_t len = at(s + 2);
    size_t data = s + 3;
    size_t next = data + len;
    auto textWithLength = [&](MidiMetaEvent kind) -> const std::string* {
        ev.midiMetaEvent = kind;
        ev.parameter1 = len;
        ev.Parameters.setByte(0, len);
        const std::string* text = keepText(data, len);
        ev.Parameters.setText(1, text);
        return text;
    };
    auto textOnly = [&](MidiMetaEvent kind) -> const std::string* {
        ev.midiMetaEvent = kind;
        const std::string* text = keepText(data, len);
        ev.Parameters.setText(0, text);
        return text;
    };
    auto firstBytes = [&](MidiMetaEvent kind) {
        ev.midiMetaEvent = kind;
        for (size_t i = 0; i < std::min<size_t>(len, 4); ++i) ev.Parameters.setByte(i, at(data + i));
    };
    switch (type) {
        case 0x00:
            ev.midiMetaEvent = MidiMetaEvent::Sequence_Number;
            return next;
        case 0x01:
            textWithLength(MidiMetaEvent::Text_Event);
            return next;
        case 0x02:
            textWithLength(MidiMetaEvent::Copyright_Notice);
            return next;
        case 0x03:
            track_.trackName = *textWithLength(MidiMetaEvent::Sequence_Or_Track_Name);
            return next;
        case 0x04:
            textOnly(MidiMetaEvent::Instrument_Name);
            return next;
        case 0x05:
            track_.lyricText = *textOnly(MidiMetaEvent::Lyric_Text);
            return next;
        case 0x06:
            track_.markerText = *textOnly(MidiMetaEvent::Marker_Text);
            return next;
        case 0x07:
            textOnly(MidiMetaEvent::Cue_Point);
            return next;
        case 0x20:
            ev.midiMetaEvent = MidiMetaEvent::Midi_Channel_Prefix_Assignment;
            ev.parameter1 = len;
            ev.Parameters.setByte(0, len);
            ev.Parameters.setByte(1, at(data));
            return s + 4;
        case 0x2F:
            ev.midiMetaEvent = MidiMetaEvent::End_of_Track;
            return s + 3;
        case 0x51: {
            ev.midiMetaEvent = MidiMetaEvent::Tempo;
            ev.Parameters.setByte(4, len);
            uint32_t mpqn = (uint32_t(at(data)) << 16) | (uint32_t(at(data + 1)) << 8) | at(data + 2);
            ev.Parameters.setNumber(0, mpqn);
            return s + 6;
        }
        case 0x54:
            firstBytes(MidiMetaEvent::Smpte_Offset);
            return next;
        case 0x58:
            firstBytes(MidiMetaEvent::Time_Signature);
            return next;
        case 0x59:
            firstBytes(MidiMetaEvent::Key_Signature);
            return next;
        case 0x7F:
            ev.midiMetaEvent = MidiMetaEvent::Sequencer_Specific_Event;
            ev.Parameters.setByte(4, len);
            ev.Parameters.setBytes(0, keep(bytesAt(data, len)));
            return next;
        default:
            return next;
    }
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

void BinaryContentFile::clear() {
    BPM = 120;
    MPQN = 500000;
    mheader = {};
    tracks.clear();
    combinedTrack.reset();
    eventStore_.clear();
    storeRanges_.clear();
    blobs_.clear();
}

BinaryContentFile::BinaryContentFile(std::span<const uint8_t> bytes) {
    try {
        parse(bytes);
    } catch (const MidiFormatError& e) {
        std::throw_with_nested(MidiLoadError(e.what()));
    } catch (const std::bad_alloc&) {
        std::throw_with_nested(MidiLoadError("Out of memory"));
    }
}

void BinaryContentFile::loadStream(std::istream& stream) {
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    try {
        parse(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    } catch (...) {
        clear();
        throw;
    }
}

void BinaryContentFile::parse(std::span<const uint8_t> bytes) {
    clear();
    FileCursor in(bytes);
    if (in.remaining() < 4 || std::memcmp(in.take(4, "the file id"), "MThd", 4) != 0) fail("Not a valid midi file!");
    in.take(4, "the header length");  // ignored: the header is taken to be 6 bytes long
    const uint8_t* h = in.take(6, "the header");
    mheader.setMidiFormat(static_cast<int>(bigEndian(h, 2)));
    const uint32_t trackCount = bigEndian(h + 2, 2);  // unsigned: up to 65535 tracks
    uint32_t division = bigEndian(h + 4, 2);
    mheader.deltaTicksPerQuarterNote = static_cast<int32_t>(division & 0x7FFF);
    mheader.TimeFormat = (division & 0x8000) ? MidiTimeFormat::FamesPerSecond : MidiTimeFormat::TicksPerBeat;

    // A chunk takes at least 8 bytes, so a huge count in a small file allocates nothing big.
    size_t likely = std::min<size_t>(static_cast<size_t>(trackCount), in.remaining() / 8 + 1);
    tracks.reserve(likely);
    eventStore_.reserve(likely);
    for (uint32_t t = 0; t < trackCount; ++t) {
        if (in.remaining() < 4 || std::memcmp(in.take(4, "a track id"), "MTrk", 4) != 0) fail("Invalid track!");
        auto declared = static_cast<int32_t>(bigEndian(in.take(4, "a track length"), 4));
        if (declared < 0) fail("Negative length " + std::to_string(declared) + " of track " + std::to_string(t));
        size_t length = static_cast<size_t>(declared);
        size_t avail = std::min(length, in.remaining());
        if (length - avail > kMaxMissingTrackBytes)
            fail("Read beyond the end of the file: track " + std::to_string(t) + " declares " +
                 std::to_string(length) + " bytes but only " + std::to_string(avail) + " remain");
        const uint8_t* data = in.take(avail, "a track");

        BinaryContentTrack& track = tracks.emplace_back();
        std::vector<BinaryContentEvent, LargeBlockAllocator<BinaryContentEvent>>& events = eventStore_.emplace_back();
        TrackParser(data, avail, length, static_cast<size_t>(t), track, events, blobs_).run();
    }
    std::less<const BinaryContentEvent*> less;
    for (size_t t = 0; t < eventStore_.size(); ++t)
        if (!eventStore_[t].empty()) storeRanges_.push_back({eventStore_[t].data(), eventStore_[t].size(), t});
    std::sort(storeRanges_.begin(), storeRanges_.end(),
              [&](const StoreRange& a, const StoreRange& b) { return less(a.first, b.first); });
}

void BinaryContentFile::MicroSecondsPerQuarterNote(uint32_t value) {
    MPQN = value;
    BPM = value == 0 ? 0 : 60000000u / value;
}

void BinaryContentFile::mergeByTick(BinaryContentTrack& combined) {
    const size_t k = tracks.size();
    size_t total = 0;
    uint64_t maxTick = 0;
    // The first event laid out gets a gap of 0, however late its tick.
    uint64_t firstTick = UINT64_MAX;
    for (const auto& t : tracks) {
        total += t.midiEvents.size();
        if (t.midiEvents.empty()) continue;
        maxTick = std::max(maxTick, t.midiEvents.back()->deltaTimeFromStart);
        firstTick = std::min(firstTick, t.midiEvents.front()->deltaTimeFromStart);
    }
    combined.midiEvents.resize(total);
    BinaryContentEvent** out = combined.midiEvents.data();
    uint64_t lastTick = total ? firstTick : 0;
    uint64_t totalTime = 0;
    auto emit = [&](BinaryContentEvent* ev, uint64_t tick) {
        // A gap never exceeds the event's own delta, so it fits the 32 bits.
        const auto gap = static_cast<uint32_t>(tick - lastTick);
        ev->sampleTime = gap;
        totalTime += gap;
        lastTick = tick;
        *out++ = ev;
    };

    // Each track's next event and end, read straight from its list.
    std::vector<BinaryContentEvent* const*> cursor(k), end(k);
    for (size_t t = 0; t < k; ++t) {
        cursor[t] = tracks[t].midiEvents.data();
        end[t] = cursor[t] + tracks[t].midiEvents.size();
    }

    constexpr int kTrackBits = 16;
    if (maxTick >= (uint64_t(1) << (64 - kTrackBits)) - 1) {
        // Ticks too large to pack with the track (only hostile files get there): a heap on
        // (tick, track), slower but the same order.
        using Head = std::pair<uint64_t, size_t>;
        std::vector<Head> heap;
        for (size_t t = 0; t < k; ++t)
            if (cursor[t] != end[t]) heap.emplace_back((*cursor[t])->deltaTimeFromStart, t);
        auto after = [](const Head& a, const Head& b) { return a > b; };
        std::make_heap(heap.begin(), heap.end(), after);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), after);
            auto [tick, t] = heap.back();
            heap.pop_back();
            emit(*cursor[t]++, tick);
            if (cursor[t] != end[t]) {
                heap.emplace_back((*cursor[t])->deltaTimeFromStart, t);
                std::push_heap(heap.begin(), heap.end(), after);
            }
        }
        combined.totalTime = totalTime;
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
        return cursor[t] != end[t] ? ((*cursor[t])->deltaTimeFromStart << kTrackBits) | t : kExhausted;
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
    // Each track's key after its head, read one win ahead: a winner's next key is then one load
    // away instead of three (list, event, tick) on the chain from one winner to the next.
    std::vector<uint64_t> ahead(leaves, kExhausted);
    auto keyAfterHead = [&](size_t t) {
        return end[t] - cursor[t] > 1 ? (cursor[t][1]->deltaTimeFromStart << kTrackBits) | t : kExhausted;
    };
    for (size_t t = 0; t < k; ++t) ahead[t] = keyAfterHead(t);
    uint64_t* keys = key.data();
    uint64_t* next = ahead.data();
    uint32_t* losers = loser.data();
    uint32_t winner = winnerOf[1];
    uint64_t winnerKey = keys[winner];
    while (winnerKey != kExhausted) {
        const size_t t = winner;
        emit(*cursor[t]++, winnerKey >> kTrackBits);
        uint32_t cur = winner;
        uint64_t curKey = next[t];
        keys[t] = curKey;
        next[t] = keyAfterHead(t);
        // The tracks are read in a random interleaving, too many streams for the hardware to
        // follow: fetch this track's event a few ahead. The pointer to fetch it by is itself
        // fetched further ahead: waiting on that load stalled the walk as much as the event.
        const ptrdiff_t left = end[t] - cursor[t];
        if (left > 32) __builtin_prefetch(cursor[t] + 32);
        if (left > 8) __builtin_prefetch(cursor[t][8]);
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
    combined.totalTime = totalTime;
}

BinaryContentTrack* BinaryContentFile::CombinedTrack() {
    if (!combinedTrack) CombineTracks();
    return combinedTrack ? &*combinedTrack : nullptr;
}

void BinaryContentFile::CombineTracks() {
    if (tracks.size() < 2) return;
    BinaryContentTrack combined;
    bool seen[256] = {}, seenDrum[256] = {};
    for (const auto& track : tracks) {
        for (uint8_t p : track.programs)
            if (!seen[p]) seen[p] = true, combined.programs.push_back(p);
        for (uint8_t p : track.drumPrograms)
            if (!seenDrum[p]) seenDrum[p] = true, combined.drumPrograms.push_back(p);
        combined.notesPlayed += track.notesPlayed;
    }

    mergeByTick(combined);
    combinedTrack = std::move(combined);
}

std::vector<BinaryContentEvent*> BinaryContentFile::getAllMidiEventsofType(MidiChannelEvent eventChannelType,
                                                                           MidiMetaEvent eventMetaType,
                                                                           bool isRequireOriginal) const {
    std::vector<BinaryContentEvent*> out;
    auto take = [&](const BinaryContentTrack& track) {
        for (BinaryContentEvent* ev : track.midiEvents)
            if (ev->midiChannelEvent == eventChannelType && ev->midiMetaEvent == eventMetaType) out.push_back(ev);
    };
    if (!combinedTrack || isRequireOriginal) {
        for (const auto& track : tracks) take(track);
    } else {
        take(*combinedTrack);
    }
    return out;
}

std::optional<BinaryContentFile::EventLocation> BinaryContentFile::locate(const BinaryContentEvent* event) const {
    // The last storage block that starts at or before the event, found without branches: the
    // combined list visits the tracks in a random interleaving, and a mispredicted step of a
    // binary search cost as much as writing the event out.
    const size_t n = storeRanges_.size();
    if (n == 0) return std::nullopt;
    const auto at = reinterpret_cast<uintptr_t>(event);
    const StoreRange* base = storeRanges_.data();
    size_t len = n;
    while (len > 1) {
        const size_t half = len / 2;
        base = reinterpret_cast<uintptr_t>(base[half].first) <= at ? base + half : base;
        len -= half;
    }
    const auto first = reinterpret_cast<uintptr_t>(base->first);
    if (at < first || at >= first + base->count * sizeof(BinaryContentEvent)) return std::nullopt;
    return EventLocation{base->track, (at - first) / sizeof(BinaryContentEvent)};
}

uint32_t BinaryContentFile::ReadDeltaTime(std::span<const uint8_t> data, size_t currentIndex, int& numOfBytes) {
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

}  // namespace Brevik::Synth::BinaryContent
