// SoundLibrary on Web Audio. The audio itself lives on the JavaScript side
// (Module.orvAudio: decoded buffers by id, the playing sources); this side
// keeps the handles, reads files through the callbacks and asks JavaScript
// to play, seek and tell positions.
#include "sound/web/web_sound_library.h"

#include <emscripten.h>

#include <cstdio>

#include <memory>
#include <vector>

namespace orv {

// ---- JavaScript side ------------------------------------------------------

// State on the module: decoded buffers by id (`null` while decoding,
// `false` when decoding failed), one record per music stream, and every
// source playing, so the page can silence a run. Decoding needs no running
// context (an offline one at the demo's rate decodes), so it happens while
// the program loads, before the viewer's click; the context that plays is
// the one the page makes in that click (Module.audioContext), taken when
// the first sound starts.
EM_JS(int, orv_audio_init, (), {
    if (typeof OfflineAudioContext === 'undefined' || typeof AudioContext === 'undefined') return 0;
    if (!Module.orvAudio) {
        Module.orvAudio = {
            ctx: null, decoder: null, buffers: {}, streams: {}, sources: new Set(), nextId: 1, pending: 0,
            context: function() {
                if (!this.ctx) this.ctx = Module["audioContext"] || null;
                return this.ctx;
            },
            stopAll: function() {
                for (const s of this.sources) { try { s.stop(); } catch (e) {} }
                this.sources.clear();
            },
        };
        Module["stopSound"] = function() { Module.orvAudio.stopAll(); };
    }
    return 1;
});

// Decodes a copy of the bytes; returns the buffer's id at once.
EM_JS(int, orv_audio_decode, (const uint8_t* bytes, int size), {
    const a = Module.orvAudio;
    if (!a.decoder) a.decoder = new OfflineAudioContext(1, 1, 44100);
    const id = a.nextId++;
    a.buffers[id] = null;
    a.pending++;
    const copy = HEAPU8.slice(bytes, bytes + size).buffer;
    a.decoder.decodeAudioData(copy).then(
        function(buffer) { a.buffers[id] = buffer; a.pending--; },
        function() { a.buffers[id] = false; a.pending--; });
    return id;
});

EM_JS(int, orv_audio_pending, (), {
    return Module.orvAudio ? Module.orvAudio.pending : 0;
});

EM_JS(int, orv_audio_state, (int id), {
    const b = Module.orvAudio.buffers[id];
    return b ? 1 : (b === null ? 0 : -1);
});

EM_JS(void, orv_audio_free, (int id), {
    delete Module.orvAudio.buffers[id];
});

// The context time heard now: the output timestamp moved on by the time
// since it was taken. Falls back to the context's clock; 0 without one.
EM_JS(double, orv_audio_heard_seconds, (), {
    const ctx = Module.orvAudio.context();
    if (!ctx) return 0;
    if (ctx.getOutputTimestamp) {
        const t = ctx.getOutputTimestamp();
        if (t.contextTime > 0 && t.performanceTime > 0)
            return t.contextTime + (performance.now() - t.performanceTime) / 1000;
    }
    return ctx.currentTime - (ctx.outputLatency || 0) - (ctx.baseLatency || 0);
});

// Starts the stream's buffer at offsetMs (replacing what it played). When
// the buffer is still decoding, the start happens once it is there. 0 when
// there is no context to play in.
EM_JS(int, orv_stream_start, (int stream, int bufferId, double offsetMs), {
    const a = Module.orvAudio;
    const ctx = a.context();
    if (!ctx) return 0;
    let s = a.streams[stream];
    if (!s) s = a.streams[stream] = { source: null, startAt: 0, offsetMs: 0, last: 0, playing: false };
    if (s.source) { try { s.source.stop(); } catch (e) {} a.sources.delete(s.source); s.source = null; }
    s.offsetMs = offsetMs;
    s.last = offsetMs;
    s.playing = true;
    const begin = function() {
        if (!s.playing) return;
        const buffer = a.buffers[bufferId];
        if (!buffer) return;
        const src = ctx.createBufferSource();
        src.buffer = buffer;
        src.connect(ctx.destination);
        s.startAt = ctx.currentTime;
        src.start(s.startAt, Math.min(offsetMs / 1000, buffer.duration));
        src.onended = function() { a.sources.delete(src); };
        a.sources.add(src);
        s.source = src;
    };
    if (a.buffers[bufferId]) {
        begin();
    } else {
        const wait = function() {
            if (!s.playing) return;
            if (a.buffers[bufferId]) begin(); else if (a.buffers[bufferId] === null) setTimeout(wait, 10);
        };
        wait();
    }
    return 1;
});

// Where the stream is, in ms: what is heard now, never going backwards
// while it plays; the seek target while it waits to start.
EM_JS(double, orv_stream_time, (int stream, double heard), {
    const s = Module.orvAudio.streams[stream];
    if (!s) return 0;
    if (s.source && s.playing) {
        let t = s.offsetMs + (heard - s.startAt) * 1000;
        const end = s.source.buffer.duration * 1000;
        if (t > end) t = end;
        if (t > s.last) s.last = t;
    }
    return s.last;
});

EM_JS(void, orv_stream_stop, (int stream), {
    const a = Module.orvAudio;
    const s = a.streams[stream];
    if (!s) return;
    s.playing = false;
    if (s.source) { try { s.source.stop(); } catch (e) {} a.sources.delete(s.source); }
    delete a.streams[stream];
});

EM_JS(int, orv_sample_play, (int bufferId), {
    const a = Module.orvAudio;
    const buffer = a.buffers[bufferId];
    const ctx = a.context();
    if (!buffer || !ctx) return 0;
    const src = ctx.createBufferSource();
    src.buffer = buffer;
    src.connect(ctx.destination);
    src.onended = function() { a.sources.delete(src); };
    a.sources.add(src);
    src.start();
    return 1;
});

EM_JS(void, orv_audio_close, (), {
    const a = Module.orvAudio;
    if (!a) return;
    a.stopAll();
    a.streams = {};
});

// ---- C++ side -------------------------------------------------------------

namespace {

constexpr float kInterfaceVersion = 3.33f;
constexpr int kMusicChannel = 0;
// The buffer of every file of a silent library: read, never decoded.
constexpr int kSilentBuffer = 1;

struct WebStream {
    int id = 0;
    int bufferId = 0;
    double startMs = 0.0;  // where Play starts (the last seek)
    double playedAt = 0.0; // a silent stream's page time at that start
    bool playing = false;
};
struct WebSample {
    int bufferId = 0;
};

class WebSoundLibrary final : public SoundLibrary {
public:
    explicit WebSoundLibrary(bool silent) : silent_(silent) {}
    ~WebSoundLibrary() override { FSOUND_Close(); }

