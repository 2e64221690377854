// Video files written by the program itself (a few frames, headless), read
// back with libavformat: streams, codecs, 25 frames a second, the frame
// count of the captured range, sound as long as the pictures, and decoded
// pictures against the PNG captured of the same demo frame: exactly equal
// for the lossless .mkv, within 35 dB PSNR for the .mp4.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kFirst = 2290, kLast = 2294;  // car, with its flare-lit lamps
// Both ends are included: 2290 to 2294 makes 5 frames, 0.2 s at 25 a second.
constexpr int kFrames = kLast - kFirst + 1;

// What readBack found in one file. audioSamples counts each channel's samples once, not the sum
// over channels, so both durations come out in seconds without knowing the channel count.
struct ReadBack {
    std::string videoCodec, audioCodec;
    int streams = 0;
    AVRational frameRate{0, 1};
    std::vector<std::vector<uint8_t>> pictures;  // RGB24, top row first
    double videoSeconds = 0, audioSeconds = 0;
    int64_t audioSamples = 0;
};

// Decodes every picture (to RGB24) and all the sound of the file.
bool readBack(const std::string& path, ReadBack* out) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(format, nullptr);
    out->streams = static_cast<int>(format->nb_streams);
    // Zeroed so that the freeing loop at the end can visit all 8 slots whether or not a stream
    // filled them. Streams past the eighth get no decoder and are never picked by the indices
    // below.
    AVCodecContext* codecs[8] = {};
    // -1 marks a kind the file lacks. With several streams of one kind the last one found is
    // decoded; expectStreams catches that case by its count.
    int videoIndex = -1, audioIndex = -1;
    for (unsigned i = 0; i < format->nb_streams && i < 8; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(p->codec_id);
        codecs[i] = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codecs[i], p);
        avcodec_open2(codecs[i], decoder, nullptr);
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoIndex = static_cast<int>(i);
            out->videoCodec = avcodec_get_name(p->codec_id);
            out->frameRate = format->streams[i]->avg_frame_rate;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            audioIndex = static_cast<int>(i);
            out->audioCodec = avcodec_get_name(p->codec_id);
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* toRgb = nullptr;
    // Empties the decoder of what it has ready. One packet may give no frame or several, so it
    // loops until the decoder asks for more input or reports its end.
    auto take = [&](int index) {
        while (avcodec_receive_frame(codecs[index], frame) >= 0) {
            if (index == videoIndex) {
                // The scaler is kept between pictures and rebuilt only when its parameters change.
                // The output size is fixed, so a picture of another size would be scaled to 640 x
                // 480, not rejected.
                toRgb = sws_getCachedContext(toRgb, frame->width, frame->height, AVPixelFormat(frame->format), kWidth,
                                             kHeight, AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                             nullptr, nullptr, nullptr);
                // Rows are packed without padding, 640 * 3 = 1920 bytes each and 921600 in all,
                // the layout readPngRgb gives, so the two can be compared byte by byte.
                std::vector<uint8_t> rgb(kWidth * kHeight * 3);
                uint8_t* planes[1] = {rgb.data()};
                const int stride[1] = {kWidth * 3};
                sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes, stride);
                out->pictures.push_back(std::move(rgb));
            } else if (index == audioIndex) {
                out->audioSamples += frame->nb_samples;
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        const int i = packet->stream_index;
        if (i == videoIndex || i == audioIndex) {
            avcodec_send_packet(codecs[i], packet);
            take(i);
        }
        av_packet_unref(packet);
    }
    // A null packet tells a decoder that the input has ended, and it hands over the frames it
    // still holds for reordering or delay. Without this the last pictures could be missing from
    // the count.
    for (int i : {videoIndex, audioIndex}) {
        if (i < 0) continue;
        avcodec_send_packet(codecs[i], nullptr);
        take(i);
    }
    // The rate is read from the decoder, so this must come before the contexts are freed.
    if (audioIndex >= 0) out->audioSeconds = out->audioSamples / double(codecs[audioIndex]->sample_rate);
    // Derived from the picture count, not the container's duration: 5 pictures at 25/1 give 5 *
    // 0.04 = 0.2 s. An unknown rate leaves 0.
    if (out->frameRate.num > 0) out->videoSeconds = out->pictures.size() * av_q2d(av_inv_q(out->frameRate));
    sws_freeContext(toRgb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    for (AVCodecContext*& c : codecs) avcodec_free_context(&c);
    avformat_close_input(&format);
    return true;
}

// Returns an empty vector when the file is missing or unreadable; the tests' size checks then fail
// before any pixel is compared.
std::vector<uint8_t> readPngRgb(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

// Both pictures must have the same, nonzero size, which the caller asserts first. Equal pictures
// would divide by zero, so they get 99. The 35 dB limit means a mean squared error of about 20.6,
// some 4.5 levels out of 255.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// One picture stream and one sound stream, with these codecs, at 25 frames
// a second.
void expectStreams(const ReadBack& file, const char* videoCodec, const char* audioCodec) {
    EXPECT_EQ(file.streams, 2);
    EXPECT_EQ(file.videoCodec, videoCodec);
    EXPECT_EQ(file.audioCodec, audioCodec);
    EXPECT_EQ(file.frameRate.num, 25);
    EXPECT_EQ(file.frameRate.den, 1);
}

// The program runs twice, once for the whole suite, and the tests only read what it left in dir.
class VideoFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* bin = std::getenv("ORV_BINARY_DIR");
        // A space in the folder's name: paths go to the program as they are.
        dir = fs::temp_directory_path() / ("orv video test " + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Made absolute because the child changes to dir before the program is started, where a
        // relative path would no longer lead to it.
        const std::string program = fs::absolute(std::string(bin ? bin : ".") + "/orvantika").string();
        const std::string frames = "--frames=" + std::to_string(kFirst) + "-" + std::to_string(kLast);
        // Only this run captures pictures; the .mp4 test compares against them too, so it depends
        // on both runs.
        runs[0] = run({program, "w", "--capture=shots", "--video=clip.mkv", frames});
        runs[1] = run({program, "w", "--video=clip.mp4", frames});
    }
    // Runs the program in `dir`, its messages to log.txt there; no shell, so
    // no quoting. The exit code, or -1 when it did not start or end normally.
    static int run(std::vector<std::string> args) {
        // The pointers lead into the strings of args, which must stay unchanged until the spawn;
        // the list ends with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Actions are carried out in the order added, so the folder change comes first and log.txt
        // lands in dir. Appending keeps the messages of both runs.
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 2, "log.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = 0;
        int status = 0;
        const bool ran = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                         waitpid(pid, &status, 0) == pid;
        posix_spawn_file_actions_destroy(&actions);
        return ran && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    static fs::path dir;
    static int runs[2];
};

fs::path VideoFile::dir;
// -1 until a run has ended, so a run that never happened cannot pass for exit code 0.
int VideoFile::runs[2] = {-1, -1};

TEST_F(VideoFile, LosslessMkvHoldsExactlyTheCapturedFrames) {
    ASSERT_EQ(runs[0], 0);
    ReadBack file;
    ASSERT_TRUE(readBack((dir / "clip.mkv").string(), &file));
    expectStreams(file, "ffv1", "flac");
    ASSERT_EQ(file.pictures.size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(file.audioSamples, kFrames * 1764);  // FLAC: not a sample more
    for (int k = 0; k < kFrames; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "shots/frame_%05d.png", kFirst + k);
        const std::vector<uint8_t> png = readPngRgb((dir / name).string());
        ASSERT_EQ(png.size(), file.pictures[k].size()) << name;
        // Compared inside EXPECT_TRUE so that a failure names the picture instead of printing its
        // bytes.
        EXPECT_TRUE(png == file.pictures[k]) << name << " differs from picture " << k;
    }
    EXPECT_TRUE(fs::exists(dir / "shots" / "soundtrack.wav"));
    // A 44-byte WAV header, then 4 bytes for each stereo pair of 16-bit samples: 44 + 5 * 1764 * 4
    // = 35324.
    EXPECT_EQ(fs::file_size(dir / "shots" / "soundtrack.wav"), 44u + kFrames * 1764u * 4u);
}

TEST_F(VideoFile, Mp4IsH264AndAacCloseToTheCapturedFrames) {
    ASSERT_EQ(runs[1], 0);
    ReadBack file;
    ASSERT_TRUE(readBack((dir / "clip.mp4").string(), &file));
    expectStreams(file, "h264", "aac");
    ASSERT_EQ(file.pictures.size(), static_cast<size_t>(kFrames));
    // AAC codes sound in whole blocks, so its length need not match exactly; one picture's time is
    // allowed.
    EXPECT_NEAR(file.audioSeconds, file.videoSeconds, 0.040);
    for (int k = 0; k < kFrames; k += 2) {
        char name[64];
        std::snprintf(name, sizeof name, "shots/frame_%05d.png", kFirst + k);
        const std::vector<uint8_t> png = readPngRgb((dir / name).string());
        ASSERT_EQ(png.size(), file.pictures[k].size());
        EXPECT_GE(psnr(png, file.pictures[k]), 35.0) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "clip.mp4.part"));
}

}  // namespace
}  // namespace orv
