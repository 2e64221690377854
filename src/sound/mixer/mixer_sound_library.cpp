// SoundLibrary on SDL2_mixer.
//
// Clock: SDL_mixer only reports the music position once per mixing buffer,
// and counts audio when it is decoded, not when it is heard. So the post-mix
// hook (audio thread) counts the music frames it has mixed since the last
// play or seek and stamps each buffer with the wall time; the main thread
// turns the latest stamp into the position heard now with MusicClock. Seeks
// are carried out by the hook itself, between two buffers, so the count
// restarts exactly where the new audio starts (after the few old frames the
// decoder had already queued, which are measured at that moment).
//
// Locking: `mutex_` guards the play state shared with the hook. The hook runs
// inside SDL's audio lock and takes `mutex_`; the main thread never calls
// into SDL_mixer while holding `mutex_`, so the two locks cannot deadlock.
#include "sound/mixer/mixer_sound_library.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "sound/mixer/callback_file.h"
#include "sound/music_clock.h"

namespace orv {

namespace {

constexpr float kInterfaceVersion = 3.33f;
constexpr int kBufferFrames = 1024;
// More decoded-but-unmixed audio than this means the decoder's position is
// not comparable with the mix count (a format without a usable position).
constexpr int64_t kMaxQueuedFrames = 8192;

double wallMs() {
    static const double msPerCount = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) * msPerCount;
}

struct MixerStream {
    Mix_Music* music = nullptr;
    double durationMs = -1.0;  // negative when the decoder cannot tell

    // Shared with the post-mix hook; guarded by MixerSoundLibrary::mutex_.
    uint32_t epoch = 0;
    double startMs = 0.0;          // where the current epoch begins (play or seek target)
    bool started = false;          // played and not stopped
    bool seekPending = false;      // the hook still has to seek to startMs
    double countFromMs = 0.0;      // the position mixedFrames counts from
    int64_t mixedFrames = 0;       // music frames mixed since countFromMs (negative: old audio still queued)
    int lastBufferFrames = 0;
    double lastMixWallMs = 0.0;

    // Main thread only.
    MusicClock clock;
};

struct MixerSample {
    Mix_Chunk* chunk = nullptr;
};

class MixerSoundLibrary final : public SoundLibrary {
public:
    ~MixerSoundLibrary() override { FSOUND_Close(); }

    float FSOUND_GetVersion() override { return kInterfaceVersion; }

    signed char FSOUND_Init(int mixrate, int maxChannels, unsigned int /*flags*/) override {
        if (initialised_) return fail(FMOD_ERR_BUSY);
        if (mixrate <= 0 || maxChannels <= 0) return fail(FMOD_ERR_INVALID_PARAM);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return fail(FMOD_ERR_INIT);
        // With no card, the ALSA library prints pages of errors while trying
        // to open one; a driver that lists no output device at all is
        // answered here without opening. (-1: the driver cannot list.)
        if (SDL_GetNumAudioDevices(0) == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return fail(FMOD_ERR_INIT);
        }
        (void)Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(mixrate, AUDIO_S16SYS, 2, kBufferFrames) < 0) {
            const bool busy = std::strstr(SDL_GetError(), "busy") != nullptr;
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return fail(busy ? FMOD_ERR_ALLOCATED : FMOD_ERR_INIT);
        }
        int rate = 0;
        Uint16 format = 0;
        int channels = 0;
        (void)Mix_QuerySpec(&rate, &format, &channels);
        rate_ = rate > 0 ? rate : mixrate;
        bytesPerFrame_ = std::max(1, channels) * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
        // The dummy and disk drivers take a buffer when it is mixed; a real
        // device queues about one more buffer before it is heard.
        const char* driver = SDL_GetCurrentAudioDriver();
        const bool immediate = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
        outputLatencyMs_ = immediate ? 0.0 : kBufferFrames * 1000.0 / rate_;
        maxChannels_ = Mix_AllocateChannels(maxChannels);
        Mix_SetPostMix(postMix, this);
        initialised_ = true;
        return 1;
    }

    int FSOUND_GetError() override { return error_; }

    void FSOUND_File_SetCallbacks(FSOUND_OPENCALLBACK open, FSOUND_CLOSECALLBACK close, FSOUND_READCALLBACK read,
                                  FSOUND_SEEKCALLBACK seek, FSOUND_TELLCALLBACK tell) override {
        callbacks_ = FileCallbacks{open, close, read, seek, tell};
        if (!callbacks_.complete()) callbacks_ = FileCallbacks{};
    }

    FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned int /*mode*/, int /*length*/) override {
        if (!initialised_) return failNull<FSOUND_STREAM>(FMOD_ERR_UNINITIALIZED);
        SDL_RWops* file = openCallbackFile(callbacks_, name);
        if (!file) return failNull<FSOUND_STREAM>(FMOD_ERR_FILE_NOTFOUND);
        Mix_Music* music = Mix_LoadMUS_RW(file, 1);  // closes the file on failure too
        if (!music) return failNull<FSOUND_STREAM>(FMOD_ERR_FILE_FORMAT);
        auto stream = std::make_unique<MixerStream>();
        stream->music = music;
        const double seconds = Mix_MusicDuration(music);
        stream->durationMs = seconds >= 0.0 ? seconds * 1000.0 : -1.0;
        streams_.push_back(std::move(stream));
        return reinterpret_cast<FSOUND_STREAM*>(streams_.back().get());
    }

    int FSOUND_Stream_Play(int /*channel*/, FSOUND_STREAM* handle) override {
        if (!initialised_) return failChannel(FMOD_ERR_UNINITIALIZED);
        MixerStream* stream = find(handle);
        if (!stream) return failChannel(FMOD_ERR_INVALID_PARAM);
        double fromMs = 0.0;
        {
            std::lock_guard lock(mutex_);
            if (active_ && active_ != stream) active_->started = false;
            active_ = stream;
            fromMs = stream->startMs;
            stream->epoch++;
            stream->started = true;
            stream->seekPending = false;
            stream->countFromMs = fromMs;
            stream->mixedFrames = 0;
            stream->lastBufferFrames = 0;
        }
        const int result = fromMs > 0.0 ? Mix_FadeInMusicPos(stream->music, 0, 0, fromMs / 1000.0)
                                        : Mix_PlayMusic(stream->music, 0);
        if (result < 0) {
            std::lock_guard lock(mutex_);
            stream->started = false;
            active_ = nullptr;
            return failChannel(FMOD_ERR_PLAY);
        }
        return maxChannels_;  // the music has a channel of its own, after the sample channels
    }

    signed char FSOUND_Stream_SetTime(FSOUND_STREAM* handle, int ms) override {
        MixerStream* stream = find(handle);
        if (!stream || ms < 0 || (stream->durationMs >= 0.0 && ms > stream->durationMs)) {
            return fail(FMOD_ERR_INVALID_PARAM);
        }
        std::lock_guard lock(mutex_);
        stream->epoch++;
        stream->startMs = ms;
        stream->seekPending = stream->started;  // otherwise the next play starts there
        return 1;
    }

    int FSOUND_Stream_GetTime(FSOUND_STREAM* handle) override {
        MixerStream* stream = find(handle);
        if (!stream) return 0;
        MixReport report;
        {
            std::lock_guard lock(mutex_);
            report.epoch = stream->epoch;
            report.startMs = stream->startMs;
            report.mixed = stream->started && !stream->seekPending && stream->mixedFrames > 0;
            const double msPerFrame = 1000.0 / rate_;
            report.mixedEndMs = stream->countFromMs + stream->mixedFrames * msPerFrame;
            report.heardMs = report.mixedEndMs - stream->lastBufferFrames * msPerFrame - outputLatencyMs_;
            report.heardAtWallMs = stream->lastMixWallMs;
        }
        return static_cast<int>(std::floor(stream->clock.read(report, wallMs())));
    }

    signed char FSOUND_Stream_Close(FSOUND_STREAM* handle) override {
        MixerStream* stream = find(handle);
        if (!stream) return fail(FMOD_ERR_INVALID_PARAM);
        release(stream);
        std::erase_if(streams_, [stream](const auto& item) { return item.get() == stream; });
        return 1;
    }

    FSOUND_SAMPLE* FSOUND_Sample_Load(int /*index*/, const char* name, unsigned int /*mode*/,
                                      int /*memlength*/) override {
        if (!initialised_) return failNull<FSOUND_SAMPLE>(FMOD_ERR_UNINITIALIZED);
        SDL_RWops* file = openCallbackFile(callbacks_, name);
        if (!file) return failNull<FSOUND_SAMPLE>(FMOD_ERR_FILE_NOTFOUND);
        Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 1);
        if (!chunk) return failNull<FSOUND_SAMPLE>(FMOD_ERR_FILE_FORMAT);
        samples_.push_back(std::make_unique<MixerSample>(MixerSample{chunk}));
        return reinterpret_cast<FSOUND_SAMPLE*>(samples_.back().get());
    }

    int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* handle) override {
        MixerSample* sample = find(handle);
        if (!sample || channel < FSOUND_FREE || channel >= maxChannels_) return failChannel(FMOD_ERR_INVALID_PARAM);
        const int played = Mix_PlayChannel(channel, sample->chunk, 0);
        if (played < 0) return failChannel(FMOD_ERR_CHANNEL_ALLOC);
        return played;
    }

    void FSOUND_Sample_Free(FSOUND_SAMPLE* handle) override {
        MixerSample* sample = find(handle);
        if (!sample) return;
        Mix_FreeChunk(sample->chunk);  // halts the channels still playing it
        std::erase_if(samples_, [sample](const auto& item) { return item.get() == sample; });
    }

    void FSOUND_Close() override {
        if (!initialised_) return;
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& stream : streams_) release(stream.get());
        streams_.clear();
        for (auto& sample : samples_) Mix_FreeChunk(sample->chunk);
        samples_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
    }

