// Posing a scene between two baked frames, for displays and captures faster
// than the 25 Hz the animation was baked at. Positions are interpolated
// linearly and rotations by spherical interpolation along the shorter arc;
// a step that is a cut (the track's next sample past its end, or a jump far
// larger than the steps around it) is held, not interpolated, so a teleport
// shows as the cut it is. It never changes which integer frame is shown: at
// phase 0 it poses exactly as applyAnimation does. Nodes are never scaled
// and fields of view are not animated, so there is nothing else to blend.
#pragma once

#include <cstdint>

namespace orv {

struct Scene;
struct TransformSample;
struct AnimationTrack;

// A step is a jump when it is more than this many times the larger of the
// steps just before and after it. Smooth baked motion changes its step
// gradually (the shipped tracks' largest ratio, an explosion starting from
// rest or a fast turn, is about 2.5); a teleport inside a track is a step
// tens of times its neighbours.
constexpr float kJumpRatio = 4.0f;

// Two steps in a row are both jumps (two cuts in a row, or a one-frame
// excursion and its return) when each is more than this many times the
// larger of the steps either side of the two. Higher than kJumpRatio: a
// bounce or a fast turn past its peak puts two large steps side by side
// (the shipped tracks' largest such ratio is about 4.2), while two
// teleports are tens of times the steps around them.
constexpr float kJumpPairRatio = 8.0f;

// Steps below these are never jumps: a node resting except for float noise
// or a turn too small to see either way.
constexpr float kJumpMinimumDistance = 1e-4f;
constexpr float kJumpMinimumDegrees = 1.0f;

// Interpolates a to b at t (0..1): position linearly, rotation by slerp
// along the shorter arc (q and -q are one rotation), renormalised.
TransformSample blendPoses(const TransformSample& a, const TransformSample& b, float t);

// True when the track's step from `frame` to `frame` + 1 is a cut that must
// not be interpolated: the next sample lies past the track's end, or the
// step (in position or in rotation) is a jump as defined above, alone or
// as one of a pair. Frames out
// of range count as cuts.
bool isTrackCut(const AnimationTrack& track, int32_t frame);

// The pose of a track at frame + phase (0 <= phase < 1): the sample at the
// frame when the phase is 0 or the step is a cut, else the blend towards the
// next sample. The frame is clamped as applyAnimation clamps it (a negative
// frame is frame 0, one past the end the last sample). Requires samples.
TransformSample trackPoseAt(const AnimationTrack& track, int32_t frame, float phase);

// applyAnimation at a fractional frame: every track with a node and samples
// poses its node at frame + phase. A phase outside (0, 1) is taken as 0.
// No allocation.
void applyAnimationBlended(Scene& scene, int32_t frame, float phase);

}  // namespace orv
