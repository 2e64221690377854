// Frames per second of a synthetic scene through the device layer (10,000
// lit triangles with two texture stages, re-emitted into the vertex buffer
// every frame and drawn with DrawIndexedPrimitiveVB) beside the same
// triangles drawn by a minimal hand-written GL loop in the same process.
// The ratio of the two is the layer's overhead. Headless: run with
// SDL_VIDEODRIVER=offscreen.
#include "gfx/gl/gl_api.h"
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/d3dx.h"
#include "gfx/gl/gl_backend.h"
#include "gfx/graphics_backend.h"
#include "gfx/output_settings.h"
#include "gfx/renderer.h"

namespace {

using namespace orv;

// Ten packed floats, 40 bytes. They are copied as raw bytes into the layer's vertex buffer and
// described to GL by the sizes and offsets in BM_RawGl, so a change to the fields has to be
// carried through to both.
struct Vertex {
    float x, y, z, nx, ny, nz, u0, v0, u1, v1;
};

constexpr int kColumns = 100, kRows = 50;  // 100 x 50 quads = 10,000 triangles
// Filled once by main before the benchmarks run, then only read: 101 x 51 = 5151 vertices, few
// enough for 16-bit indices, and 5000 x 6 = 30000 indices.
std::vector<Vertex> gVertices;
std::vector<uint16_t> gIndices;
SDL_Window* gWindow = nullptr;

// CPU time of the whole process (all llvmpipe threads), in milliseconds:
// steadier than wall time on a shared machine.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void buildMesh() {
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x) {
            const float u = float(x) / kColumns, v = float(y) / kRows;
            // The grid fills the view from -1 to 1 at depth 0.5, facing +z towards the light; the
            // second texture repeats four times across it.
            gVertices.push_back({u * 2 - 1, 1 - v * 2, 0.5f, 0, 0, 1, u, v, u * 4, v * 4});
        }
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            // a is the top left corner, b is to its right, c below a and d below b. At x = y = 0
            // they are 0, 1, 101 and 102; in the last quad d is 5150, the last vertex.
            const uint16_t a = uint16_t(y * (kColumns + 1) + x), b = uint16_t(a + 1),
                           c = uint16_t(a + kColumns + 1), d = uint16_t(c + 1);
            for (uint16_t i : {a, b, c, b, d, c}) gIndices.push_back(i);
        }
}

IDirectDrawSurface7* makeTexture(IDirect3DDevice7* device, uint32_t format, uint32_t seed) {
    std::vector<uint32_t> pixels(256 * 256);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * seed) & 0xFFFFFF;
    uint32_t flags = 0, w = 256, h = 256, levels = 0;
    IDirectDrawSurface7* t = nullptr;
    if (FAILED(D3DXCreateTexture(device, &flags, &w, &h, &format, nullptr, &t, &levels))) return nullptr;
    const RECT rect{0, 0, 256, 256};
    // Levels 0 to 7, 256 down to 2 pixels wide, are each loaded from the same full-size pixels
    // rather than from the level before.
    for (uint32_t level = 0; level < 8; ++level)
        (void)D3DXLoadTextureFromMemory(device, t, level, pixels.data(), nullptr, D3DX_SF_X8R8G8B8,
                                        D3DX_DEFAULT, &rect, D3DX_FT_LINEAR);
    return t;
}

// The frames of BM_DeviceLayer drawn into a target of the given output
// settings (presented into the 640 x 480 window).
void runDeviceLayer(benchmark::State& state, const OutputSettings& output) {
    // The settings and the backend are chosen before createRenderer, which has to build with them;
    // it returns 0 on success.
    setOutputSettings(output);
    setGraphicsBackend(glGraphicsBackend());
    if (FAILED(D3DXInitialize()) || createRenderer(false, gWindow, false) != 0) {
        state.SkipWithError("no renderer");
        return;
    }
    Renderer* r = renderer();
    IDirect3DDevice7* d = r->device;
    IDirectDrawSurface7* base = makeTexture(d, D3DX_SF_R5G6B5, 2654435761u);
    IDirectDrawSurface7* detail = makeTexture(d, D3DX_SF_R8G8B8, 40503u);
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_POINT;
    light.dcvDiffuse = {1, 1, 1, 1};
    light.dvPosition = {0, 0, 1.5f};
    light.dvRange = D3DLIGHT_RANGE_MAX;
    light.dvAttenuation0 = 1;
    D3DMATERIAL7 material{};
    material.diffuse = {0.8f, 0.8f, 0.8f, 1};
    material.ambient = {1, 1, 1, 1};
    const size_t bytes = gVertices.size() * sizeof(Vertex);
    int64_t frames = 0;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        beginFrame();
        r->context->Clear(D3DCLEAR_ZBUFFER);
        d->SetLight(0, &light);
        d->LightEnable(0, 1);
        // 0x20 / 255 is about 0.125, the constant ambient term in kRawVertex.
        d->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF202020);
        d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        void* memory = nullptr;
        // Discarding says the old vertices are no longer needed, so there is no need to wait for a
        // draw still reading them. The buffer has to hold 5151 x 40 = 206040 bytes.
        r->mainVertexBuffer->Lock(DDLOCK_DISCARDCONTENTS, &memory, nullptr);
        std::memcpy(memory, gVertices.data(), bytes);
        r->mainVertexBuffer->Unlock();
        d->SetTexture(0, base);
        d->SetTexture(1, detail);
        // Blends the detail texture over the lit base by the alpha of the texture factor, 0x4C /
        // 255 = 0.298, which the raw fragment shader writes as 0.3.
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
        d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        d->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0x4C4C4C4C);
        d->SetMaterial(&material);
        d->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, r->mainVertexBuffer, 0,
                                  uint32_t(gVertices.size()), gIndices.data(),
                                  uint32_t(gIndices.size()), 0);
        // Undoing these means the next frame sets them again as real changes, so each frame pays
        // for the state switches as well as the draw.
        d->SetTexture(0, nullptr);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
        endFrame();
        // Waits until the frame is really drawn; without it the loop would mostly time the queuing
        // of commands.
        glFinish();
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_frame"] = (processCpuMs() - cpuStart) / double(frames ? frames : 1);
    base->Release();
    detail->Release();
    freeRenderer();
    // Back to the defaults, so that a size or sample count does not carry over into a later
    // benchmark.
    setOutputSettings(OutputSettings{});
}