private:
    // Post-mix hook, on SDL's audio thread inside its audio lock, after the
    // music and the channels of one buffer have been mixed.
    static void SDLCALL postMix(void* self, Uint8* /*buffer*/, int length) {
        static_cast<MixerSoundLibrary*>(self)->afterMix(length);
    }

    void afterMix(int length) {
        const double now = wallMs();
        std::lock_guard lock(mutex_);
        MixerStream* stream = active_;
        if (!stream || !stream->started) return;
        if (!Mix_PlayingMusic()) return;
        const int frames = length / bytesPerFrame_;
        if (stream->seekPending) {
            // This buffer still held the old audio, and so may the start of
            // the next one: the decoder runs ahead of the mix by part of a
            // decoded block, and SDL_mixer plays that out before the new
            // position. That much is what was decoded but not yet mixed,
            // counting this buffer as mixed.
            const double decodedMs = Mix_GetMusicPosition(stream->music) * 1000.0;
            const double mixedMs = stream->countFromMs + (stream->mixedFrames + frames) * 1000.0 / rate_;
            int64_t queued = 0;
            if (decodedMs >= 0.0) {
                queued = std::llround((decodedMs - mixedMs) * rate_ / 1000.0);
                queued = std::clamp<int64_t>(queued, 0, kMaxQueuedFrames);
            }
            stream->seekPending = false;
            (void)Mix_SetMusicPosition(stream->startMs / 1000.0);
            stream->countFromMs = stream->startMs;
            stream->mixedFrames = -queued;
            stream->lastBufferFrames = 0;
            return;
        }
        stream->mixedFrames += frames;
        stream->lastBufferFrames = frames;
        stream->lastMixWallMs = now;
    }

    // Stops the stream if it is the one playing and frees its music.
    void release(MixerStream* stream) {
        bool wasActive = false;
        {
            std::lock_guard lock(mutex_);
            wasActive = active_ == stream;
        }
        if (wasActive) Mix_HaltMusic();
        {
            std::lock_guard lock(mutex_);
            if (active_ == stream) active_ = nullptr;
        }
        Mix_FreeMusic(stream->music);
        stream->music = nullptr;
    }

    MixerStream* find(FSOUND_STREAM* handle) {
        for (auto& stream : streams_) {
            if (reinterpret_cast<FSOUND_STREAM*>(stream.get()) == handle) return stream.get();
        }
        return nullptr;
    }

    MixerSample* find(FSOUND_SAMPLE* handle) {
        for (auto& sample : samples_) {
            if (reinterpret_cast<FSOUND_SAMPLE*>(sample.get()) == handle) return sample.get();
        }
        return nullptr;
    }

    signed char fail(int code) {
        error_ = code;
        return 0;
    }

    int failChannel(int code) {
        error_ = code;
        return -1;
    }

    template <typename T>
    T* failNull(int code) {
        error_ = code;
        return nullptr;
    }

    bool initialised_ = false;
    int error_ = FMOD_ERR_NONE;
    FileCallbacks callbacks_;
    int rate_ = 44100;
    int bytesPerFrame_ = 4;
    int maxChannels_ = 0;
    double outputLatencyMs_ = 0.0;
    std::vector<std::unique_ptr<MixerStream>> streams_;
    std::vector<std::unique_ptr<MixerSample>> samples_;

    std::mutex mutex_;
    MixerStream* active_ = nullptr;  // guarded by mutex_
};

}  // namespace

std::unique_ptr<SoundLibrary> createMixerSoundLibrary() { return std::make_unique<MixerSoundLibrary>(); }

}  // namespace orv
