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

// True when step (the measure of one step) is a jump against its
// neighbours (negative: absent).
bool isJump(float step, float before, float after, float minimum) {
    if (step <= minimum) return false;
    const float neighbour = std::max(before, after);
    if (neighbour < 0.0f) return false;  // no neighbour to compare with
    return step > kJumpRatio * neighbour;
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
    const auto at = [&](int32_t i) -> const TransformSample& {
        return track.samples[static_cast<size_t>(i)];
    };
    const bool hasBefore = frame >= 1, hasAfter = frame + 2 < count;
    const float distance = stepDistance(at(frame), at(frame + 1));
    const float distanceBefore = hasBefore ? stepDistance(at(frame - 1), at(frame)) : -1.0f;
    const float distanceAfter = hasAfter ? stepDistance(at(frame + 1), at(frame + 2)) : -1.0f;
    if (isJump(distance, distanceBefore, distanceAfter, kJumpMinimumDistance)) return true;
    const float degrees = stepDegrees(at(frame), at(frame + 1));
    const float degreesBefore = hasBefore ? stepDegrees(at(frame - 1), at(frame)) : -1.0f;
    const float degreesAfter = hasAfter ? stepDegrees(at(frame + 1), at(frame + 2)) : -1.0f;
    return isJump(degrees, degreesBefore, degreesAfter, kJumpMinimumDegrees);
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