void BM_DeviceLayer(benchmark::State& state) { runDeviceLayer(state, OutputSettings{}); }

// The same frames at a 4:3 target `range(0)` pixels wide with `range(1)`
// samples a pixel: the cost of native resolution and anti-aliasing.
void BM_TargetSize(benchmark::State& state) {
    OutputSettings output;
    output.width = uint32_t(state.range(0));
    output.height = uint32_t(state.range(0) * 3 / 4);
    output.samples = int32_t(state.range(1));
    // Waiting for the display would cap the rate and hide the cost being measured.
    output.vsync = false;
    runDeviceLayer(state, output);
}

// The simplest GL loop drawing the same triangles: one program with the
// same per-vertex point light and two-texture lerp, vertices re-sent each
// frame, straight to the window's framebuffer.
const char* kRawVertex = R"(#version 330 core
layout(location = 0) in vec3 p; layout(location = 1) in vec3 n;
layout(location = 2) in vec2 t0; layout(location = 3) in vec2 t1;
uniform vec3 light; out vec4 c; out vec2 u0; out vec2 u1;
void main() {
  vec3 l = normalize(light - p);
  c = vec4(clamp(vec3(0.125) + vec3(0.8) * max(dot(n, l), 0.0), 0.0, 1.0), 1.0);
  u0 = t0; u1 = t1; gl_Position = vec4(p.x, p.y, 2.0 * p.z - 1.0, 1.0);
})";
const char* kRawFragment = R"(#version 330 core
in vec4 c; in vec2 u0; in vec2 u1; uniform sampler2D a; uniform sampler2D b; out vec4 o;
void main() { o = vec4(mix(texture(a, u0).rgb * c.rgb, texture(b, u1).rgb, 0.3), 1.0); })";

GLuint rawShader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

void BM_RawGl(benchmark::State& state) {
    // SDL makes the new context current, which loadGlFunctions and the GL calls below rely on.
    SDL_GLContext context = SDL_GL_CreateContext(gWindow);
    if (!context) {
        state.SkipWithError("no GL context");
        return;
    }
    if (!gl::loadGlFunctions()) {
        state.SkipWithError("GL functions missing");
        SDL_GL_DeleteContext(context);
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, rawShader(GL_VERTEX_SHADER, kRawVertex));
    glAttachShader(program, rawShader(GL_FRAGMENT_SHADER, kRawFragment));
    glLinkProgram(program);
    glUseProgram(program);
    glUniform3f(glGetUniformLocation(program, "light"), 0, 0, 1.5f);
    glUniform1i(glGetUniformLocation(program, "a"), 0);
    glUniform1i(glGetUniformLocation(program, "b"), 1);
    GLuint textures[2];
    glGenTextures(2, textures);
    // A row is 256 x 3 = 768 bytes, a multiple of 4, so GL's default row alignment fits the
    // tightly packed data.
    std::vector<uint8_t> pixels(256 * 256 * 3, 128);
    for (int i = 0; i < 2; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, i ? GL_RGB8 : GL_RGB565, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        // The mipmap filter set next needs the whole chain; without it the texture would be
        // incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    }
    GLuint vao, vbo, ibo;
    glGenVertexArrays(1, &vao);
    // Bound first, because the vertex array records the index buffer and the attribute pointers
    // that follow, and a core context has no usable default one.
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(gIndices.size() * 2), gIndices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    const int sizes[4] = {3, 3, 2, 2};
    const uintptr_t offsets[4] = {0, 12, 24, 32};
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        // The pointer refers to the buffer bound now, so glBufferData can replace its storage in
        // each frame without the attributes being set again.
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsets[i]));
    }
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, 640, 480);
    const GLsizeiptr bytes = GLsizeiptr(gVertices.size() * sizeof(Vertex));
    int64_t frames = 0;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        // The grid covers the whole window, so colour needs no clearing and only depth is cleared,
        // as in the device layer.
        glClear(GL_DEPTH_BUFFER_BIT);
        // Giving the buffer new storage each frame is the counterpart of the discarding lock and
        // lets GL avoid waiting for the previous draw.
        glBufferData(GL_ARRAY_BUFFER, bytes, gVertices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(gIndices.size()), GL_UNSIGNED_SHORT, nullptr);
        SDL_GL_SwapWindow(gWindow);
        glFinish();
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_frame"] = (processCpuMs() - cpuStart) / double(frames ? frames : 1);
    // The program, textures and buffers belong to this context and go with it.
    SDL_GL_DeleteContext(context);
}

BENCHMARK(BM_DeviceLayer)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_RawGl)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
// Four runs: 640 x 480 and 1440 x 1080, each with 0 and with 4 samples.
BENCHMARK(BM_TargetSize)
    ->ArgsProduct({{640, 1440}, {0, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    // The attributes apply to windows and contexts made afterwards, so they come before
    // SDL_CreateWindow. 3.3 core is what the version line of the raw shaders asks for.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    gWindow = SDL_CreateWindow("bench_gfx", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!gWindow) return 1;
    buildMesh();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    SDL_DestroyWindow(gWindow);
    SDL_Quit();
    return 0;
}
