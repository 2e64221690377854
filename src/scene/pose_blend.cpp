#include "scene/pose_blend.h"

#include <algorithm>
#include <cmath>

#include "scene/scene.h"
#include "scene/scene_pose.h"

namespace orv {

namespace {

float stepDistance(const TransformSample& a, const TransformSample& b) {
    const float dx = b.position[0] - a.position[0];
    const float dy = b.position[1] - a.position[1];
    const float dz = b.position[2] - a.position[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angle in degrees of the rotation taking a to b (0..180).
float stepDegrees(const TransformSample& a, const TransformSample& b) {
    float dot = 0.0f;
    for (int i = 0; i < 4; ++i) dot += a.rotation[i] * b.rotation[i];
    dot = std::min(1.0f, std::fabs(dot));
    return 2.0f * std::acos(dot) * 57.29578f;
}

// The measures of the five steps around one (steps[2]): step k goes from
// sample k to k + 1; a step outside the track is negative (absent).
struct StepsAround {
    float steps[5];
};

// True when the middle step is a jump against the steps around it: alone,
// against the larger of its two neighbours (an absent one is no comparison;
// with neither there is no jump); or as one of a pair, both steps of the
// pair against the larger of the steps either side of the pair. A pair is
// judged only with a step on each side: at a track's end, motion starting
// from rest looks the same as a pair of cuts.
bool isJump(const StepsAround& around, float minimum) {
    const float* s = around.steps;
    const auto jumpsOver = [minimum](float step, float outer, float ratio) {
        return step > minimum && outer >= 0.0f && step > ratio * outer;
    };
    const auto bothSides = [](float before, float after) {
        return before >= 0.0f && after >= 0.0f ? std::max(before, after) : -1.0f;
    };
    if (jumpsOver(s[2], std::max(s[1], s[3]), kJumpRatio)) return true;
    // s[2] with the step after it, then with the step before it.
    if (jumpsOver(std::min(s[2], s[3]), bothSides(s[1], s[4]), kJumpPairRatio)) return true;
    return jumpsOver(std::min(s[1], s[2]), bothSides(s[0], s[3]), kJumpPairRatio);
}

template <typename Measure>
StepsAround stepsAround(const AnimationTrack& track, int32_t frame, Measure measure) {
    const int32_t count = static_cast<int32_t>(track.samples.size());
    StepsAround around;
    for (int k = 0; k < 5; ++k) {
        const int32_t from = frame - 2 + k;
        around.steps[k] = from >= 0 && from + 1 < count
                              ? measure(track.samples[static_cast<size_t>(from)],
                                        track.samples[static_cast<size_t>(from + 1)])
                              : -1.0f;
    }
    return around;
}

}  // namespace

TransformSample blendPoses(const TransformSample& a, const TransformSample& b, float t) {
    TransformSample out;
    for (int i = 0; i < 3; ++i) out.position[i] = a.position[i] + (b.position[i] - a.position[i]) * t;
    float dot = 0.0f;
    for (int i = 0; i < 4; ++i) dot += a.rotation[i] * b.rotation[i];
    // q and -q are the same rotation: turn b round so the path is the
    // shorter arc.
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    dot *= sign;
    float wa = 1.0f - t, wb = t;
    if (dot < 0.9995f) {
        const float theta = std::acos(std::min(dot, 1.0f));
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }  // else nearly equal: a linear blend is exact enough and avoids 0/0
    float length = 0.0f;
    for (int i = 0; i < 4; ++i) {
        out.rotation[i] = wa * a.rotation[i] + wb * sign * b.rotation[i];
        length += out.rotation[i] * out.rotation[i];
    }
    if (length > 0.0f) {
        const float scale = 1.0f / std::sqrt(length);
        for (float& c : out.rotation) c *= scale;
    }
    return out;
}

bool isTrackCut(const AnimationTrack& track, int32_t frame) {
    const int32_t count = static_cast<int32_t>(track.samples.size());
    if (frame < 0 || frame + 1 >= count) return true;
    return isJump(stepsAround(track, frame, stepDistance), kJumpMinimumDistance) ||
           isJump(stepsAround(track, frame, stepDegrees), kJumpMinimumDegrees);
}

TransformSample trackPoseAt(const AnimationTrack& track, int32_t frame, float phase) {
    const int32_t count = static_cast<int32_t>(track.samples.size());
    const int32_t f = std::clamp(frame, 0, count - 1);
    const TransformSample& here = track.samples[static_cast<size_t>(f)];
    if (!(phase > 0.0f && phase < 1.0f) || f != frame || isTrackCut(track, f)) return here;
    return blendPoses(here, track.samples[static_cast<size_t>(f + 1)], phase);
}

void applyAnimationBlended(Scene& scene, int32_t frame, float phase) {
    if (!(phase > 0.0f && phase < 1.0f)) {
        applyAnimation(scene, frame);
        return;
    }
    for (AnimationTrack& track : scene.tracks) {
        if (!track.node || track.samples.empty()) continue;
        *track.node = trackPoseAt(track, frame, phase);
    }
}

}  // namespace orv