    float FSOUND_GetVersion() override { return kInterfaceVersion; }

    signed char FSOUND_Init(int mixrate, int maxChannels, unsigned int) override {
        if (initialised_) return fail(FMOD_ERR_BUSY);
        if (mixrate <= 0 || maxChannels <= 0) return fail(FMOD_ERR_INVALID_PARAM);
        if (!silent_ && !orv_audio_init()) return fail(FMOD_ERR_INIT);
        maxChannels_ = maxChannels;
        initialised_ = true;
        return 1;
    }

    int FSOUND_GetError() override { return error_; }

    void FSOUND_File_SetCallbacks(FSOUND_OPENCALLBACK open, FSOUND_CLOSECALLBACK close, FSOUND_READCALLBACK read,
                                  FSOUND_SEEKCALLBACK seek, FSOUND_TELLCALLBACK tell) override {
        const bool all = open && close && read && seek && tell;
        open_ = all ? open : nullptr;
        close_ = all ? close : nullptr;
        read_ = all ? read : nullptr;
        seek_ = all ? seek : nullptr;
        tell_ = all ? tell : nullptr;
    }

    FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned int, int) override {
        if (!initialised_) return failNull<FSOUND_STREAM>(FMOD_ERR_UNINITIALIZED);
        const int bufferId = load(name);
        if (bufferId <= 0) return nullptr;
        auto stream = std::make_unique<WebStream>();
        stream->id = nextStream_++;
        stream->bufferId = bufferId;
        streams_.push_back(std::move(stream));
        return reinterpret_cast<FSOUND_STREAM*>(streams_.back().get());
    }

    int FSOUND_Stream_Play(int, FSOUND_STREAM* handle) override {
        if (!initialised_) return failChannel(FMOD_ERR_UNINITIALIZED);
        WebStream* stream = find(handle);
        if (!stream) return failChannel(FMOD_ERR_INVALID_PARAM);
        if (!start(*stream, stream->startMs)) return -1;
        return kMusicChannel;
    }

    signed char FSOUND_Stream_SetTime(FSOUND_STREAM* handle, int ms) override {
        WebStream* stream = find(handle);
        if (!stream || ms < 0) return fail(FMOD_ERR_INVALID_PARAM);
        stream->startMs = ms;
        if (stream->playing && !start(*stream, ms)) return 0;
        return 1;
    }

    int FSOUND_Stream_GetTime(FSOUND_STREAM* handle) override {
        WebStream* stream = find(handle);
        if (!stream) return 0;
        if (!stream->playing) return static_cast<int>(stream->startMs);
        if (silent_) return static_cast<int>(stream->startMs + (emscripten_get_now() - stream->playedAt));
        return static_cast<int>(orv_stream_time(stream->id, orv_audio_heard_seconds()));
    }

    signed char FSOUND_Stream_Close(FSOUND_STREAM* handle) override {
        for (size_t i = 0; i < streams_.size(); ++i) {
            if (reinterpret_cast<FSOUND_STREAM*>(streams_[i].get()) != handle) continue;
            if (!silent_) orv_stream_stop(streams_[i]->id);
            release(streams_[i]->bufferId);
            streams_.erase(streams_.begin() + static_cast<std::ptrdiff_t>(i));
            return 1;
        }
        return 0;
    }

    FSOUND_SAMPLE* FSOUND_Sample_Load(int, const char* name, unsigned int, int) override {
        if (!initialised_) return failNull<FSOUND_SAMPLE>(FMOD_ERR_UNINITIALIZED);
        const int bufferId = load(name);
        if (bufferId <= 0) return nullptr;
        samples_.push_back(std::make_unique<WebSample>(WebSample{bufferId}));
        return reinterpret_cast<FSOUND_SAMPLE*>(samples_.back().get());
    }

    int FSOUND_PlaySound(int, FSOUND_SAMPLE* handle) override {
        if (!initialised_) return failChannel(FMOD_ERR_UNINITIALIZED);
        for (const auto& sample : samples_) {
            if (reinterpret_cast<FSOUND_SAMPLE*>(sample.get()) != handle) continue;
            // A sample still decoding is not played late: the cue has passed.
            if (!silent_ && !orv_sample_play(sample->bufferId)) return failChannel(FMOD_ERR_PLAY);
            nextChannel_ = nextChannel_ % maxChannels_ + 1;
            return nextChannel_;
        }
        return failChannel(FMOD_ERR_INVALID_PARAM);
    }

    void FSOUND_Sample_Free(FSOUND_SAMPLE* handle) override {
        for (size_t i = 0; i < samples_.size(); ++i) {
            if (reinterpret_cast<FSOUND_SAMPLE*>(samples_[i].get()) != handle) continue;
            release(samples_[i]->bufferId);
            samples_.erase(samples_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }

    void FSOUND_Close() override {
        if (!initialised_) return;
        for (const auto& s : streams_) release(s->bufferId);
        for (const auto& s : samples_) release(s->bufferId);
        streams_.clear();
        samples_.clear();
        if (!silent_) orv_audio_close();
        initialised_ = false;
    }

private:
    // Reads the named file whole through the callbacks and starts its
    // decoding (a silent library only reads it). The buffer id, or 0 with
    // the error set.
    int load(const char* name) {
        if (!name || !open_) return fail(FMOD_ERR_FILE_NOTFOUND), 0;
        const uintptr_t file = open_(name);
        if (!file) return fail(FMOD_ERR_FILE_NOTFOUND), 0;
        std::vector<uint8_t> bytes;
        int size = -1;
        if (seek_(file, 0, SEEK_END) == 0) size = tell_(file);
        if (size > 0 && seek_(file, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<size_t>(size));
            if (read_(bytes.data(), size, file) != size) bytes.clear();
        }
        close_(file);
        if (bytes.empty()) return fail(FMOD_ERR_FILE_BAD), 0;
        if (silent_) return kSilentBuffer;
        return orv_audio_decode(bytes.data(), static_cast<int>(bytes.size()));
    }

    // Plays the stream from ms: on the page's clock when silent, else in
    // the page's audio context. False with the error set when it cannot.
    bool start(WebStream& stream, double ms) {
        if (silent_) {
            stream.playedAt = emscripten_get_now();
        } else {
            if (orv_audio_state(stream.bufferId) < 0) return fail(FMOD_ERR_FILE_FORMAT), false;
            if (!orv_stream_start(stream.id, stream.bufferId, ms)) return fail(FMOD_ERR_INIT), false;
        }
        stream.playing = true;
        return true;
    }

    void release(int bufferId) {
        if (!silent_ && bufferId > 0) orv_audio_free(bufferId);
    }

    WebStream* find(FSOUND_STREAM* handle) {
        for (const auto& s : streams_)
            if (reinterpret_cast<FSOUND_STREAM*>(s.get()) == handle) return s.get();
        return nullptr;
    }

    signed char fail(int code) {
        error_ = code;
        return 0;
    }
    template <typename T>
    T* failNull(int code) {
        error_ = code;
        return nullptr;
    }
    int failChannel(int code) {
        error_ = code;
        return -1;
    }

    bool silent_;
    bool initialised_ = false;
    int error_ = FMOD_ERR_NONE;
    int maxChannels_ = 1;
    int nextChannel_ = 0;
    int nextStream_ = 1;
    FSOUND_OPENCALLBACK open_ = nullptr;
    FSOUND_CLOSECALLBACK close_ = nullptr;
    FSOUND_READCALLBACK read_ = nullptr;
    FSOUND_SEEKCALLBACK seek_ = nullptr;
    FSOUND_TELLCALLBACK tell_ = nullptr;
    std::vector<std::unique_ptr<WebStream>> streams_;
    std::vector<std::unique_ptr<WebSample>> samples_;
};

}  // namespace

std::unique_ptr<SoundLibrary> createWebSoundLibrary(bool silent) { return std::make_unique<WebSoundLibrary>(silent); }

int webSoundDecoding() { return orv_audio_pending(); }

}  // namespace orv
